# Checks the printable strings of a built program.
#
#   cmake -DPROGRAM=<file> [-DFORBIDDEN=<text>|<text>...]
#         [-DEXPECTED=<text>|<text>...] -P program_strings.cmake
#
# Fails when a string of the program holds one of the FORBIDDEN texts, or
# when one of the EXPECTED texts is in none of them. Texts are separated by
# "|" and matched literally. Strings are read as bytes and as UTF-16LE (wide
# Windows texts, which compilers align to two bytes).

cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "PROGRAM '${PROGRAM}' does not exist")
endif()

# The regular expression that matches text literally.
function(literal_pattern text out)
  string(REGEX REPLACE "([][\\\\^$.*+?|()])" "\\\\\\1" pattern "${text}")
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()

# The program's printable strings that match pattern.
function(strings_matching pattern out)
  file(STRINGS "${PROGRAM}" found REGEX "${pattern}")
  file(STRINGS "${PROGRAM}" wide ENCODING UTF-16LE REGEX "${pattern}")
  list(APPEND found ${wide})
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(failures "")
# One pass over the program for all forbidden texts: the list can be long.
string(REPLACE "|" ";" forbidden_texts "${FORBIDDEN}")
if(forbidden_texts)
  set(patterns "")
  foreach(text IN LISTS forbidden_texts)
    literal_pattern("${text}" pattern)
    list(APPEND patterns "${pattern}")
  endforeach()
  list(JOIN patterns "|" any_forbidden)
  strings_matching("${any_forbidden}" found)
  foreach(run IN LISTS found)
    foreach(text IN LISTS forbidden_texts)
      string(FIND "${run}" "${text}" at)
      if(at GREATER -1)
        string(APPEND failures "  ${text} in: ${run}\n")
      endif()
    endforeach()
  endforeach()
endif()

string(REPLACE "|" ";" expected_texts "${EXPECTED}")
foreach(text IN LISTS expected_texts)
  literal_pattern("${text}" pattern)
  strings_matching("${pattern}" found)
  if(NOT found)
    string(APPEND failures "  missing: ${text}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${PROGRAM}:\n${failures}")
endif()
message(STATUS "strings of ${PROGRAM} checked")
