# Setup.exe's icon, manifest and version information. The icon is drawn from
# the character picture setup_icon.txt at build time.
if(WIN32)
  enable_language(RC)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(_icon ${CMAKE_CURRENT_BINARY_DIR}/setup.ico)
  add_custom_command(
    OUTPUT ${_icon}
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/make_icon.py
            ${CMAKE_CURRENT_SOURCE_DIR}/setup_icon.txt ${_icon}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/make_icon.py ${CMAKE_CURRENT_SOURCE_DIR}/setup_icon.txt
    COMMENT "Drawing the program icon")
  add_library(setup_app_resources OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/Setup.rc ${_icon})
  target_include_directories(setup_app_resources PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  # windres reports no dependencies: a new icon or manifest must still
  # rebuild the resources.
  set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/Setup.rc PROPERTIES
    OBJECT_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/Setup.manifest;${_icon}")
endif()
