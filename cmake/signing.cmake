# Publisher signing of DelZip179.dll and Setup.exe (optional). Unsigned
# programs meet SmartScreen's warnings, and Smart App Control blocks them.
# When a certificate and its key are named, each program is signed with
# osslsigncode (SHA-256) right after it is linked: the library before
# Setup.exe embeds it, so the copy it deploys carries its own signature.
set(SETUP_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (PEM or DER, chain included); empty: no signing")
set(SETUP_SIGN_KEY "" CACHE FILEPATH "Private key of the code-signing certificate")
set(SETUP_SIGN_KEY_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the key's password, when the key has one (never given on a command line)")
set(SETUP_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server; empty: no time stamp")

set(_sign_args)
if(SETUP_SIGN_CERT OR SETUP_SIGN_KEY)
  if(NOT EXISTS "${SETUP_SIGN_CERT}" OR NOT EXISTS "${SETUP_SIGN_KEY}")
    message(FATAL_ERROR "SETUP_SIGN_CERT and SETUP_SIGN_KEY must both name existing files")
  endif()
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(_sign_args -certs ${SETUP_SIGN_CERT} -key ${SETUP_SIGN_KEY} -h sha256 -n "Molvenar Setup")
  if(SETUP_SIGN_KEY_PASSWORD_FILE)
    list(APPEND _sign_args -readpass ${SETUP_SIGN_KEY_PASSWORD_FILE})
  endif()
  if(SETUP_SIGN_TIMESTAMP_URL)
    list(APPEND _sign_args -ts ${SETUP_SIGN_TIMESTAMP_URL})
  endif()
endif()

# setup_sign_after_build(TARGET): signs the target's file in place after
# each link, when signing is set up.
function(setup_sign_after_build target)
  if(NOT _sign_args)
    return()
  endif()
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${OSSLSIGNCODE} sign ${_sign_args} -in ${file} -out ${file}.signed
    COMMAND ${CMAKE_COMMAND} -E rename ${file}.signed ${file}
    COMMENT "Signing ${target}" VERBATIM)
endfunction()
