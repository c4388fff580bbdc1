# The desktop build (`native`, the default preset; sources.cmake names this
# file for it): SDL, X11, libpng and a JDK from the system, the engine and
# the game as static libraries, libtovimo (what the phone's app would load),
# the Java host classes, the shell, the tests, the benchmarks and the
# packages. Included by the top CMakeLists.txt, so it is read in the tree's
# top directory.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf SDL2_mixer)
# What the game links: SDL2_mixer and SDL2_ttf are opened on first use
# (engine/backend/sdl/sdl_extras.h), so that they do not load before main.
# Tests that call them directly link PkgConfig::SDL2.
pkg_check_modules(SDL2_CORE REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
# Xlib, for full screen on an X display without a window manager
# (engine/backend/sdl/x11_window.cpp); SDL's own development package needs it.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_package(pugixml REQUIRED)
# Shots are written with libpng directly (engine/backend/sdl/png_write.cpp).
find_package(PNG REQUIRED)
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java REQUIRED COMPONENTS Development)
include(UseJava)

# --- the engine (knows nothing of the game) -------------------------------
# The core builds with no SDL, no X11 and no JNI: a backend is a target of
# its own (engine/platform/platform.h is the seam between them).
add_library(tovimo_engine STATIC ${ENGINE_SOURCES})
set_target_properties(tovimo_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Engine headers are included as "engine/...". The engine's include folder
# holds nothing but a link to engine/, so an engine file that includes the
# game (or the shell, or the tests) does not build.
set(ENGINE_INCLUDE_DIR ${CMAKE_BINARY_DIR}/engine-include)
file(MAKE_DIRECTORY ${ENGINE_INCLUDE_DIR})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/engine ${ENGINE_INCLUDE_DIR}/engine SYMBOLIC)
target_include_directories(tovimo_engine PUBLIC ${ENGINE_INCLUDE_DIR})
target_link_libraries(tovimo_engine PUBLIC pugixml::pugixml)

# JNI: the library-load hook, the Java host and the lookups behind it. It
# talks to a VM only through the JNIEnv it is given: it needs the JNI
# headers, not the VM's library (the phone's process has its VM already, and
# the shell opens libjvm only when it starts a host).
add_library(tovimo_jni STATIC ${ENGINE_JNI_SOURCES})
set_target_properties(tovimo_jni PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tovimo_jni PUBLIC ${JNI_INCLUDE_DIRS})
target_link_libraries(tovimo_jni PUBLIC tovimo_engine)

# The SDL backend: a window on a desktop, and offscreen shots. SDL and X11
# are its own; whoever includes its headers (which name SDL types) links
# SDL itself.
add_library(tovimo_engine_sdl STATIC ${ENGINE_SDL_SOURCES})
set_target_properties(tovimo_engine_sdl PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(tovimo_engine_sdl PUBLIC tovimo_engine
                      PRIVATE PkgConfig::SDL2_CORE PkgConfig::X11 PNG::PNG ${CMAKE_DL_LIBS})

# --- the game ---------------------------------------------------------------
add_library(tovimo_game STATIC ${GAME_SOURCES})
set_target_properties(tovimo_game PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(tovimo_game PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tovimo_game PRIVATE
    TOVIMO_APP_ACTIVITY_CLASS_NAME="${AppActivityClassName}"
    TOVIMO_VERSION="${PROJECT_VERSION}")
target_link_libraries(tovimo_game PUBLIC tovimo_engine)
# The game's side of the Java host activity.
add_library(tovimo_game_jni STATIC ${GAME_JNI_SOURCES})
set_target_properties(tovimo_game_jni PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(tovimo_game_jni PUBLIC tovimo_game tovimo_jni)

# --- backends of a folder of their own --------------------------------------
foreach(backend ${TOVIMO_BACKENDS})
  include(engine/backend/${backend}/backend.cmake)
endforeach()

# --- libtovimo: what the Android app would load -----------------------------
add_library(libtovimo SHARED ${CMAKE_SOURCE_DIR}/engine/jni/library_entry.c)
set_target_properties(libtovimo PROPERTIES OUTPUT_NAME tovimo)
target_link_libraries(libtovimo PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,tovimo_game_jni,tovimo_game,tovimo_jni,tovimo_engine_sdl,tovimo_engine>")
# The game, JNI and the SDL backend also bring tovimo_engine (and the game,
# JNI) in transitively; link them whole there too.
foreach(lib tovimo_engine tovimo_game tovimo_jni)
  set_property(TARGET libtovimo PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
endforeach()
target_link_libraries(libtovimo PUBLIC PkgConfig::SDL2_CORE PkgConfig::X11 pugixml::pugixml)
target_include_directories(libtovimo PUBLIC ${CMAKE_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
get_filename_component(JVM_LIB_DIR "${JAVA_JVM_LIBRARY}" DIRECTORY)
set_target_properties(libtovimo PROPERTIES BUILD_RPATH "${JVM_LIB_DIR}" INSTALL_RPATH "${JVM_LIB_DIR}")

# --- Java host classes and the desktop shell --------------------------------
add_subdirectory(host)

if(TOVIMO_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
if(TOVIMO_BENCH)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_subdirectory(bench)
  endif()
endif()
# Installing (and cpack) does not build every target first: scripts/package
# builds what is installed (the shell, its library, the docs), not the tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
add_subdirectory(packaging)
