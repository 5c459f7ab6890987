# Cross toolchain: 32-bit Windows, the product's own build.
set(SETUP_MINGW_PREFIX i686-w64-mingw32)
set(SETUP_MINGW_PROCESSOR i686)
set(SETUP_WINE_RUN wine-run)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
