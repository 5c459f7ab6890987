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

# add_child_folders(): every folder below the current one that holds a
# CMakeLists.txt, so a component's tests or benchmark need no registration.
function(add_child_folders)
  file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
