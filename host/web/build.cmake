# The browser build (`web`, the web preset and scripts/web-build;
# sources.cmake names this file for it): a tree of its own, in host/web.
add_subdirectory(${CMAKE_SOURCE_DIR}/host/web ${CMAKE_BINARY_DIR}/host/web)
