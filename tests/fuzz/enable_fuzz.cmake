# Included by the "fuzz" preset through CMAKE_PROJECT_INCLUDE. Adds the fuzz
# targets once the whole top-level project is configured, so that the engine
# target they link against already exists.
include_guard(GLOBAL)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
               CALL add_subdirectory ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/fuzz)
