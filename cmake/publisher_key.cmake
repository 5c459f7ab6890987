# publisher_key_source(VAR NAME KEYFILE): makes NAME.cpp with
# BuiltInPublisherKey() for the public key in KEYFILE (PEM), returning null
# when KEYFILE is empty, and puts its path in VAR. transfer_signature
# carries the one of SETUP_PUBLISHER_KEY_FILE; a program that lists another
# among its own sources carries that one instead, since the linker takes a
# library's copy only for a name still missing.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_publisher_key_script ${CMAKE_CURRENT_LIST_DIR}/publisher_key.py)
function(publisher_key_source var name keyfile)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND Python3::Interpreter ${_publisher_key_script} "${keyfile}" ${out}
    DEPENDS ${_publisher_key_script} ${keyfile}
    COMMENT "Building in the publisher key ${keyfile}"
    VERBATIM)
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# publisher_key_id(VAR KEYFILE): the key id of the public key in KEYFILE,
# checked now, at configure time.
function(publisher_key_id var keyfile)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${_publisher_key_script} --id "${keyfile}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE id ERROR_VARIABLE error
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${error}")
  endif()
  set(${var} ${id} PARENT_SCOPE)
endfunction()

# publisher_info_source(VAR NAME KEYFILE SIGNING): makes NAME.rc, the
# SETUP_INFO resource that `setuptool inspect` reads from a built program:
# the download URL, the key id of KEYFILE (or none), the version, whether
# the build signs the program (SIGNING) and whether it is a test build.
function(publisher_info_source var name keyfile signing)
  set(text ${CMAKE_CURRENT_BINARY_DIR}/${name}.txt)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
  set(build release)
  if(SETUP_TEST_BUILD)
    set(build "test build, not for release")
  endif()
  add_custom_command(OUTPUT ${text}
    COMMAND Python3::Interpreter ${_publisher_key_script} --info ${text} "${keyfile}"
            ${SETUP_DOWNLOAD_URL} ${SETUP_VERSION} ${signing} ${build} ${SETUP_SERVER_TRUST}
    DEPENDS ${_publisher_key_script} ${keyfile}
    COMMENT "Writing what ${name} tells setuptool inspect"
    VERBATIM)
  file(CONFIGURE OUTPUT ${rc} CONTENT "SETUP_INFO RCDATA \"@text@\"\n" @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${text})
  set(${var} ${rc} PARENT_SCOPE)
endfunction()
