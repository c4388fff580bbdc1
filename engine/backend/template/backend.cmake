# The template backend (engine/backend/template): the engine's core and
# nothing else. sources.cmake adds it with one line, tovimo_backend(template
# FOR native); a copy for a new device renames the folder and the target.
add_library(tovimo_backend_template STATIC
    ${CMAKE_SOURCE_DIR}/engine/backend/template/template_platform.cpp)
target_link_libraries(tovimo_backend_template PUBLIC tovimo_engine)
