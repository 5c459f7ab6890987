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
