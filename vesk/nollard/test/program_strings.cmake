# Checks the printable strings of a built program.
#
#   cmake -DPROGRAM=<file> [-DFORBIDDEN=<text>|<text>...]
#         [-DEXPECTED=<text>|<text>...] -P program_strings.cmake
#
# Fails when a string of the program holds one of the FORBIDDEN texts, or
# when one of the EXPECTED texts is in none of them. Texts are separated by
# "|" and matched literally.

cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "PROGRAM '${PROGRAM}' does not exist")
endif()

# The program's printable strings that hold text.
function(strings_holding text out)
  string(REGEX REPLACE "([][\\\\^$.*+?|()])" "\\\\\\1" pattern "${text}")
  file(STRINGS "${PROGRAM}" found REGEX "${pattern}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
string(REPLACE "|" ";" forbidden_texts "${FORBIDDEN}")
foreach(text IN LISTS forbidden_texts)
  strings_holding("${text}" found)
  foreach(run IN LISTS found)
    string(APPEND failures "  ${text} in: ${run}\n")
  endforeach()
endforeach()

string(REPLACE "|" ";" expected_texts "${EXPECTED}")
foreach(text IN LISTS expected_texts)
  strings_holding("${text}" found)
  if(NOT found)
    string(APPEND failures "  missing: ${text}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${PROGRAM}:\n${failures}")
endif()
message(STATUS "strings of ${PROGRAM} checked")
