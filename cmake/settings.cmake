# The publisher's settings, fixed per build. Change them here or with
#   cmake -DSETUP_SERVER_HOST=files.example.nl -DSETUP_ARCHIVE_PASSWORD="abcdefg " ...
# The password is never printed by the build.
set(SETUP_SERVER_HOST "molvenar.example" CACHE STRING
    "File server host (optionally host:port) of http://HOST/molvenar/")
set(SETUP_ARCHIVE_PASSWORD "Wijzig1 " CACHE STRING
    "Password of the archives: eight characters, the last a blank")
mark_as_advanced(SETUP_ARCHIVE_PASSWORD)
set(SETUP_PUBLISHER_KEY_FILE "" CACHE FILEPATH
    "Public key (PEM, P-256) the archives must be signed with; empty: no check")

string(LENGTH "${SETUP_ARCHIVE_PASSWORD}" _pw_len)
string(SUBSTRING "${SETUP_ARCHIVE_PASSWORD}" 7 -1 _pw_last)
if(NOT _pw_len EQUAL 8 OR NOT _pw_last STREQUAL " " OR SETUP_ARCHIVE_PASSWORD MATCHES "[\"\\]")
  message(FATAL_ERROR "SETUP_ARCHIVE_PASSWORD must be eight characters, the last a blank, without quote or backslash")
endif()
if(SETUP_SERVER_HOST STREQUAL "" OR SETUP_SERVER_HOST MATCHES "[/ ]")
  message(FATAL_ERROR "SETUP_SERVER_HOST must be a host name, optionally host:port")
endif()

if(SETUP_PUBLISHER_KEY_FILE AND NOT EXISTS "${SETUP_PUBLISHER_KEY_FILE}")
  message(FATAL_ERROR "SETUP_PUBLISHER_KEY_FILE: no file ${SETUP_PUBLISHER_KEY_FILE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/publisher_key.cmake)

# The values reach the code only through this generated header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/setup_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/setup_settings.h @ONLY)
