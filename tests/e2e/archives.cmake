# The archives the loopback file server offers the whole-road scenarios,
# made with the publisher's own `setuptool pack` (from the native tree,
# passed in as SETUPTOOL) under the archive password of this build.
#   good/     main.zip, upgrade.zip, data.zip
#   damaged/  main.zip with one bit of its compressed data flipped
#   big/      main.zip and data.zip each with a large file, so unpacking
#             takes a while
#   empty-upgrade/  good main.zip and data.zip, an upgrade.zip without
#             entries (what a publisher serves when there is no upgrade)
#   bomb/     data.zip whose entries share their data (a zip bomb)
#   damaged-data/  good main.zip and upgrade.zip, data.zip with its largest
#             entry damaged
#   damaged-upgrade/  good main.zip and data.zip, an upgrade.zip whose last
#             entry (bin/zz-laatste.dat, its largest) is damaged
# and, beside them, standin/Molvenar.EXE: the order program's stand-in that
# main.zip carries, for scenarios that start it without installing it.
add_executable(molvenar-standin WIN32 ${CMAKE_CURRENT_LIST_DIR}/standin/molvenar.cpp)
target_link_options(molvenar-standin PRIVATE -municode)

set(payload ${CMAKE_CURRENT_LIST_DIR}/payload)
set(staging ${CMAKE_CURRENT_BINARY_DIR}/payload)
set(pack ${SETUPTOOL} pack --password-file "${SETUP_ARCHIVE_PASSWORD_FILE_FOR_TOOLS}")
file(GLOB_RECURSE payload_files CONFIGURE_DEPENDS ${payload}/*)

# The damaged upgrade's last entry: text that Deflate codes with a dynamic
# block, which flip-byte damages the same way on every pack.
set(last_text "")
foreach(n RANGE 1 400)
  string(APPEND last_text "regel ${n}: prijslijst van het bestelprogramma, artikel ${n}\r\n")
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zz-laatste.dat "${last_text}")

add_custom_command(
  OUTPUT ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/upgrade.zip
         ${E2E_ARCHIVES}/good/data.zip ${E2E_ARCHIVES}/damaged/main.zip
         ${E2E_ARCHIVES}/big/main.zip ${E2E_ARCHIVES}/big/data.zip
         ${E2E_ARCHIVES}/empty-upgrade/upgrade.zip
         ${E2E_ARCHIVES}/bomb/data.zip ${E2E_ARCHIVES}/standin/Molvenar.EXE
         ${E2E_ARCHIVES}/damaged-upgrade/upgrade.zip ${E2E_ARCHIVES}/damaged-data/data.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging} ${E2E_ARCHIVES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${E2E_ARCHIVES}/good ${E2E_ARCHIVES}/damaged ${E2E_ARCHIVES}/big
          ${E2E_ARCHIVES}/bomb
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${payload} ${staging}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:molvenar-standin> ${staging}/main/Molvenar.EXE
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:molvenar-standin>
          ${E2E_ARCHIVES}/standin/Molvenar.EXE
  COMMAND ${pack} ${E2E_ARCHIVES}/good/main.zip ${staging}/main
  COMMAND ${pack} ${E2E_ARCHIVES}/good/upgrade.zip ${staging}/upgrade
  COMMAND ${pack} ${E2E_ARCHIVES}/good/data.zip ${staging}/data
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}/empty ${E2E_ARCHIVES}/empty-upgrade
  COMMAND ${pack} ${E2E_ARCHIVES}/empty-upgrade/upgrade.zip ${staging}/empty
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/empty-upgrade
  COMMAND python3 ${E2E_ZIPCRAFT} flip-byte ${E2E_ARCHIVES}/good/main.zip
          ${E2E_ARCHIVES}/damaged/main.zip
  COMMAND python3 ${E2E_ZIPCRAFT} random-file ${staging}/main/bin/groot.bin 33554432
  COMMAND ${pack} ${E2E_ARCHIVES}/big/main.zip ${staging}/main
  COMMAND ${CMAKE_COMMAND} -E copy ${staging}/main/bin/groot.bin ${staging}/data/FOTO/groot.bin
  COMMAND ${pack} ${E2E_ARCHIVES}/big/data.zip ${staging}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/upgrade.zip ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/damaged
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/upgrade.zip ${E2E_ARCHIVES}/big
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/upgrade.zip
          ${E2E_ARCHIVES}/bomb
  COMMAND python3 ${E2E_ZIPCRAFT} zip-bomb ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/bomb/data.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${E2E_ARCHIVES}/damaged-upgrade
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${payload}/upgrade ${staging}/upgrade-last
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/zz-laatste.dat
          ${staging}/upgrade-last/bin/zz-laatste.dat
  COMMAND ${pack} ${staging}/damaged-upgrade.zip ${staging}/upgrade-last
  COMMAND python3 ${E2E_ZIPCRAFT} flip-byte ${staging}/damaged-upgrade.zip
          ${E2E_ARCHIVES}/damaged-upgrade/upgrade.zip
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/damaged-upgrade
  COMMAND ${CMAKE_COMMAND} -E make_directory ${E2E_ARCHIVES}/damaged-data
  COMMAND python3 ${E2E_ZIPCRAFT} flip-byte ${E2E_ARCHIVES}/good/data.zip
          ${E2E_ARCHIVES}/damaged-data/data.zip
  COMMAND ${CMAKE_COMMAND} -E copy ${E2E_ARCHIVES}/good/main.zip ${E2E_ARCHIVES}/good/upgrade.zip
          ${E2E_ARCHIVES}/damaged-data
  DEPENDS ${payload_files} molvenar-standin ${SETUPTOOL} ${E2E_ZIPCRAFT}
  COMMENT "Packing the sample archives"
  VERBATIM)
add_custom_target(e2e_archives ALL DEPENDS ${E2E_ARCHIVES}/good/main.zip)
