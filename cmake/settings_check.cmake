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
