# The engine library embedded in Setup.exe: an object library that the
# program (and the tests that read the payload back) link.
if(WIN32)
  enable_language(RC)
  set(engine_dll ${CMAKE_BINARY_DIR}/bin/DelZip179.dll)
  add_library(engine_payload_res OBJECT ${CMAKE_CURRENT_LIST_DIR}/engine_payload.rc)
  target_include_directories(engine_payload_res PRIVATE ${CMAKE_BINARY_DIR}/bin)
  # Rebuilt whenever the library is, which is built first.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine_payload.rc
                              PROPERTIES OBJECT_DEPENDS ${engine_dll})
  add_dependencies(engine_payload_res engine_dll)
endif()

# The engine's version information, the same version as Setup.exe's.
if(WIN32)
  add_library(engine_version_res OBJECT ${CMAKE_CURRENT_LIST_DIR}/engine_version.rc)
  target_include_directories(engine_version_res PRIVATE ${CMAKE_BINARY_DIR}/generated)
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/engine_version.rc PROPERTIES
                              OBJECT_DEPENDS ${CMAKE_BINARY_DIR}/generated/setup_version.h)
  target_link_libraries(engine_dll PRIVATE engine_version_res)
endif()
