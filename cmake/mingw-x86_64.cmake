# Cross toolchain: 64-bit Windows, the same sources for the tests on machines
# that cannot run 32-bit programs (and so not 32-bit Wine).
set(SETUP_MINGW_PREFIX x86_64-w64-mingw32)
set(SETUP_MINGW_PROCESSOR x86_64)
set(SETUP_WINE_RUN wine64-run)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
