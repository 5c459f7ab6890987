# The engine library embedded in Setup.exe, packed (platform/base/
# packed_bytes.h): an object library that the program (and the tests that
# read the payload back) link.
if(WIN32)
  enable_language(RC)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(engine_dll ${CMAKE_BINARY_DIR}/bin/DelZip179.dll)
  set(engine_packed ${CMAKE_BINARY_DIR}/payload/DelZip179.dll.packed)
  # Packed after the library is linked and signed.
  add_custom_command(OUTPUT ${engine_packed}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/pack_payload.py ${engine_dll} ${engine_packed}
    DEPENDS ${engine_dll} ${CMAKE_CURRENT_LIST_DIR}/pack_payload.py engine_dll VERBATIM)
  add_custom_target(engine_payload_packed DEPENDS ${engine_packed})
  add_library(engine_payload_res OBJECT ${CMAKE_CURRENT_LIST_DIR}/engine_payload.rc)
  target_include_directories(engine_payload_res PRIVATE ${CMAKE_BINARY_DIR}/payload)
  # Rebuilt whenever the library is, which is built first.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine_payload.rc
                              PROPERTIES OBJECT_DEPENDS ${engine_packed})
  add_dependencies(engine_payload_res engine_payload_packed)
endif()

# The engine's version information, the same version as Setup.exe's.
if(WIN32)
  add_library(engine_version_res OBJECT ${CMAKE_CURRENT_LIST_DIR}/engine_version.rc)
  target_include_directories(engine_version_res PRIVATE ${CMAKE_BINARY_DIR}/generated)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine_version.rc PROPERTIES
                              OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/setup_version.h)
  target_link_libraries(engine_dll PRIVATE engine_version_res)
endif()
