# cmake -P settings_checks.cmake: every row of the table below through the
# configure-time checks, each in a child run, since a refusal ends a run.
# A row: kind (password or host) | the value as hex bytes (so blanks at
# either end survive) | "ok" or a regex the refusal must match.
cmake_minimum_required(VERSION 3.20)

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
  "host||not a host name")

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
