# Archive download as the installation steps use it.
add_library(transfer_download STATIC ${CMAKE_CURRENT_LIST_DIR}/download.cpp)
target_link_libraries(transfer_download PUBLIC platform_http i18n platform_base)
