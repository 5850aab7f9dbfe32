# Cross build for 64-bit Windows with mingw-w64. The -posix compilers are the
# ones whose C++ library has std::thread, std::mutex and std::future.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw_triplet}-windres)

# Dependencies cross-built by scripts/bootstrap.
if(DEFINED ENV{NOLLARD_DEPS_DIR})
  set(NOLLARD_DEPS_DIR "$ENV{NOLLARD_DEPS_DIR}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(NOLLARD_DEPS_DIR "$ENV{XDG_CACHE_HOME}/nollard-deps")
else()
  set(NOLLARD_DEPS_DIR "$ENV{HOME}/.cache/nollard-deps")
endif()
if(EXISTS "${NOLLARD_DEPS_DIR}/current.cmake")
  include("${NOLLARD_DEPS_DIR}/current.cmake")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw_triplet})
foreach(_prefix IN ITEMS "${NOLLARD_PROTOBUF_PREFIX}" "${NOLLARD_OPENSSL_PREFIX}")
  if(_prefix)
    list(APPEND CMAKE_FIND_ROOT_PATH "${_prefix}")
  endif()
endforeach()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test executables run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-exec")
