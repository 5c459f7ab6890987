# Setup.exe over https, under Wine, against nginx (and squid) on loopback:
# tests/e2e/https/run-https-tests. The build makes a test root (https-root/,
# never committed); two programs carry it as their only trusted root
# (SETUP_SERVER_CA_FILE), each with a server of its own:
#   e2e/https/Setup.exe  https://localhost:(E2E_PORT+10)/molvenar/
#   e2e/moved/Setup.exe  http://localhost:(E2E_PORT+11)/molvenar/, whose
#                        server moves to https
# and a third trusts the system's roots (e2e/system/Setup.exe, the server of
# e2e/https).
# The server certificates are made from the root at test time.
find_program(OPENSSL openssl)
if(NOT OPENSSL)
  message(STATUS "e2e: no openssl, the https tests are not registered")
  return()
endif()
set(https_root ${CMAKE_BINARY_DIR}/https-root)
add_custom_command(OUTPUT ${https_root}/root.pem ${https_root}/root.key
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${https_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${https_root}
  COMMAND ${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650
          -subj "/CN=Molvenar Setup test root"
          -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
          -keyout ${https_root}/root.key -out ${https_root}/root.pem
  COMMENT "Making the test root of the https tests"
  VERBATIM)

math(EXPR https_port "${E2E_PORT} + 10")
math(EXPR moved_port "${E2E_PORT} + 11")

# https_fixture(NAME SCHEME PORT CAFILE): e2e/NAME/Setup.exe for that server.
function(https_fixture name scheme port cafile)
  server_setting_source(src server_setting_${name} ${scheme} localhost:${port} "${cafile}")
  add_executable(Setup-${name} WIN32 ${CMAKE_SOURCE_DIR}/app/main.cpp ${src})
  target_link_options(Setup-${name} PRIVATE -municode)
  target_link_libraries(Setup-${name} PRIVATE setup_app setup_app_resources setup_settings)
  if(TARGET engine_payload_res)
    target_link_libraries(Setup-${name} PRIVATE engine_payload_res)
  endif()
  set_target_properties(Setup-${name} PROPERTIES OUTPUT_NAME Setup
                        RUNTIME_OUTPUT_DIRECTORY ${E2E_FIXTURES}/${name})
endfunction()
https_fixture(https https ${https_port} ${https_root}/root.pem)
https_fixture(moved http ${moved_port} ${https_root}/root.pem)
# The system's roots road: no root built in.
https_fixture(system https ${https_port} "")

add_test(NAME e2e.https
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/https/run-https-tests $<TARGET_FILE:Setup-https>
          $<TARGET_FILE:Setup-moved> $<TARGET_FILE:Setup-system> ${https_root}
          ${E2E_ARCHIVES}/good ${E2E_PORT})
set_tests_properties(e2e.https PROPERTIES TIMEOUT 900 LABELS e2e
                     RESOURCE_LOCK wine-virtual-desktop
                     ENVIRONMENT "SETUP_WINE_ARCH=${E2E_WINE_ARCH}")
