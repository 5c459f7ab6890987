# Checks of the publisher's settings, made at configure time so that a wrong
# value fails the build with a clear message instead of every installation.
# Also included by tests/native/settings (cmake -P), which runs the checks on
# a table of values.

# setup_check_password(VALUE FROM): eight characters, the last a blank.
function(setup_check_password value from)
  string(LENGTH "${value}" len)
  set(cut "")
  if(len EQUAL 7 AND NOT value MATCHES " $")
    set(cut " It has seven characters and no blank at the end: CMake drops trailing blanks from -D values. "
            "Give the password in a file (-DSETUP_ARCHIVE_PASSWORD_FILE=FILE, its contents exactly, one final "
            "line end dropped) or in the environment variable SETUP_ARCHIVE_PASSWORD.")
  endif()
  if(NOT len EQUAL 8 OR NOT value MATCHES " $")
    message(FATAL_ERROR "The archive password from ${from} must be eight characters, the last a blank.${cut}")
  endif()
endfunction()

# setup_check_server_host(VALUE): a host name or IPv4 address, optionally
# followed by :PORT with a port from 1 to 65535.
function(setup_check_server_host value)
  set(bad "SETUP_SERVER_HOST \"${value}\" is not a host name or IPv4 address, optionally followed by :PORT (1 to 65535)")
  set(host "${value}")
  if(value MATCHES "^([^:]*):([0-9]+)$")
    set(host "${CMAKE_MATCH_1}")
    set(port "${CMAKE_MATCH_2}")
    string(LENGTH "${port}" port_len)
    if(port_len GREATER 5 OR port MATCHES "^0" OR port GREATER 65535)
      message(FATAL_ERROR "${bad}: the port is out of range")
    endif()
  endif()
  if(host MATCHES "^[0-9.]+$")
    # All digits and dots: it must be a dotted IPv4 address.
    if(NOT host MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      message(FATAL_ERROR "${bad}")
    endif()
    foreach(i 1 2 3 4)
      string(LENGTH "${CMAKE_MATCH_${i}}" part_len)
      if(part_len GREATER 3 OR CMAKE_MATCH_${i} GREATER 255)
        message(FATAL_ERROR "${bad}")
      endif()
    endforeach()
    return()
  endif()
  string(LENGTH "${host}" host_len)
  set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  if(host_len GREATER 253 OR NOT host MATCHES "^${label}(\\.${label})*$")
    message(FATAL_ERROR "${bad}")
  endif()
  string(REPLACE "." ";" labels "${host}")
  foreach(part ${labels})
    string(LENGTH "${part}" part_len)
    if(part_len GREATER 63)
      message(FATAL_ERROR "${bad}: a name part is longer than 63 characters")
    endif()
  endforeach()
endfunction()

# setup_check_version(VALUE): four numbers from 0 to 65535, as a version
# resource holds them.
function(setup_check_version value)
  set(bad "SETUP_VERSION \"${value}\" is not four numbers from 0 to 65535 separated by dots, e.g. 2.1.0.7")
  if(NOT value MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "${bad}")
  endif()
  foreach(i 1 2 3 4)
    string(LENGTH "${CMAKE_MATCH_${i}}" part_len)
    if(part_len GREATER 5 OR CMAKE_MATCH_${i} GREATER 65535)
      message(FATAL_ERROR "${bad}")
    endif()
  endforeach()
endfunction()

# setup_check_publisher(VALUE): the name Apps & features shows as the
# publisher: 1 to 100 bytes, no control characters, no blank at either end.
function(setup_check_publisher value)
  set(bad "SETUP_PUBLISHER \"${value}\" must be 1 to 100 bytes without control characters or blanks at either end, e.g. \"Winkelsoft B.V.\"")
  string(LENGTH "${value}" len)
  if(len EQUAL 0 OR len GREATER 100 OR value MATCHES "^[ \t]" OR value MATCHES "[ \t]$")
    message(FATAL_ERROR "${bad}")
  endif()
  # Byte by byte: CMake's expressions name no control characters.
  string(HEX "${value}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte ${bytes})
    if(byte MATCHES "^[01][0-9a-f]$" OR byte STREQUAL "7f")
      message(FATAL_ERROR "${bad}")
    endif()
  endforeach()
endfunction()

# The host a configure gets when none is given: a name no PC can reach.
set(SETUP_DEFAULT_SERVER_HOST "molvenar.example")

set(_setup_test_build_hint
    "Only the project's own test and demo builds may, and they say so with -DSETUP_TEST_BUILD=ON.")

# setup_check_release_host(VALUE): refuses, for a release, the default host
# and a loopback host: the Setup.exe built would fail on every shop's PC.
function(setup_check_release_host value)
  set(fix "Give the file server the shops reach with -DSETUP_SERVER_HOST=HOST[:PORT].")
  string(TOLOWER "${value}" host)
  string(REGEX REPLACE ":[0-9]+$" "" host "${host}")
  if(host STREQUAL SETUP_DEFAULT_SERVER_HOST)
    message(FATAL_ERROR
      "SETUP_SERVER_HOST is the default ${SETUP_DEFAULT_SERVER_HOST}, a name no PC can reach: this "
      "Setup.exe would fail on every PC. ${fix} ${_setup_test_build_hint}")
  endif()
  if(host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR host MATCHES "^(.+\\.)?localhost$"
     OR value MATCHES "^\\[?::1\\]?(:[0-9]+)?$")
    message(FATAL_ERROR
      "SETUP_SERVER_HOST \"${value}\" is a loopback host: each PC's Setup.exe would ask itself for the "
      "archives. ${fix} ${_setup_test_build_hint}")
  endif()
endfunction()

# setup_private_host(VAR VALUE): VAR true when VALUE is an address of a
# private range (a shop chain's own network), which a release may use.
function(setup_private_host var value)
  string(REGEX REPLACE ":[0-9]+$" "" host "${value}")
  set(private OFF)
  if(host MATCHES "^10\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR host MATCHES "^192\\.168\\.[0-9]+\\.[0-9]+$")
    set(private ON)
  elseif(host MATCHES "^172\\.([0-9]+)\\.[0-9]+\\.[0-9]+$" AND CMAKE_MATCH_1 GREATER 15
         AND CMAKE_MATCH_1 LESS 32)
    set(private ON)
  endif()
  set(${var} ${private} PARENT_SCOPE)
endfunction()

# setup_check_release_password(VALUE FROM): refuses, for a release, the
# passwords this project's own files show: the test builds' (scripts/build),
# the README's example and the stand-in older build trees kept. Each is
# known to anyone who reads the sources. The refusal never shows it.
function(setup_check_release_password value from)
  foreach(known "Proef12 " "abcdefg " "Wijzig1 ")
    if(value STREQUAL known)
      message(FATAL_ERROR
        "The archive password from ${from} is a placeholder from this project's own files (a test "
        "build's or an example), known to anyone who reads them. Choose the archives' own password "
        "and give it in a file (-DSETUP_ARCHIVE_PASSWORD_FILE=FILE) or in the environment variable "
        "SETUP_ARCHIVE_PASSWORD. ${_setup_test_build_hint}")
    endif()
  endforeach()
endfunction()

# setup_check_server_scheme(VALUE): http or https.
function(setup_check_server_scheme value)
  if(NOT value STREQUAL "http" AND NOT value STREQUAL "https")
    message(FATAL_ERROR "SETUP_SERVER_SCHEME \"${value}\" must be http or https")
  endif()
endfunction()

# setup_check_server_ca_file(FILE): empty, or a file that holds a
# certificate in PEM (the one root then trusted for the server).
function(setup_check_server_ca_file file)
  if(NOT file)
    return()
  endif()
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "SETUP_SERVER_CA_FILE: no file ${file}")
  endif()
  file(READ "${file}" pem)
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR
      "SETUP_SERVER_CA_FILE ${file} holds no certificate in PEM (-----BEGIN CERTIFICATE-----)")
  endif()
endfunction()
