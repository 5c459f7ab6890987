if(WIN32)
  add_library(transfer_download_progress STATIC ${CMAKE_CURRENT_LIST_DIR}/download_progress.cpp)
  target_link_libraries(transfer_download_progress PUBLIC platform_http PRIVATE comctl32)
endif()
