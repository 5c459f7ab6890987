# cmake -DSOURCE_DIR=DIR -P password_source.cmake: where the archive password
# comes from, over a first configure and the configure Ninja runs by itself
# when a CMakeLists.txt has changed. Each row configures a small project that
# includes the real cmake/settings.cmake, in a fresh folder.
# A row: the system (windows or native) | the steps, separated by ">" | "ok"
# with the password the generated header must hold (as hex, empty for none),
# or a regex the last step's refusal must match.
# Steps:
#   file     first configure with -DSETUP_ARCHIVE_PASSWORD_FILE
#   env      first configure with SETUP_ARCHIVE_PASSWORD in the environment
#   none     first configure with neither
#   rebuild  touch CMakeLists.txt and build without the variable in the environment
#   rebuild-env   the same with it
#   no-file  configure again with -DSETUP_ARCHIVE_PASSWORD_FILE= (emptied)
cmake_minimum_required(VERSION 3.20)

set(ways "SETUP_ARCHIVE_PASSWORD_FILE=FILE.*environment variable SETUP_ARCHIVE_PASSWORD")
set(rows
  "windows|file|ok 6162636465666720"                       # "abcdefg "
  "windows|file>rebuild|ok 6162636465666720"
  "windows|env|ok 6162636465666720"
  "windows|env>rebuild-env|ok 6162636465666720"
  "windows|env>rebuild|from the environment variable SETUP_ARCHIVE_PASSWORD.*${ways}"
  "windows|file>no-file|from SETUP_ARCHIVE_PASSWORD_FILE, which is now empty.*${ways}"
  "windows|none|No archive password given.*${ways}"
  "native|none|ok "
  "native|none>rebuild|ok "
  "native|env>rebuild|from the environment variable SETUP_ARCHIVE_PASSWORD.*${ways}")

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=DIR -P password_source.cmake")
endif()
find_program(NINJA ninja REQUIRED)
string(RANDOM LENGTH 8 tag)
set(work "${CMAKE_CURRENT_BINARY_DIR}/password-source-${tag}")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/password.txt" "abcdefg \n")
set(without_env ${CMAKE_COMMAND} -E env --unset=SETUP_ARCHIVE_PASSWORD)
set(with_env ${CMAKE_COMMAND} -E env "SETUP_ARCHIVE_PASSWORD=abcdefg ")

set(failures 0)
set(r 0)
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 system)
  list(GET fields 1 steps)
  list(GET fields 2 expected)
  set(src "${work}/${r}/src")
  set(bin "${work}/${r}/build")
  file(MAKE_DIRECTORY "${src}")
  file(WRITE "${src}/CMakeLists.txt"
    "cmake_minimum_required(VERSION 3.20)\nproject(password_source NONE)\n"
    "include(\"${SOURCE_DIR}/cmake/settings.cmake\")\n")
  set(first -S "${src}" -B "${bin}" -G Ninja -DCMAKE_MAKE_PROGRAM=${NINJA} -DSETUP_TEST_BUILD=ON)
  if(system STREQUAL "windows")
    list(APPEND first -DCMAKE_SYSTEM_NAME=Windows)
  endif()
  string(REPLACE ">" ";" steps "${steps}")
  foreach(step IN LISTS steps)
    if(step STREQUAL "file")
      set(command ${without_env} ${CMAKE_COMMAND} ${first} "-DSETUP_ARCHIVE_PASSWORD_FILE=${work}/password.txt")
    elseif(step STREQUAL "env")
      set(command ${with_env} ${CMAKE_COMMAND} ${first})
    elseif(step STREQUAL "none")
      set(command ${without_env} ${CMAKE_COMMAND} ${first})
    elseif(step STREQUAL "no-file")
      set(command ${without_env} ${CMAKE_COMMAND} -DSETUP_ARCHIVE_PASSWORD_FILE= "${bin}")
    elseif(step MATCHES "^rebuild")
      # Newer than the build files: Ninja configures again before it builds.
      execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
      file(TOUCH "${src}/CMakeLists.txt")
      set(command ${without_env} ${CMAKE_COMMAND} --build "${bin}")
      if(step STREQUAL "rebuild-env")
        set(command ${with_env} ${CMAKE_COMMAND} --build "${bin}")
      endif()
    endif()
    execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT status EQUAL 0)
      break()
    endif()
  endforeach()
  string(REGEX REPLACE "[ \t\r\n]+" " " out "${out}")
  if(expected MATCHES "^ok (.*)$")
    set(hex "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "(..)" "\\\\x\\1" literal "${hex}")
    set(header "${bin}/generated/setup_settings.h")
    set(text "")
    if(EXISTS "${header}")
      file(READ "${header}" text)
    endif()
    string(FIND "${text}" "kArchivePassword[] = \"${literal}\";" at)
    if(NOT status EQUAL 0)
      message(SEND_ERROR "row ${r} (${row}) was refused: ${out}")
      math(EXPR failures "${failures} + 1")
    elseif(at EQUAL -1)
      message(SEND_ERROR "row ${r} (${row}): ${header} does not hold the password \"${literal}\"")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(status EQUAL 0 OR NOT out MATCHES "${expected}")
    message(SEND_ERROR "row ${r} (${row}) was not refused with \"${expected}\": ${out}")
    math(EXPR failures "${failures} + 1")
  endif()
  math(EXPR r "${r} + 1")
endforeach()
if(failures EQUAL 0)
  file(REMOVE_RECURSE "${work}")
endif()
list(LENGTH rows count)
message(STATUS "${count} rows, ${failures} failed")
