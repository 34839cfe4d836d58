# Warnings for every target of ours; errors where the build asks for them.
function(tessaline_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(TESSALINE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
