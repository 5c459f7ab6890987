# cmake -DSOURCE_DIR=DIR -P release_guard.cmake: the guards of a release
# configure and the summary every configure prints. Each row configures, in
# a fresh folder, a small project that includes the real settings, signing
# and summary files as the top CMakeLists.txt does.
# A row: the settings, separated by "," | "ok" or "refused" | a regex the
# output must match (the summary, or the refusal's message). A configure
# that is not refused also makes the text of the SETUP_INFO resource that
# `setuptool inspect` shows from the built program, with the real rule; the
# output then ends with "SETUP_INFO:" and that text.
# Settings:
#   native        a native tree (the default is a Windows one)
#   host=VALUE    -DSETUP_SERVER_HOST=VALUE
#   file          the password in -DSETUP_ARCHIVE_PASSWORD_FILE
#   env           the password in SETUP_ARCHIVE_PASSWORD
#   placeholder   the password file holds the test builds' password
#   test          -DSETUP_TEST_BUILD=ON
#   key           -DSETUP_PUBLISHER_KEY_FILE (a fresh key; KEYID in the regex is its id)
#   scheme=V      -DSETUP_SERVER_SCHEME=V
#   ca            -DSETUP_SERVER_CA_FILE (a fresh root certificate)
#   ca-not-pem    -DSETUP_SERVER_CA_FILE naming a file that holds none
#   version=V     -DSETUP_VERSION=V
#   publisher=P   -DSETUP_PUBLISHER=P
#   sign          a certificate and key as files
#   command       -DSETUP_SIGN_COMMAND with a time-stamp server
#   command-no-ts the same, but the command does not take the server
# No output may hold the password.
cmake_minimum_required(VERSION 3.20)

set(summary "download URL: +http://files\\.example\\.nl/molvenar/ .*password: +from the file SETUP_ARCHIVE_PASSWORD_FILE")
set(rows
  "host=files.example.nl,file|ok|Molvenar Setup 1\\.0\\.0\\.0, release .*${summary}.*publisher key: +none .*code signing: +off .*version: +1\\.0\\.0\\.0 .*publisher: +Molvenar"
  "file|refused|SETUP_SERVER_HOST is the default molvenar\\.example.*-DSETUP_SERVER_HOST=HOST"
  "host=127.0.0.1:18080,file|refused|\"127\\.0\\.0\\.1:18080\" is a loopback host.*-DSETUP_TEST_BUILD=ON"
  "host=localhost,env|refused|\"localhost\" is a loopback host"
  "host=files.example.nl|refused|No archive password given.*SETUP_ARCHIVE_PASSWORD_FILE=FILE"
  "host=files.example.nl,placeholder|refused|password from the file SETUP_ARCHIVE_PASSWORD_FILE is a placeholder"
  "host=files.example.nl,file,version=1.2.3|refused|SETUP_VERSION \"1\\.2\\.3\" is not four numbers"
  "host=127.0.0.1:18080,placeholder,test|ok|test build \\(SETUP_TEST_BUILD\\), not for release .*download URL: +http://127\\.0\\.0\\.1:18080/molvenar/"
  "host=192.168.1.20:8080,env|ok|download URL: +http://192\\.168\\.1\\.20:8080/molvenar/ \\(a private-range address.*password: +from the environment variable SETUP_ARCHIVE_PASSWORD"
  "host=files.example.nl,file,key,version=2.1.0.7|ok|Molvenar Setup 2\\.1\\.0\\.7, release .*publisher key: +KEYID .*version: +2\\.1\\.0\\.7"
  "host=files.example.nl,file,publisher=Winkelsoft B.V.|ok|publisher: +Winkelsoft B\\.V\\."
  "host=files.example.nl,file,publisher= Winkelsoft|refused|SETUP_PUBLISHER \" Winkelsoft\" must be 1 to 100 bytes"
  "host=files.example.nl,file,sign|ok|code signing: +on, with the certificate .*no time-stamp server"
  "host=files.example.nl,file,command|ok|code signing: +on, with the command SETUP_SIGN_COMMAND, time stamps from http://ts\\.example\\.nl"
  "host=files.example.nl,file,command-no-ts|refused|SETUP_SIGN_COMMAND does not pass it on: put @TIMESTAMP_URL@"
  "native|ok|native tree.*download URL: +http://molvenar\\.example/molvenar/ .*password: +none"
  "host=files.example.nl,file,scheme=https|ok|download URL: +https://files\\.example\\.nl/molvenar/ .*server scheme: +https .*server trust: +the system's trusted roots .*password: +from the file.*SETUP_INFO: url: https://files\\.example\\.nl/molvenar/ trust: the system's trusted roots "
  "host=files.example.nl:8443,file,scheme=https,ca|ok|download URL: +https://files\\.example\\.nl:8443/molvenar/ .*server trust: +only the root of .*/root\\.pem \\(SHA-256 [0-9a-f]+\\).*SETUP_INFO: url: https://files\\.example\\.nl:8443/molvenar/ trust: only the root of .*/root\\.pem \\(SHA-256 [0-9a-f]+\\) key: none "
  "host=files.example.nl,file,scheme=ftp|refused|SETUP_SERVER_SCHEME \"ftp\" must be http or https"
  "host=files.example.nl,file,scheme=https,ca-not-pem|refused|SETUP_SERVER_CA_FILE .*holds no certificate in PEM")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -P release_guard.cmake")
endif()
find_program(NINJA ninja REQUIRED)
find_program(OPENSSL openssl REQUIRED)
string(RANDOM LENGTH 8 tag)
set(work "${CMAKE_CURRENT_BINARY_DIR}/release-guard-${tag}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(password "Zr8%kq3 ")
file(WRITE "${work}/password.txt" "${password}\n")
file(WRITE "${work}/placeholder.txt" "Proef12 \n")
file(WRITE "${work}/cert.pem" "stands in for a certificate\n")
file(WRITE "${work}/key.pem" "stands in for its key\n")
# A root certificate for SETUP_SERVER_CA_FILE.
execute_process(COMMAND ${OPENSSL} req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes
                        -days 2 -subj "/CN=guard root" -keyout "${work}/root.key" -out "${work}/root.pem"
                OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
# A publisher key, and its id worked out here from the key's point.
execute_process(COMMAND ${OPENSSL} ecparam -name prime256v1 -genkey -noout -out "${work}/publisher.pem"
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OPENSSL} ec -in "${work}/publisher.pem" -pubout -out "${work}/publisher.pub.pem"
                ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND bash -c "${OPENSSL} ec -pubin -in publisher.pub.pem -outform DER 2>/dev/null | tail -c 65 | sha256sum | cut -c1-16"
                WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE key_id OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

set(failures 0)
set(r 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 settings)
  list(GET fields 1 verdict)
  list(GET fields 2 expected)
  string(REPLACE "KEYID" "${key_id}" expected "${expected}")
  set(src "${work}/${r}/src")
  set(bin "${work}/${r}/build")
  file(MAKE_DIRECTORY "${src}")
  file(WRITE "${src}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.20)\nproject(release_guard NONE)\n"
    "include(\"${SOURCE_DIR}/cmake/settings.cmake\")\n"
    "include(\"${SOURCE_DIR}/cmake/signing.cmake\")\n"
    "include(\"${SOURCE_DIR}/cmake/summary.cmake\")\n"
    "include(\"${SOURCE_DIR}/cmake/publisher_key.cmake\")\n"
    "publisher_info_source(info_rc setup-info \"\${SETUP_PUBLISHER_KEY_FILE}\" off)\n"
    "add_custom_target(setup_info ALL DEPENDS \${CMAKE_BINARY_DIR}/setup-info.txt)\n")
  set(env --unset=SETUP_ARCHIVE_PASSWORD)
  set(args -S "${src}" -B "${bin}" -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA})
  if(NOT settings MATCHES "(^|,)native(,|$)")
    list(APPEND args -DCMAKE_SYSTEM_NAME=Windows)
  endif()
  string(REPLACE "," ";" settings "${settings}")
  foreach(setting IN LISTS settings)
    if(setting MATCHES "^host=(.*)$")
      list(APPEND args "-DSETUP_SERVER_HOST=${CMAKE_MATCH_1}")
    elseif(setting MATCHES "^scheme=(.*)$")
      list(APPEND args "-DSETUP_SERVER_SCHEME=${CMAKE_MATCH_1}")
    elseif(setting STREQUAL "ca")
      list(APPEND args "-DSETUP_SERVER_CA_FILE=${work}/root.pem")
    elseif(setting STREQUAL "ca-not-pem")
      list(APPEND args "-DSETUP_SERVER_CA_FILE=${work}/cert.pem")
    elseif(setting MATCHES "^version=(.*)$")
      list(APPEND args "-DSETUP_VERSION=${CMAKE_MATCH_1}")
    elseif(setting MATCHES "^publisher=(.*)$")
      list(APPEND args "-DSETUP_PUBLISHER=${CMAKE_MATCH_1}")
    elseif(setting STREQUAL "file")
      list(APPEND args "-DSETUP_ARCHIVE_PASSWORD_FILE=${work}/password.txt")
    elseif(setting STREQUAL "env")
      set(env "SETUP_ARCHIVE_PASSWORD=${password}")
    elseif(setting STREQUAL "placeholder")
      list(APPEND args "-DSETUP_ARCHIVE_PASSWORD_FILE=${work}/placeholder.txt")
    elseif(setting STREQUAL "test")
      list(APPEND args -DSETUP_TEST_BUILD=ON)
    elseif(setting STREQUAL "key")
      list(APPEND args "-DSETUP_PUBLISHER_KEY_FILE=${work}/publisher.pub.pem")
    elseif(setting STREQUAL "sign")
      list(APPEND args "-DSETUP_SIGN_CERT=${work}/cert.pem" "-DSETUP_SIGN_KEY=${work}/key.pem")
    elseif(setting STREQUAL "command-no-ts")
      list(APPEND args "-DSETUP_SIGN_COMMAND=token-sign @FILE@" "-DSETUP_SIGN_TIMESTAMP_URL=http://ts.example.nl")
    elseif(setting STREQUAL "command")
      list(APPEND args "-DSETUP_SIGN_COMMAND=token-sign --ts @TIMESTAMP_URL@ @FILE@"
                       "-DSETUP_SIGN_TIMESTAMP_URL=http://ts.example.nl"
                       "-DSETUP_SIGN_VERIFY_COMMAND=token-verify @FILE@")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${env} ${CMAKE_COMMAND} ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${bin}" --target setup_info
                    RESULT_VARIABLE info_status OUTPUT_VARIABLE info_out ERROR_VARIABLE info_out)
    if(info_status EQUAL 0)
      file(READ "${bin}/setup-info.txt" info)
      string(APPEND out "\nSETUP_INFO:\n${info}")
    else()
      string(APPEND out "\nSETUP_INFO not made: ${info_out}")
    endif()
  endif()
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out}")
  string(FIND "${out}" "Zr8%kq3" shown)
  if(NOT shown EQUAL -1)
    message(SEND_ERROR "row ${r} (${row}) printed the password: ${flat}")
    math(EXPR failures "${failures} + 1")
  elseif(verdict STREQUAL "ok" AND NOT status EQUAL 0)
    message(SEND_ERROR "row ${r} (${row}) was refused: ${flat}")
    math(EXPR failures "${failures} + 1")
  elseif(verdict STREQUAL "refused" AND status EQUAL 0)
    message(SEND_ERROR "row ${r} (${row}) was not refused: ${flat}")
    math(EXPR failures "${failures} + 1")
  elseif(NOT flat MATCHES "${expected}")
    message(SEND_ERROR "row ${r} (${row}) does not say \"${expected}\": ${flat}")
    math(EXPR failures "${failures} + 1")
  endif()
  math(EXPR r "${r} + 1")
endforeach()
if(failures EQUAL 0)
  file(REMOVE_RECURSE "${work}")
endif()
list(LENGTH rows count)
message(STATUS "${count} rows, ${failures} failed")
