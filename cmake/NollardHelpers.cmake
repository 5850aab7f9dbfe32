# Helpers shared by the component CMake files.

# The Windows API as our code sees it: Unicode, no min/max macros, Windows 10.
set(NOLLARD_WIN32_DEFINITIONS UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0A00
                              WINVER=0x0A00)

# Warnings and common settings for our own targets (not for third-party code).
function(nollard_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unknown-pragmas)
  if(WIN32)
    target_compile_definitions(${target} PRIVATE ${NOLLARD_WIN32_DEFINITIONS})
  endif()
endfunction()

# nollard_library(<name> [WINDOWS_ONLY] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose public headers live in <dir>/include.
function(nollard_library name)
  cmake_parse_arguments(ARG "WINDOWS_ONLY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  if(ARG_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  # The TSan preset leaves out the tests that start no thread: it builds a
  # library only for the tests that link it.
  nollard_under_tsan(under_tsan)
  if(under_tsan)
    add_library(${name} STATIC EXCLUDE_FROM_ALL ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  if(ARG_INCLUDE_DIRS)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE_DIRS})
  else()
    target_include_directories(${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}/include")
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  nollard_target_defaults(${name})
endfunction()

# True in a build under ThreadSanitizer (the host-tsan preset).
function(nollard_under_tsan result)
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every test runs through scripts/run-test, which passes a program only when
# it ran to its end and said so, and exited with code 0: under Wine a program
# that crashed can exit with code 0.
set(NOLLARD_TEST_RUNNER "${CMAKE_CURRENT_LIST_DIR}/../scripts/run-test")
cmake_path(NORMAL_PATH NOLLARD_TEST_RUNNER)

# nollard_add_test(<name> (GTEST | END_LINE <regex>) COMMAND <program> [args...])
# Registers a test run through the test runner: GTEST for a GoogleTest
# program (its summary must show that it ran to its end, with no failed
# test, and the end-of-exit line of the shared test support must follow it:
# the program links nollard_test_support, as nollard_test does), END_LINE
# for any other program or script (a line of its output must match the
# extended regular expression <regex> as a whole). A <program> that
# is an executable target of this build runs under the crosscompiling
# emulator, as add_test would run it.
function(nollard_add_test name)
  cmake_parse_arguments(ARG "GTEST" "END_LINE" "COMMAND" ${ARGN})
  if(ARG_GTEST AND NOT DEFINED ARG_END_LINE)
    set(verdict --gtest)
  elseif(NOT ARG_GTEST AND ARG_END_LINE)
    set(verdict --end-line "${ARG_END_LINE}")
  else()
    message(FATAL_ERROR "nollard_add_test(${name}): give GTEST or END_LINE <regex>")
  endif()
  if(NOT ARG_COMMAND OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "nollard_add_test(${name}): give COMMAND <program> [args...] last")
  endif()
  list(POP_FRONT ARG_COMMAND program)
  if(TARGET ${program})
    get_target_property(type ${program} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(program ${CMAKE_CROSSCOMPILING_EMULATOR} "$<TARGET_FILE:${program}>")
    endif()
  endif()
  add_test(NAME ${name} COMMAND "${NOLLARD_TEST_RUNNER}" ${verdict} -- ${program} ${ARG_COMMAND})
endfunction()

# nollard_test_code_level(<target>...)
# Test code in the Windows build is compiled at -O1: the Release build
# optimises the program and its libraries fully, while the tests themselves
# (and GoogleTest) need no more and compile much faster so. Mixing levels is
# safe because every call keeps to the calling convention (-fno-ipa-ra, see
# the top CMakeLists.txt): whichever unit's copy of an inline function the
# linker keeps, its callers survive it. The Linux presets are at -O1 already.
function(nollard_test_code_level)
  if(WIN32)
    foreach(target IN LISTS ARGN)
      target_compile_options(${target} PRIVATE -O1)
    endforeach()
  endif()
endfunction()

# nollard_test(<name> [WINDOWS_ONLY] [NO_THREADS] SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A GoogleTest executable registered as one test, through the test runner; on
# the Windows preset it runs under Wine through the crosscompiling emulator.
# Tests link the shared helpers of tests/support (<nollard/testing/...>).
# NO_THREADS marks a test whose code under test and test code start no thread
# and share nothing between threads: ThreadSanitizer has nothing to find
# there, so the TSan preset does not build it (it still runs on the other
# presets).
function(nollard_test name)
  cmake_parse_arguments(ARG "WINDOWS_ONLY;NO_THREADS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ARG_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  nollard_under_tsan(under_tsan)
  if(ARG_NO_THREADS AND under_tsan)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main
                                        nollard_test_support)
  if(WIN32)
    target_link_libraries(${name} PRIVATE nollard_test_support_win)
  endif()
  nollard_target_defaults(${name})
  nollard_test_code_level(${name})
  # The time limit ends a program that hangs, not one that is slow: under Wine
  # on 2 cores the slowest programs take 100 to 150 s alone and up to 300 s
  # beside other busy tests.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  nollard_add_test(${name} GTEST COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "unit;${ARG_LABELS}")
endfunction()
