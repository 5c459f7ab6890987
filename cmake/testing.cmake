# GoogleTest for both targets, and helpers to register tests.
enable_testing()

if(WIN32)
  # Built from the Debian sources for the cross target.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_library(setup_gtest_main INTERFACE)
  target_link_libraries(setup_gtest_main INTERFACE gtest_main gmock)
else()
  find_package(GTest REQUIRED)
  find_package(Threads REQUIRED)
  add_library(setup_gtest_main INTERFACE)
  target_link_libraries(setup_gtest_main INTERFACE GTest::gtest_main GTest::gmock Threads::Threads)
endif()

# setup_add_gtest(NAME SOURCES... LIBS ...): one GoogleTest executable, one CTest
# entry. Windows tests run through the emulator (Wine) that the toolchain names.
function(setup_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} setup_gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       LABELS "${T_LABELS}")
endfunction()

# add_folders(DIR...): the named folders below the current one, each with a
# CMakeLists.txt; a folder named but missing stops the configure.
function(add_folders)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
      message(FATAL_ERROR "${here}/${dir}/CMakeLists.txt is missing")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# setup_add_fuzzer(TEST EXE SOURCES... [LIBS ...] SEEDS DIR SEED_TARGET T MAX_LEN N):
# a libFuzzer executable over sources compiled with its instrumentation, and a
# 20 s run of it as a CTest. New inputs go to `found/EXE` beside the
# seeds, which stay as the build made them.
function(setup_add_fuzzer test exe)
  cmake_parse_arguments(F "" "SEEDS;SEED_TARGET;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  set(found ${CMAKE_CURRENT_BINARY_DIR}/found/${exe})
  file(MAKE_DIRECTORY ${found})
  add_executable(${exe} ${F_SOURCES})
  target_link_libraries(${exe} PRIVATE ${F_LIBS})
  target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${exe} PRIVATE -fsanitize=fuzzer,address,undefined)
  add_dependencies(${exe} ${F_SEED_TARGET})
  add_test(NAME ${test}
           COMMAND ${exe} -max_total_time=20 -max_len=${F_MAX_LEN} ${found} ${F_SEEDS})
  set_tests_properties(${test} PROPERTIES TIMEOUT 120 LABELS fuzz)
endfunction()
