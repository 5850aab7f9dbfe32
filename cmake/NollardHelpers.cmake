# Helpers shared by the component CMake files.

# Warnings and common settings for our own targets (not for third-party code).
function(nollard_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unknown-pragmas)
  if(WIN32)
    # Unicode Win32 API and no min/max macros.
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                                                 _WIN32_WINNT=0x0A00 WINVER=0x0A00)
  endif()
endfunction()

# nollard_library(<name> [WINDOWS_ONLY] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library whose public headers live in <dir>/include.
function(nollard_library name)
  cmake_parse_arguments(ARG "WINDOWS_ONLY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE_DIRS" ${ARGN})
  if(ARG_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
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

# nollard_test(<name> [WINDOWS_ONLY] [NO_THREADS] SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# A GoogleTest executable registered as one test; on the Windows preset ctest
# runs it under Wine through the crosscompiling emulator. Tests link the shared
# helpers of tests/support (<nollard/testing/...>). NO_THREADS marks a test
# whose code under test and test code start no thread and share nothing
# between threads: ThreadSanitizer has nothing to find there, so the TSan
# preset does not build it (it still runs on the other presets).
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
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "unit;${ARG_LABELS}")
endfunction()
