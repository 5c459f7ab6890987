# Archive download as the installation steps use it: one fetch per try, and
# the rules for trying again and going on where a try stopped.
add_library(transfer_download STATIC
  ${CMAKE_CURRENT_LIST_DIR}/download.cpp
  ${CMAKE_CURRENT_LIST_DIR}/download_tries.cpp)
target_link_libraries(transfer_download PUBLIC platform_http i18n platform_base)
