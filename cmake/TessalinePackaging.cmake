# Installing: the program keeps its support files beside it, so it and they
# go into one program folder, <prefix>/lib/tessaline-works. The launcher in
# <prefix>/bin is a link to the program; the program's own folder is found
# from the running executable with links resolved, so the support files are
# found whichever way it was started. The desktop entry and the icon make it
# an ordinary desktop application, the default opener of nothing; the manual
# page, the bash completion and the file managers' menu entries come with it.
# `cpack -G DEB` packs the same files.
include(GNUInstallDirs)

set(TESSALINE_PROGRAM_FOLDER "lib/tessaline-works")

install(TARGETS tessaline-works RUNTIME DESTINATION "${TESSALINE_PROGRAM_FOLDER}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/support/" DESTINATION "${TESSALINE_PROGRAM_FOLDER}")

set(tessaline_launcher "${CMAKE_BINARY_DIR}/launcher/tessaline-works")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/launcher")
file(CREATE_LINK "../${TESSALINE_PROGRAM_FOLDER}/tessaline-works" "${tessaline_launcher}" SYMBOLIC)
install(FILES "${tessaline_launcher}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${PROJECT_SOURCE_DIR}/resources/tessaline-works.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/tessaline-works-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps"
          RENAME tessaline-works.png)
endforeach()
# The manual page goes in compressed, as Debian's policy asks; man reads it
# either way. -n leaves the name and time out, so the same page always packs
# to the same bytes.
find_program(TESSALINE_GZIP gzip REQUIRED)
set(tessaline_manual_page "${CMAKE_BINARY_DIR}/man/tessaline-works.1")
add_custom_command(OUTPUT "${tessaline_manual_page}.gz"
  COMMAND "${CMAKE_COMMAND}" -E copy "${PROJECT_SOURCE_DIR}/resources/man/tessaline-works.1"
          "${tessaline_manual_page}"
  COMMAND "${TESSALINE_GZIP}" -9nf "${tessaline_manual_page}"
  DEPENDS "${PROJECT_SOURCE_DIR}/resources/man/tessaline-works.1"
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(tessaline_manual_page ALL DEPENDS "${tessaline_manual_page}.gz")
install(FILES "${tessaline_manual_page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${PROJECT_SOURCE_DIR}/resources/bash-completion/tessaline-works"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions")
# Dolphin's "Change Extension with Tessaline Works…" for selected files and
# folders. KDE 6 ignores a service menu that is not executable.
install(PROGRAMS "${PROJECT_SOURCE_DIR}/resources/kio/tessaline-works-change-extension.desktop"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/kio/servicemenus")
# The same for Nemo, and for Nautilus where nautilus-python is installed to
# load the extension (elsewhere the file is never read).
install(FILES "${PROJECT_SOURCE_DIR}/resources/nemo/tessaline-works-change-extension.nemo_action"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/nemo/actions")
install(FILES "${PROJECT_SOURCE_DIR}/resources/nautilus/tessaline_works_change_extension.py"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/nautilus-python/extensions")
install(FILES "${PROJECT_SOURCE_DIR}/resources/skins/linen.cjs"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tessaline-works/examples")
# In Debian's machine-readable form, where Debian's tools and users look.
configure_file("${PROJECT_SOURCE_DIR}/resources/debian/copyright.in"
               "${CMAKE_BINARY_DIR}/copyright" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tessaline-works")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tessaline-works")
set(CPACK_PACKAGE_VENDOR "Quenlark")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Change the extension of many files at once")
set(CPACK_PACKAGE_CONTACT "Tessaline Works <${TESSALINE_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
# Library dependencies come from the program itself; the window system
# plug-ins are loaded at run time, and the shared MIME database that tells
# what a file holds is read at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, shared-mime-info")
# Qt's own dialog texts and buttons in the desktop's language; the program
# runs in English without them. Without Qt's Wayland plug-in the window runs
# through XWayland on a Wayland desktop; with it, natively.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, qt6-wayland")
# Nautilus reads the menu entry's extension only through nautilus-python.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
include(CPack)
