# Third-party dependencies. Linux packages serve the host presets; for the
# Windows preset the header-only libraries are staged from the same packages,
# GoogleTest is built from Debian's sources, and protobuf and OpenSSL come from
# the cross builds of scripts/bootstrap.

# GoogleTest, built in our tree with our compiler and flags.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL SYSTEM)
nollard_test_code_level(gtest gtest_main gmock gmock_main)

if(WIN32)
  # Stage only these folders: /usr/include itself would pull glibc headers
  # into the mingw build.
  set(NOLLARD_STAGED_INCLUDE "${CMAKE_BINARY_DIR}/_deps/include")
  foreach(dir IN ITEMS spdlog fmt nlohmann)
    if(NOT EXISTS "/usr/include/${dir}")
      message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/bootstrap")
    endif()
    file(COPY "/usr/include/${dir}" DESTINATION "${NOLLARD_STAGED_INCLUDE}")
  endforeach()

  # fmt and spdlog are compiled once each, as their own builds do for the
  # Linux packages: used header-only, every unit that logs would compile
  # their implementations again (about three times the cost of the unit
  # itself). Built like our code for Windows, without our warnings.
  set(_windows_libs "${CMAKE_CURRENT_LIST_DIR}/windows_libs")
  add_library(nollard_fmt STATIC "${_windows_libs}/fmt_format.cpp")
  target_include_directories(nollard_fmt SYSTEM PUBLIC "${NOLLARD_STAGED_INCLUDE}")
  target_compile_definitions(nollard_fmt PRIVATE ${NOLLARD_WIN32_DEFINITIONS})

  add_library(nollard_spdlog STATIC "${_windows_libs}/spdlog_core.cpp"
                                    "${_windows_libs}/spdlog_console_sinks.cpp")
  target_link_libraries(nollard_spdlog PUBLIC nollard_fmt)
  target_compile_definitions(nollard_spdlog PUBLIC SPDLOG_FMT_EXTERNAL SPDLOG_COMPILED_LIB
                                            PRIVATE ${NOLLARD_WIN32_DEFINITIONS})

  add_library(nollard_json INTERFACE)
  target_include_directories(nollard_json SYSTEM INTERFACE "${NOLLARD_STAGED_INCLUDE}")

  if(NOT NOLLARD_PROTOBUF_PREFIX OR NOT NOLLARD_OPENSSL_PREFIX)
    message(FATAL_ERROR "cross-built protobuf/OpenSSL not found in ${NOLLARD_DEPS_DIR}: run scripts/bootstrap")
  endif()
  # The bootstrap makes a new cache entry when a dependency's build changes;
  # what an earlier configure found in another entry (protobuf's package
  # folder, OpenSSL's library and headers) is looked up again.
  get_property(_nollard_cached GLOBAL PROPERTY CACHE_VARIABLES)
  foreach(_var IN LISTS _nollard_cached)
    get_property(_type CACHE "${_var}" PROPERTY TYPE)
    if(NOT _type MATCHES "^(PATH|FILEPATH)$")
      continue()
    endif()
    set(_value "${${_var}}")
    string(FIND "${_value}" "${NOLLARD_DEPS_DIR}/" _in_deps)
    string(FIND "${_value}" "${NOLLARD_PROTOBUF_PREFIX}/" _in_protobuf)
    string(FIND "${_value}" "${NOLLARD_OPENSSL_PREFIX}/" _in_openssl)
    if(_in_deps EQUAL 0 AND NOT _in_protobuf EQUAL 0 AND NOT _in_openssl EQUAL 0)
      unset(${_var} CACHE)
    endif()
  endforeach()

  find_package(protobuf CONFIG REQUIRED PATHS "${NOLLARD_PROTOBUF_PREFIX}" NO_DEFAULT_PATH)
  # The program uses libcrypto only; the bootstrap builds no other.
  set(OPENSSL_ROOT_DIR "${NOLLARD_OPENSSL_PREFIX}")
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)
  # Code of their headers that names its own file (protobuf's checks) names
  # it as "protobuf/include/...", not by the folder of this machine's cache.
  set_property(TARGET protobuf::libprotobuf APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
               "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${NOLLARD_PROTOBUF_PREFIX}/=protobuf/>")
  set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_COMPILE_OPTIONS
               "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${NOLLARD_OPENSSL_PREFIX}/=openssl/>")
  # Static libcrypto needs the socket and certificate-store libraries.
  set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32)
  set(ZLIB_USE_STATIC_LIBS ON)
  find_package(ZLIB REQUIRED)

  # Every program links statically: no mingw runtime DLLs are needed under Wine.
  set(CMAKE_EXE_LINKER_FLAGS "${CMAKE_EXE_LINKER_FLAGS} -static")
  # The mingw-w64 runtime comes with debug information, which names the
  # folders it was built in and the cross compiler's headers; a program built
  # without debug information of its own leaves it out.
  add_link_options("$<$<CONFIG:Release,MinSizeRel>:-Wl,--strip-debug>")
else()
  find_package(fmt REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(Protobuf REQUIRED)
  find_package(OpenSSL REQUIRED)
  find_package(ZLIB REQUIRED)

  # Debian's libprotobuf is built without ThreadSanitizer, and protobuf's
  # headers lay out MapFieldBase differently when __SANITIZE_THREAD__ is
  # defined: under TSan, code that includes them would disagree with the
  # library on that layout (and crash on map fields). Code that uses protobuf
  # keeps the library's view; it is still instrumented.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=thread")
    set_property(TARGET protobuf::libprotobuf APPEND PROPERTY
                 INTERFACE_COMPILE_OPTIONS -U__SANITIZE_THREAD__)
  endif()

  add_library(nollard_fmt INTERFACE)
  target_link_libraries(nollard_fmt INTERFACE fmt::fmt)
  add_library(nollard_spdlog INTERFACE)
  target_link_libraries(nollard_spdlog INTERFACE spdlog::spdlog)
  add_library(nollard_json INTERFACE)
  target_link_libraries(nollard_json INTERFACE nlohmann_json::nlohmann_json)
endif()

# protoc is the host's, the same version as the cross-built runtime.
find_program(NOLLARD_PROTOC protoc REQUIRED)
