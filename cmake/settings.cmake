# The publisher's settings, fixed per build. Change them here or with
#   cmake -DSETUP_SERVER_HOST=files.example.nl -DSETUP_ARCHIVE_PASSWORD="abcdefg " ...
# The password is never printed by the build.
set(SETUP_SERVER_HOST "molvenar.example" CACHE STRING
    "File server host (optionally host:port) of http://HOST/molvenar/")
set(SETUP_ARCHIVE_PASSWORD "Wijzig1 " CACHE STRING
    "Password of the archives: eight characters, the last a blank")
mark_as_advanced(SETUP_ARCHIVE_PASSWORD)
set(SETUP_DATA_LONGEST_NAME 64 CACHE STRING
    "Characters of the longest entry name in data.zip; deeper data locations are refused")
if(NOT SETUP_DATA_LONGEST_NAME MATCHES "^[1-9][0-9]?[0-9]?$" OR SETUP_DATA_LONGEST_NAME GREATER 200)
  message(FATAL_ERROR "SETUP_DATA_LONGEST_NAME must be a number from 1 to 200")
endif()

string(LENGTH "${SETUP_ARCHIVE_PASSWORD}" _pw_len)
string(SUBSTRING "${SETUP_ARCHIVE_PASSWORD}" 7 -1 _pw_last)
if(NOT _pw_len EQUAL 8 OR NOT _pw_last STREQUAL " " OR SETUP_ARCHIVE_PASSWORD MATCHES "[\"\\]")
  message(FATAL_ERROR "SETUP_ARCHIVE_PASSWORD must be eight characters, the last a blank, without quote or backslash")
endif()
if(SETUP_SERVER_HOST STREQUAL "" OR SETUP_SERVER_HOST MATCHES "[/ ]")
  message(FATAL_ERROR "SETUP_SERVER_HOST must be a host name, optionally host:port")
endif()

# The values reach the code only through this generated header.
configure_file(${CMAKE_CURRENT_LIST_DIR}/setup_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/setup_settings.h @ONLY)
