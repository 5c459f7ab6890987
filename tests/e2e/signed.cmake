# A Setup.exe with a publisher key built in, and the archives for it. The
# key pair is made here by setuptool keygen (signing/, never committed); the
# program is e2e/signed/Setup.exe (scenarios: `setup-fixture signed`; the
# demo runs it too), while Setup.exe itself stays without a key.
#   signed/                  main.zip, upgrade.zip, data.zip, each signed
#   signed-upgrade-changed/  upgrade.zip swapped for other content that
#                            carries the real upgrade.zip's signature
#   signed-main-as-upgrade/  the signed main.zip served as upgrade.zip too
#   signed-data-unsigned/    data.zip as packed, without a signature
#   release-1.0.0.1/, release-1.0.0.2/  the three signed as releases
#   release-mixed/           main.zip and data.zip of 1.0.0.2, upgrade.zip
#                            of 1.0.0.1
set(signing ${CMAKE_BINARY_DIR}/signing)
add_custom_command(OUTPUT ${signing}/publisher.pem ${signing}/publisher.pub.pem
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${signing}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${signing}
  COMMAND ${SETUPTOOL} keygen ${signing}/publisher.pem ${signing}/publisher.pub.pem
  COMMENT "Making the test publisher key pair"
  VERBATIM)

publisher_key_source(signed_key_source publisher_key_e2e ${signing}/publisher.pub.pem)
add_executable(Setup-signed WIN32 ${CMAKE_SOURCE_DIR}/app/main.cpp ${signed_key_source})
target_link_options(Setup-signed PRIVATE -municode)
# Its own resources: inspect must name the key this program carries. The
# build does not sign this copy.
setup_program_resources(setup_signed_resources ${signing}/publisher.pub.pem off)
target_link_libraries(Setup-signed PRIVATE setup_app setup_signed_resources)
if(TARGET engine_payload_res)
  target_link_libraries(Setup-signed PRIVATE engine_payload_res)
endif()
set_target_properties(Setup-signed PROPERTIES OUTPUT_NAME Setup
                      RUNTIME_OUTPUT_DIRECTORY ${E2E_FIXTURES}/signed)

set(sign ${SETUPTOOL} sign --key ${signing}/publisher.pem)
set(changed ${CMAKE_CURRENT_BINARY_DIR}/changed-upgrade)
set(signed_sets signed signed-upgrade-changed signed-data-unsigned signed-main-as-upgrade)
list(TRANSFORM signed_sets PREPEND ${E2E_ARCHIVES}/ OUTPUT_VARIABLE signed_dirs)
add_custom_command(
  OUTPUT ${E2E_ARCHIVES}/signed/main.zip ${E2E_ARCHIVES}/signed-upgrade-changed/upgrade.zip
         ${E2E_ARCHIVES}/signed-data-unsigned/data.zip
         ${E2E_ARCHIVES}/signed-main-as-upgrade/upgrade.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${signed_dirs} ${changed}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${signed_dirs}
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/upgrade.zip
          ${E2E_ARCHIVES}/good/data.zip ${E2E_ARCHIVES}/signed
  COMMAND ${sign} ${E2E_ARCHIVES}/signed/main.zip
  COMMAND ${sign} ${E2E_ARCHIVES}/signed/upgrade.zip
  COMMAND ${sign} ${E2E_ARCHIVES}/signed/data.zip
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/signed/main.zip ${E2E_ARCHIVES}/signed/data.zip
          ${E2E_ARCHIVES}/signed-upgrade-changed
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_LIST_DIR}/payload/upgrade ${changed}
  COMMAND ${CMAKE_COMMAND} -E touch ${changed}/VREEMD.TXT
  COMMAND ${SETUPTOOL} pack --password-file "${SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS}" ${changed}.zip ${changed}
  COMMAND python3 ${E2E_ZIPCRAFT} graft-signature ${E2E_ARCHIVES}/signed/upgrade.zip
          ${changed}.zip ${E2E_ARCHIVES}/signed-upgrade-changed/upgrade.zip
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/signed/main.zip
          ${E2E_ARCHIVES}/signed/upgrade.zip ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/signed-data-unsigned
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/signed/main.zip ${E2E_ARCHIVES}/signed/data.zip
          ${E2E_ARCHIVES}/signed-main-as-upgrade
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/signed/main.zip
          ${E2E_ARCHIVES}/signed-main-as-upgrade/upgrade.zip
  DEPENDS ${E2E_ARCHIVES}/good/main.zip ${signing}/publisher.pem ${E2E_ZIPCRAFT}
  COMMENT "Signing the sample archives with the test publisher key"
  VERBATIM)
add_custom_target(e2e_signed_archives ALL DEPENDS ${E2E_ARCHIVES}/signed/main.zip)

set(release_sets release-1.0.0.1 release-1.0.0.2 release-mixed)
list(TRANSFORM release_sets PREPEND ${E2E_ARCHIVES}/ OUTPUT_VARIABLE release_dirs)
set(release_commands)
foreach(version 1.0.0.1 1.0.0.2)
  foreach(name main upgrade data)
    list(APPEND release_commands
      COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/${name}.zip
              ${E2E_ARCHIVES}/release-${version}/${name}.zip
      COMMAND ${sign} --version ${version} ${E2E_ARCHIVES}/release-${version}/${name}.zip)
  endforeach()
endforeach()
add_custom_command(
  OUTPUT ${E2E_ARCHIVES}/release-mixed/upgrade.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${release_dirs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${release_dirs}
  ${release_commands}
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/release-1.0.0.2/main.zip
          ${E2E_ARCHIVES}/release-1.0.0.2/data.zip ${E2E_ARCHIVES}/release-mixed
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/release-1.0.0.1/upgrade.zip
          ${E2E_ARCHIVES}/release-mixed
  DEPENDS ${E2E_ARCHIVES}/good/main.zip ${signing}/publisher.pem
  COMMENT "Signing the sample archives as releases 1.0.0.1 and 1.0.0.2"
  VERBATIM)
add_custom_target(e2e_release_archives ALL DEPENDS ${E2E_ARCHIVES}/release-mixed/upgrade.zip)
