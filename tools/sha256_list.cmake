# cmake -P sha256_list.cmake OUTPUT FILE...
# Writes OUTPUT as `sha256sum FILE...` would, run in each file's folder: a line
# a file, its SHA-256 in lower-case hex, two blanks and its name, with line
# feeds, so that `sha256sum -c` beside the files checks them.
if(CMAKE_ARGC LESS 5)
  message(FATAL_ERROR "usage: cmake -P sha256_list.cmake OUTPUT FILE...")
endif()
set(_list "")
math(EXPR _last "${CMAKE_ARGC} - 1")
foreach(_i RANGE 4 ${_last})
  set(_file "${CMAKE_ARGV${_i}}")
  file(SHA256 "${_file}" _sum)
  get_filename_component(_name "${_file}" NAME)
  string(APPEND _list "${_sum}  ${_name}\n")
endforeach()
file(WRITE "${CMAKE_ARGV3}" "${_list}")
