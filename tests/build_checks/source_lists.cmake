# How sources.cmake picks a list's files for a build: FOR with one build or
# several, ALL, and a FOR that names no build (which must stop the build
# with one line, not silently take or drop files).
#   cmake -DSOURCE_DIR=. -P source_lists.cmake
# Each case runs in a cmake of its own (a FATAL_ERROR ends the run); a
# third build, `phone`, stands for one that is not in the tree yet.
cmake_minimum_required(VERSION 3.25)
if(CASE_BUILD)
  set(CMAKE_SOURCE_DIR ${SOURCE_DIR})
  set(TOVIMO_BUILD ${CASE_BUILD})
  if(CASE_BUILD STREQUAL "phone")
    set(TOVIMO_BUILD native)
  endif()
  include(${SOURCE_DIR}/sources.cmake)
  tovimo_build(phone sources.cmake)
  set(TOVIMO_BUILD ${CASE_BUILD})
  string(REPLACE "," ";" args "${CASE_ARGS}")
  tovimo_sources(PICKED ${args})
  list(TRANSFORM PICKED REPLACE "^${SOURCE_DIR}/" "")
  list(JOIN PICKED "," picked)
  message("picked: ${picked} end")
  return()
endif()

# The files: any that are in the tree.
set(a README.md)
set(b CMakeLists.txt)
set(c sources.cmake)
# build | the list's words | what the build takes (or the error it stops with)
set(cases
  "native|${a},FOR,native,phone,${b},FOR,web,${c}|picked: ${a},${b} end"
  "phone|${a},FOR,native,phone,${b},FOR,web,${c}|picked: ${a},${b} end"
  "web|${a},FOR,native,phone,${b},FOR,web,${c}|picked: ${a},${c} end"
  "native|FOR,web,${a},ALL,${b}|picked: ${b} end"
  "web|FOR,web,${a},${b},FOR,phone,${c}|picked: ${a},${b} end"
  "native|${a},FOR,desk,${b}|FOR names no build before desk"
  "native|${a},FOR,native|ends in a FOR with no files"
  "native|nowhere.cpp|names nowhere.cpp, which is not in the tree")
set(failed 0)
foreach(row ${cases})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 build)
  list(GET row 1 words)
  list(GET row 2 want)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DCASE_BUILD=${build}
                          -DCASE_ARGS=${words} -P ${CMAKE_CURRENT_LIST_FILE}
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX REPLACE "\n *" " " out "${out}")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message("source_lists: ${build} of ${words}: wanted \"${want}\", got: ${out}")
    set(failed 1)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "source_lists: sources.cmake picks files wrongly (above)")
endif()
