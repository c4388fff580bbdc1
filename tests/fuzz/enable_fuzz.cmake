# Included by the "fuzz" preset through CMAKE_PROJECT_INCLUDE. Defines the
# fuzz targets once the whole top-level project is configured, so that the
# engine target they link against already exists.
include_guard(GLOBAL)
set(TOVIMO_FUZZ_TARGETS_FILE ${CMAKE_CURRENT_LIST_DIR}/fuzz_targets.cmake)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR}
               CALL include ${TOVIMO_FUZZ_TARGETS_FILE})
