# Archive extraction as the wizard uses it (Windows only: it drives the ZIP
# component, which loads the engine library).
if(WIN32)
  add_library(transfer_extract STATIC
    ${CMAKE_CURRENT_LIST_DIR}/extract.cpp
    ${CMAKE_CURRENT_LIST_DIR}/engine_payload.cpp)
  target_link_libraries(transfer_extract PUBLIC zip_extractor PRIVATE i18n platform_base comctl32)
endif()
