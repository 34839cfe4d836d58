# Fails when a C++ file of the project differs from what clang-format makes of
# it (`make format` fixes the tree). Run by ctest as `format`.
find_program(CLANG_FORMAT clang-format REQUIRED)
set(sources "")
foreach(folder src tests bench tools)
  file(GLOB_RECURSE found "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
execute_process(
  COMMAND "${CLANG_FORMAT}" --dry-run --Werror --style=file ${sources}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE status
  ERROR_VARIABLE drift)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "These files are not formatted (run `make format`):\n${drift}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files formatted as .clang-format says")
