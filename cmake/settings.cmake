# The publisher's settings, fixed per build. The password never goes on a
# command line (shell history and process lists keep those, and CMake drops
# the trailing blank of a -D value); give it in a file or the environment:
#   cmake -DSETUP_SERVER_HOST=files.example.nl -DSETUP_ARCHIVE_PASSWORD_FILE=password.txt ...
#   SETUP_ARCHIVE_PASSWORD="$(cat password.txt)" cmake -DSETUP_SERVER_HOST=files.example.nl ...
# The password is never printed by the build, nor kept in its cache.
include(${CMAKE_CURRENT_LIST_DIR}/settings_check.cmake)
set(SETUP_SERVER_HOST "${SETUP_DEFAULT_SERVER_HOST}" CACHE STRING
    "File server host (optionally host:port) of http://HOST/molvenar/")
set(SETUP_SERVER_SCHEME http CACHE STRING
    "How Setup.exe asks the file server: http (port 80 by default) or https (port 443 by default)")
set(SETUP_SERVER_CA_FILE "" CACHE FILEPATH
    "A root certificate (PEM) that then is the only root trusted for the https server; empty: the system's")
set(SETUP_ARCHIVE_PASSWORD_FILE "" CACHE FILEPATH
    "File that holds the archives' password: its contents exactly, one final line end dropped")
# Where the tree's password came from ("file" or "environment"), never the
# password itself. Ninja configures again by itself, in whatever shell
# builds, after any CMakeLists.txt changes: that configure must find the same
# source again, or stop, rather than build a program with another password.
# It is kept as SETUP_ARCHIVE_PASSWORD_SOURCE (set below, once read).
# Trees made before kept a stand-in password here; there is none any more.
unset(SETUP_ARCHIVE_PASSWORD CACHE)
set(SETUP_PUBLISHER_KEY_FILE "" CACHE FILEPATH
    "Public key (PEM, P-256) the archives must be signed with; empty: no check")
set(SETUP_VERSION 1.0.0.0 CACHE STRING
    "Version of Setup.exe and DelZip179.dll: four numbers from 0 to 65535, e.g. 2.1.0.7")
set(SETUP_PUBLISHER "Molvenar" CACHE STRING
    "The publisher Apps & features shows for the installed program (UTF-8, up to 100 bytes)")
# The project's own test and demo builds say so; a release never does, and
# only a release is held to the guards of setup_check_release_*.
option(SETUP_TEST_BUILD "A test or demo build (loopback server, test password): never a release" OFF)
# Its default is the release contract's, read from the header the wizard and
# setuptool use.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../platform/base/release_contract.h" _setup_longest
     REGEX "kDefaultDataLongestName = [0-9]+;")
string(REGEX MATCH "[0-9]+" _setup_longest "${_setup_longest}")
if(NOT _setup_longest)
  message(FATAL_ERROR "platform/base/release_contract.h names no kDefaultDataLongestName")
endif()
set(SETUP_DATA_LONGEST_NAME ${_setup_longest} CACHE STRING
    "Characters of the longest entry name in data.zip; deeper data locations are refused")
if(NOT SETUP_DATA_LONGEST_NAME MATCHES "^[1-9][0-9]?[0-9]?$" OR SETUP_DATA_LONGEST_NAME GREATER 200)
  message(FATAL_ERROR "SETUP_DATA_LONGEST_NAME must be a number from 1 to 200")
endif()

setup_check_version("${SETUP_VERSION}")
setup_check_publisher("${SETUP_PUBLISHER}")
string(HEX "${SETUP_PUBLISHER}" _setup_publisher_hex)
string(REGEX REPLACE "(..)" "\\\\x\\1" SETUP_PUBLISHER_LITERAL "${_setup_publisher_hex}")
# A release build (a Windows tree, which makes Setup.exe) is refused with a
# host that no shop can reach before anything else is said about the host.
set(_setup_release OFF)
if(WIN32 AND NOT SETUP_TEST_BUILD)
  set(_setup_release ON)
  setup_check_release_host("${SETUP_SERVER_HOST}")
endif()

# Where the password comes from: the file, then the environment. Setup.exe
# cannot unpack a single archive without the right one, so a Windows build
# stops without it; the native tree (setuptool and the portable tests)
# builds no Setup.exe and needs none.
string(CONCAT _setup_password_ways
    "Give it in a file (-DSETUP_ARCHIVE_PASSWORD_FILE=FILE, its contents exactly, one final line "
    "end dropped) or in the environment variable SETUP_ARCHIVE_PASSWORD.")
set(_setup_password "")
set(_setup_password_source "")
if(SETUP_ARCHIVE_PASSWORD_FILE)
  if(NOT EXISTS "${SETUP_ARCHIVE_PASSWORD_FILE}")
    message(FATAL_ERROR "SETUP_ARCHIVE_PASSWORD_FILE: no file ${SETUP_ARCHIVE_PASSWORD_FILE}")
  endif()
  # Configure again when the file changes.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SETUP_ARCHIVE_PASSWORD_FILE}")
  file(READ "${SETUP_ARCHIVE_PASSWORD_FILE}" _setup_password)
  string(REGEX REPLACE "\r?\n$" "" _setup_password "${_setup_password}")
  set(_setup_password_source file)
  set(_setup_password_from "the file SETUP_ARCHIVE_PASSWORD_FILE")
elseif(DEFINED ENV{SETUP_ARCHIVE_PASSWORD})
  set(_setup_password "$ENV{SETUP_ARCHIVE_PASSWORD}")
  set(_setup_password_source environment)
  set(_setup_password_from "the environment variable SETUP_ARCHIVE_PASSWORD")
elseif(SETUP_ARCHIVE_PASSWORD_SOURCE STREQUAL "environment")
  message(FATAL_ERROR
    "This build tree took the archive password from the environment variable "
    "SETUP_ARCHIVE_PASSWORD, and this configure does not have it (CMake configures again by "
    "itself after a CMakeLists.txt changes, in the shell that builds). ${_setup_password_ways}")
elseif(SETUP_ARCHIVE_PASSWORD_SOURCE STREQUAL "file")
  message(FATAL_ERROR
    "This build tree took the archive password from SETUP_ARCHIVE_PASSWORD_FILE, which is now "
    "empty. ${_setup_password_ways}")
elseif(WIN32)
  message(FATAL_ERROR
    "No archive password given: Setup.exe cannot unpack its archives without it. "
    "${_setup_password_ways}")
endif()
if(_setup_password_source)
  setup_check_password("${_setup_password}" "${_setup_password_from}")
  if(_setup_release)
    setup_check_release_password("${_setup_password}" "${_setup_password_from}")
  endif()
endif()
set(SETUP_ARCHIVE_PASSWORD_SOURCE "${_setup_password_source}" CACHE INTERNAL
    "Where the archive password came from")
setup_check_server_host("${SETUP_SERVER_HOST}")
setup_check_server_scheme("${SETUP_SERVER_SCHEME}")
setup_check_server_ca_file("${SETUP_SERVER_CA_FILE}")
include(${CMAKE_CURRENT_LIST_DIR}/server_setting.cmake)

# The values reach the code only through this generated header; the
# password as byte escapes, so any character survives the C literal.
string(HEX "${_setup_password}" _setup_password_hex)
string(REGEX REPLACE "(..)" "\\\\x\\1" SETUP_ARCHIVE_PASSWORD_LITERAL "${_setup_password_hex}")

if(SETUP_PUBLISHER_KEY_FILE AND NOT EXISTS "${SETUP_PUBLISHER_KEY_FILE}")
  message(FATAL_ERROR "SETUP_PUBLISHER_KEY_FILE: no file ${SETUP_PUBLISHER_KEY_FILE}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/publisher_key.cmake)

if(SETUP_TEST_BUILD)
  set(SETUP_TEST_BUILD_LITERAL true)
else()
  set(SETUP_TEST_BUILD_LITERAL false)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/setup_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/setup_settings.h @ONLY)
# Only the targets that link this see the header (docs/layers.txt names them).
add_library(setup_settings INTERFACE)
target_include_directories(setup_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
# What the build's own tools (the sample archives of the tests) pack with:
# setuptool takes the password only from a file, the publisher's own or,
# when it came from the environment, a copy that only this user can read.
if(SETUP_ARCHIVE_PASSWORD_FILE)
  set(SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS "${SETUP_ARCHIVE_PASSWORD_FILE}")
elseif(_setup_password_source)
  set(SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS ${CMAKE_BINARY_DIR}/generated/archive-password)
  file(WRITE ${SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS} "${_setup_password}")
  file(CHMOD ${SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS} PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
unset(_setup_password)

# The version, for the version resources of Setup.exe and DelZip179.dll
# (windres reads this header; the log reads the resource back).
string(REPLACE "." "," SETUP_VERSION_COMMAS "${SETUP_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/setup_version.h.in
               ${CMAKE_BINARY_DIR}/generated/setup_version.h @ONLY)

# What the configure summary says; never the password.
set(SETUP_DOWNLOAD_URL "${SETUP_SERVER_SCHEME}://${SETUP_SERVER_HOST}/molvenar/")
set(SETUP_SERVER_TRUST "the system's trusted roots")
if(SETUP_SERVER_CA_FILE)
  file(SHA256 "${SETUP_SERVER_CA_FILE}" _setup_ca_sha)
  set(SETUP_SERVER_TRUST "only the root of ${SETUP_SERVER_CA_FILE} (SHA-256 ${_setup_ca_sha})")
endif()
set(SETUP_PASSWORD_FROM "none (the native tree builds no Setup.exe)")
if(_setup_password_source)
  set(SETUP_PASSWORD_FROM "from ${_setup_password_from}")
  if(SETUP_ARCHIVE_PASSWORD_FILE)
    string(APPEND SETUP_PASSWORD_FROM " (${SETUP_ARCHIVE_PASSWORD_FILE})")
  endif()
endif()
set(SETUP_PUBLISHER_KEY_ID "none")
if(SETUP_PUBLISHER_KEY_FILE)
  publisher_key_id(SETUP_PUBLISHER_KEY_ID "${SETUP_PUBLISHER_KEY_FILE}")
endif()
