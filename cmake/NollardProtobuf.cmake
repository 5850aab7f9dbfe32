# C++ code from the suite's .proto files, generated with the host protoc (the
# same version as the protobuf runtime of both presets). protobuf's own
# protobuf_generate wants a protoc target, which the cross build does not have.
#
# Schemas are named by their path below the source root ("vesk/protocol/
# util.proto"), so imports and the names registered in the descriptor pool
# read the same in every process of the suite.

set(NOLLARD_PROTO_OUT_DIR "${PROJECT_BINARY_DIR}/proto_gen")

get_target_property(_nollard_protobuf_includes protobuf::libprotobuf INTERFACE_INCLUDE_DIRECTORIES)
set(NOLLARD_PROTOBUF_IMPORT_DIR "")
foreach(_dir IN LISTS _nollard_protobuf_includes)
  if(EXISTS "${_dir}/google/protobuf/any.proto")
    set(NOLLARD_PROTOBUF_IMPORT_DIR "${_dir}")
    break()
  endif()
endforeach()
if(NOT NOLLARD_PROTOBUF_IMPORT_DIR)
  message(FATAL_ERROR "google/protobuf/any.proto not found beside the protobuf runtime headers "
                      "(${_nollard_protobuf_includes})")
endif()

# nollard_proto_objects(<name> PROTOS <file.proto>... [IMPORTS <file.proto>...] [LIBS <target>...])
# An OBJECT library of the code generated from PROTOS (paths relative to the
# current source folder). IMPORTS are schemas of other folders that PROTOS
# import (paths relative to the source root); LIBS are the targets that
# generate them. Object files, not an archive: the linker keeps every
# schema's registration even when nothing refers to its classes. Each file
# registers in the order of PROTOS.
function(nollard_proto_objects name)
  cmake_parse_arguments(ARG "" "" "PROTOS;IMPORTS;LIBS" ${ARGN})
  set(all_protos)
  foreach(proto IN LISTS ARG_PROTOS)
    list(APPEND all_protos "${CMAKE_CURRENT_SOURCE_DIR}/${proto}")
  endforeach()
  foreach(proto IN LISTS ARG_IMPORTS)
    list(APPEND all_protos "${PROJECT_SOURCE_DIR}/${proto}")
  endforeach()

  set(sources)
  foreach(proto IN LISTS ARG_PROTOS)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${proto}")
    string(REGEX REPLACE "\\.proto$" "" base "${rel}")
    set(cc "${NOLLARD_PROTO_OUT_DIR}/${base}.pb.cc")
    set(h "${NOLLARD_PROTO_OUT_DIR}/${base}.pb.h")
    add_custom_command(
      OUTPUT "${cc}" "${h}"
      COMMAND "${CMAKE_COMMAND}" -E make_directory "${NOLLARD_PROTO_OUT_DIR}"
      COMMAND "${NOLLARD_PROTOC}" "--cpp_out=${NOLLARD_PROTO_OUT_DIR}"
              "-I${PROJECT_SOURCE_DIR}" "-I${NOLLARD_PROTOBUF_IMPORT_DIR}" "${rel}"
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      DEPENDS ${all_protos} "${NOLLARD_PROTOC}"
      COMMENT "Generating C++ from ${rel}"
      VERBATIM)
    list(APPEND sources "${cc}")
  endforeach()

  # The schemas register in the order of PROTOS. Static constructors run in
  # link order on ELF (.init_array) but in reverse link order in a mingw
  # program (.ctors, run from the end), so there the objects are listed the
  # other way round.
  if(WIN32)
    list(REVERSE sources)
  endif()
  add_library(${name} OBJECT ${sources})
  # SYSTEM: generated code is not held to our warning flags, in its own
  # units or in ours.
  target_include_directories(${name} SYSTEM PUBLIC "${NOLLARD_PROTO_OUT_DIR}")
  target_link_libraries(${name} PUBLIC protobuf::libprotobuf ${ARG_LIBS})
endfunction()
