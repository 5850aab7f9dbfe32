# Checks the libraries a target links directly.
#
#   cmake -DLINKS=<file> -DFORBIDDEN=<name>|<name>... -P links_exclude.cmake
#
# LINKS holds the target's link libraries separated by "|" (written at
# generation time). Fails when one of them is one of the FORBIDDEN names.

cmake_minimum_required(VERSION 3.25)

if(NOT LINKS OR NOT EXISTS "${LINKS}")
  message(FATAL_ERROR "LINKS '${LINKS}' does not exist")
endif()
file(READ "${LINKS}" text)
string(STRIP "${text}" text)
string(REPLACE "|" ";" links "${text}")
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
set(failures "")
foreach(name IN LISTS forbidden)
  if(name IN_LIST links)
    string(APPEND failures " ${name}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "links${failures} (all: ${text})")
endif()
message(STATUS "links none of ${FORBIDDEN} (all: ${text})")
