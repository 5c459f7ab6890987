# cmake -P settings_checks.cmake: every row of the table below through the
# configure-time checks, each in a child run, since a refusal ends a run.
# A row: kind (password, host, scheme, version, publisher, or the release guards release-host
# and release-password) | the value as hex bytes (so blanks at
# either end survive) | "ok" or a regex the refusal must match.
cmake_minimum_required(VERSION 3.20)

# 101 bytes: one past the longest publisher.
string(REPEAT "41" 101 _setup_101_bytes)
set(rows
  "password|4162636465666720|ok"                          # "Abcdefg "
  "password|3b2724257e2b3d20|ok"                          # ";'$%~+= "
  "password|41626364656667|seven characters and no blank at the end: CMake drops"
  "password|4162636465666768|eight characters, the last a blank"
  "password|41626364656620|eight characters, the last a blank"
  "password|416263646566672020|eight characters, the last a blank"
  "password||eight characters, the last a blank"
  "host|66696c65732e6578616d706c652e6e6c|ok"              # files.example.nl
  "host|3132372e302e302e313a3138303830|ok"                # 127.0.0.1:18080
  "host|6d6f6c76656e61723a3635353335|ok"                  # molvenar:65535
  "host|612d622e63|ok"                                    # a-b.c
  "host|6d6f6c76656e61723a30|port is out of range"        # molvenar:0
  "host|6d6f6c76656e61723a3635353336|port is out of range" # molvenar:65536
  "host|6d6f6c76656e61723a|not a host name"               # molvenar:
  "host|3235362e312e312e31|not a host name"               # 256.1.1.1
  "host|312e322e33|not a host name"                       # 1.2.3
  "host|687474703a2f2f612e6e6c|not a host name"           # http://a.nl
  "host|612e6e6c2f6d6f6c76656e6172|not a host name"       # a.nl/molvenar
  "host|2d612e6e6c|not a host name"                       # -a.nl
  "host|612e2e6e6c|not a host name"                       # a..nl
  "host|6120622e6e6c|not a host name"                     # "a b.nl"
  "host||not a host name"
  "scheme|68747470|ok"                                       # http
  "scheme|6874747073|ok"                                     # https
  "scheme|48545450|must be http or https"                    # HTTP
  "scheme|667470|must be http or https"                      # ftp
  "scheme||must be http or https"
  "version|312e302e302e30|ok"                                # 1.0.0.0
  "version|322e31302e36353533352e30|ok"                      # 2.10.65535.0
  "version|312e322e33|not four numbers from 0 to 65535"      # 1.2.3
  "version|312e322e332e3635353336|not four numbers from 0 to 65535" # 1.2.3.65536
  "version|312e322e332e342e35|not four numbers from 0 to 65535" # 1.2.3.4.5
  "version|76312e322e332e34|not four numbers from 0 to 65535" # v1.2.3.4
  "publisher|4d6f6c76656e6172|ok"                            # Molvenar
  "publisher|57696e6b656c736f667420422e562e|ok"              # Winkelsoft B.V.
  "publisher|4bc3a47365202620c39673|ok"                      # Käse & Öl (UTF-8)
  "publisher||must be 1 to 100 bytes"
  "publisher|2057696e6b656c|must be 1 to 100 bytes"          # " Winkel"
  "publisher|57696e6b656c20|must be 1 to 100 bytes"          # "Winkel "
  "publisher|57696e0a6b656c|must be 1 to 100 bytes"          # a line break inside
  "publisher|${_setup_101_bytes}|must be 1 to 100 bytes"
  "release-host|66696c65732e6578616d706c652e6e6c|ok"         # files.example.nl
  "release-host|3139322e3136382e31302e323a38303830|ok"       # 192.168.10.2:8080
  "release-host|6d6f6c76656e61722e6578616d706c65|the default molvenar.example.*-DSETUP_SERVER_HOST=HOST.*-DSETUP_TEST_BUILD=ON" # molvenar.example
  "release-host|4d6f6c76656e61722e4578616d706c653a3830|the default molvenar.example" # Molvenar.Example:80
  "release-host|3132372e302e302e313a3138303830|is a loopback host.*-DSETUP_SERVER_HOST=HOST.*-DSETUP_TEST_BUILD=ON" # 127.0.0.1:18080
  "release-host|3132372e312e322e33|is a loopback host"       # 127.1.2.3
  "release-host|6c6f63616c686f7374|is a loopback host"       # localhost
  "release-host|4c4f43414c484f53543a38303830|is a loopback host" # LOCALHOST:8080
  "release-host|66696c65732e6c6f63616c686f7374|is a loopback host" # files.localhost
  "release-host|3a3a31|is a loopback host"                   # ::1
  "release-host|5b3a3a315d3a38303830|is a loopback host"     # [::1]:8080
  "release-password|5871372370773220|ok"                     # Xq7#pw2 
  "release-password|50726f6566313220|placeholder from this project's own files.*SETUP_ARCHIVE_PASSWORD_FILE=FILE" # Proef12 
  "release-password|6162636465666720|placeholder from this project's own files" # abcdefg 
  "release-password|57696a7a69673120|placeholder from this project's own files" # Wijzig1
  )

if(DEFINED ROW)
  # The child: decode one row's value and run its check.
  list(GET rows ${ROW} row)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 kind)
  list(GET row 1 hex)
  set(value "")
  string(LENGTH "${hex}" n)
  set(i 0)
  while(i LESS n)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR code "0x${byte}")
    string(ASCII ${code} char)
    string(APPEND value "${char}")
    math(EXPR i "${i} + 2")
  endwhile()
  include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/settings_check.cmake)
  if(kind STREQUAL "password")
    setup_check_password("${value}" "the test")
  elseif(kind STREQUAL "version")
    setup_check_version("${value}")
  elseif(kind STREQUAL "scheme")
    setup_check_server_scheme("${value}")
  elseif(kind STREQUAL "publisher")
    setup_check_publisher("${value}")
  elseif(kind STREQUAL "release-host")
    setup_check_release_host("${value}")
  elseif(kind STREQUAL "release-password")
    setup_check_release_password("${value}" "the test")
  else()
    setup_check_server_host("${value}")
  endif()
  return()
endif()

list(LENGTH rows count)
math(EXPR last "${count} - 1")
set(failures 0)
foreach(r RANGE ${last})
  list(GET rows ${r} row)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 2 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROW=${r} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
  if(expected STREQUAL "ok" AND NOT status EQUAL 0)
    message(SEND_ERROR "row ${r} (${row}) was refused: ${out}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT expected STREQUAL "ok" AND (status EQUAL 0 OR NOT out MATCHES "${expected}"))
    message(SEND_ERROR "row ${r} (${row}) was not refused with \"${expected}\": ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
message(STATUS "${count} rows, ${failures} failed")
