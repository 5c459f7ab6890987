# The check of the publisher's signature between download and extraction.
add_library(transfer_signature STATIC ${CMAKE_CURRENT_LIST_DIR}/archive_check.cpp)
target_link_libraries(transfer_signature PUBLIC signature i18n platform_base zipformat PRIVATE engine_core)
if(WIN32)
  # The key Setup.exe carries: the public key of SETUP_PUBLISHER_KEY_FILE,
  # or none.
  publisher_key_source(key_source publisher_key "${SETUP_PUBLISHER_KEY_FILE}")
  target_sources(transfer_signature PRIVATE ${key_source})
endif()
