# Setup.exe's icon, manifest, version information and the SETUP_INFO
# resource for setuptool inspect. The icon is drawn from the character
# picture setup_icon.txt at build time.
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
  add_custom_target(setup_icon DEPENDS ${_icon})

  # setup_program_resources(NAME KEYFILE SIGNING): the object library NAME
  # with everything a Setup.exe carries besides the engine, telling inspect
  # of the publisher key in KEYFILE (empty: none) and whether the build signs
  # that program ("on" or "off"). Any folder may call it.
  function(setup_program_resources name keyfile signing)
    set(rc ${CMAKE_SOURCE_DIR}/resources/Setup.rc)
    # windres reports no dependencies: a new icon, manifest or version must
    # still rebuild the resources (a property of the calling folder).
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
      "${CMAKE_SOURCE_DIR}/resources/Setup.manifest;${CMAKE_BINARY_DIR}/resources/setup.ico;${CMAKE_BINARY_DIR}/generated/setup_version.h")
    publisher_info_source(info_rc ${name}-info "${keyfile}" ${signing})
    add_library(${name} OBJECT ${rc} ${info_rc})
    target_include_directories(${name} PRIVATE
      ${CMAKE_SOURCE_DIR}/resources ${CMAKE_BINARY_DIR}/resources ${CMAKE_BINARY_DIR}/generated)
    add_dependencies(${name} setup_icon)
  endfunction()
  setup_program_resources(setup_app_resources "${SETUP_PUBLISHER_KEY_FILE}" ${SETUP_SIGNING})
endif()
