# Publisher signing of DelZip179.dll and Setup.exe (optional). Unsigned
# programs meet SmartScreen's warnings, and Smart App Control blocks them.
# Each program is signed right after it is linked, the library before
# Setup.exe embeds it, so the copy it deploys carries its own signature;
# then the build verifies the signature it made.
#
# Two ways to sign: a certificate and key as files (osslsigncode, SHA-256),
# or any signing command, for keys that never leave a hardware token or a
# cloud key service. The command is a template: @FILE@ is the program to
# sign; with @SIGNED@ in it, the command writes the signed program there and
# the build renames it over the program, else it signs @FILE@ in place;
# @TIMESTAMP_URL@ is SETUP_SIGN_TIMESTAMP_URL.
set(SETUP_SIGN_CERT "" CACHE FILEPATH "Code-signing certificate (PEM or DER, chain included); empty: no signing")
set(SETUP_SIGN_KEY "" CACHE FILEPATH "Private key of the code-signing certificate")
set(SETUP_SIGN_KEY_PASSWORD_FILE "" CACHE FILEPATH
    "File holding the key's password, when the key has one (never given on a command line)")
set(SETUP_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamp server; empty: no time stamp")
set(SETUP_SIGN_COMMAND "" CACHE STRING
    "Signing command for a key in a token or key service: @FILE@ the program, @SIGNED@ where to write it signed (optional)")
set(SETUP_SIGN_VERIFY_COMMAND "" CACHE STRING
    "Command that checks a signed program (@FILE@), exit 0 when valid; default: osslsigncode verify with the system's CA certificates")

set(_sign_command)
set(_sign_verify_command)
set(SETUP_SIGNING off)
set(SETUP_SIGNING_SUMMARY "off")
if(SETUP_SIGN_COMMAND AND (SETUP_SIGN_CERT OR SETUP_SIGN_KEY))
  message(FATAL_ERROR "Give either SETUP_SIGN_COMMAND or SETUP_SIGN_CERT and SETUP_SIGN_KEY, not both")
endif()
if(SETUP_SIGN_CERT OR SETUP_SIGN_KEY)
  if(NOT EXISTS "${SETUP_SIGN_CERT}" OR NOT EXISTS "${SETUP_SIGN_KEY}")
    message(FATAL_ERROR "SETUP_SIGN_CERT and SETUP_SIGN_KEY must both name existing files")
  endif()
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  set(_sign_command ${OSSLSIGNCODE} sign -certs ${SETUP_SIGN_CERT} -key ${SETUP_SIGN_KEY} -h sha256
                    -n "Molvenar Setup")
  if(SETUP_SIGN_KEY_PASSWORD_FILE)
    list(APPEND _sign_command -readpass ${SETUP_SIGN_KEY_PASSWORD_FILE})
  endif()
  if(SETUP_SIGN_TIMESTAMP_URL)
    list(APPEND _sign_command -ts ${SETUP_SIGN_TIMESTAMP_URL})
  endif()
  list(APPEND _sign_command -in @FILE@ -out @SIGNED@)
  set(SETUP_SIGNING_SUMMARY "on, with the certificate ${SETUP_SIGN_CERT}")
elseif(SETUP_SIGN_COMMAND)
  separate_arguments(_sign_command UNIX_COMMAND "${SETUP_SIGN_COMMAND}")
  if(NOT SETUP_SIGN_COMMAND MATCHES "@FILE@")
    message(FATAL_ERROR "SETUP_SIGN_COMMAND must name the program to sign as @FILE@: ${SETUP_SIGN_COMMAND}")
  endif()
  if(SETUP_SIGN_TIMESTAMP_URL AND NOT SETUP_SIGN_COMMAND MATCHES "@TIMESTAMP_URL@")
    message(FATAL_ERROR "SETUP_SIGN_TIMESTAMP_URL is given, but SETUP_SIGN_COMMAND does not pass it on: "
                        "put @TIMESTAMP_URL@ where the command takes its time-stamp server")
  endif()
  string(REPLACE "@TIMESTAMP_URL@" "${SETUP_SIGN_TIMESTAMP_URL}" _sign_command "${_sign_command}")
  set(SETUP_SIGNING_SUMMARY "on, with the command SETUP_SIGN_COMMAND")
endif()
if(_sign_command)
  set(SETUP_SIGNING on)
  if(SETUP_SIGN_VERIFY_COMMAND)
    if(NOT SETUP_SIGN_VERIFY_COMMAND MATCHES "@FILE@")
      message(FATAL_ERROR
        "SETUP_SIGN_VERIFY_COMMAND must name the program to check as @FILE@: ${SETUP_SIGN_VERIFY_COMMAND}")
    endif()
    separate_arguments(_sign_verify_command UNIX_COMMAND "${SETUP_SIGN_VERIFY_COMMAND}")
  else()
    find_program(OSSLSIGNCODE osslsigncode)
    if(NOT OSSLSIGNCODE)
      message(FATAL_ERROR
        "Signing needs a check of what it signed: install osslsigncode or give SETUP_SIGN_VERIFY_COMMAND")
    endif()
    set(_sign_verify_command ${OSSLSIGNCODE} verify -in @FILE@)
  endif()
  # A time stamp keeps the signature valid after the certificate expires;
  # without one every Setup.exe handed out turns "unsigned" on that day.
  if(SETUP_SIGN_TIMESTAMP_URL)
    string(APPEND SETUP_SIGNING_SUMMARY ", time stamps from ${SETUP_SIGN_TIMESTAMP_URL}")
  elseif(SETUP_SIGN_COMMAND)
    string(APPEND SETUP_SIGNING_SUMMARY
      ", no SETUP_SIGN_TIMESTAMP_URL: a time stamp only if the command makes one itself")
  else()
    string(APPEND SETUP_SIGNING_SUMMARY
      ", no time-stamp server (SETUP_SIGN_TIMESTAMP_URL): the signature ends with the certificate")
  endif()
endif()

# setup_sign_after_build(TARGET): signs the target's file in place after
# each link, then verifies it, when signing is set up.
function(setup_sign_after_build target)
  if(NOT _sign_command)
    return()
  endif()
  set(file $<TARGET_FILE:${target}>)
  set(signed ${file}.signed)
  string(REPLACE "@FILE@" "${file}" sign "${_sign_command}")
  string(REPLACE "@SIGNED@" "${signed}" sign "${sign}")
  string(REPLACE "@FILE@" "${file}" verify "${_sign_verify_command}")
  set(steps COMMAND ${sign})
  if(_sign_command MATCHES "@SIGNED@")
    # Only a whole signed file takes the program's place.
    set(steps COMMAND ${CMAKE_COMMAND} -E rm -f ${signed} ${steps}
              COMMAND ${CMAKE_COMMAND} -E rename ${signed} ${file})
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    ${steps}
    COMMAND ${verify}
    COMMENT "Signing ${target} and verifying its signature" VERBATIM)
endfunction()
