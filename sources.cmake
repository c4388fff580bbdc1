# sources.cmake - every C and C++ source of the engine, the game and the
# programs, for every build: the desktop (`native`, the default preset) and
# the browser (`web`, scripts/web-build). Every build includes this file and
# reads its lists from it; nothing is found by a glob, so a file lying in
# the tree builds nothing until it is named here (tools/check-source-lists).
#
# A list names the files every build compiles, then, after `FOR <build>...`,
# the files only the builds named compile (up to the next FOR or ALL):
#
#   tovimo_sources(SOME_SOURCES
#       a.cpp b.cpp
#       FOR web  a_web.cpp
#       FOR native phone  a_native.cpp)
#
# sets SOME_SOURCES to the files (absolute paths) of the build being
# configured, TOVIMO_BUILD. A backend is a folder of its own under
# engine/backend/ with a backend.cmake that declares its target; it is
# added by one tovimo_backend() line below.

# tovimo_build(NAME FILE): the build NAME exists, and FILE (from the top of
# the tree) finds the libraries it links and declares its targets; the top
# CMakeLists.txt includes the file of the build being configured. A preset
# picks its build with TOVIMO_BUILD; without one, emscripten's toolchain
# means the web build and anything else the native one.
set(TOVIMO_BUILDS "")
macro(tovimo_build name file)
  list(APPEND TOVIMO_BUILDS ${name})
  if(TOVIMO_BUILD STREQUAL "${name}")
    set(TOVIMO_BUILD_FILE ${CMAKE_SOURCE_DIR}/${file})
  endif()
endmacro()

if(NOT TOVIMO_BUILD)
  if(EMSCRIPTEN)
    set(TOVIMO_BUILD web)
  else()
    set(TOVIMO_BUILD native)
  endif()
endif()

# --- the builds -------------------------------------------------------------
tovimo_build(native host/shell/build.cmake)
tovimo_build(web host/web/build.cmake)

if(NOT TOVIMO_BUILD IN_LIST TOVIMO_BUILDS)
  message(FATAL_ERROR "TOVIMO_BUILD is ${TOVIMO_BUILD}, which is none of the builds "
                      "sources.cmake names (${TOVIMO_BUILDS})")
endif()

# After FOR come one or more build names (each one tovimo_build() declared);
# the first word that is not one starts the files.
function(tovimo_sources var)
  set(out "")
  set(take TRUE)
  set(after_for FALSE)
  set(builds "")
  foreach(arg ${ARGN})
    if(after_for AND arg IN_LIST TOVIMO_BUILDS)
      list(APPEND builds ${arg})
      continue()
    elseif(after_for)
      if(NOT builds)
        message(FATAL_ERROR "sources.cmake: ${var}: FOR names no build before ${arg} "
                            "(the builds: ${TOVIMO_BUILDS})")
      endif()
      if(TOVIMO_BUILD IN_LIST builds)
        set(take TRUE)
      else()
        set(take FALSE)
      endif()
      set(after_for FALSE)
    endif()
    if(arg STREQUAL "FOR")
      set(after_for TRUE)
      set(builds "")
    elseif(arg STREQUAL "ALL")
      set(take TRUE)
    elseif(take)
      if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${arg})
        message(FATAL_ERROR "sources.cmake names ${arg}, which is not in the tree")
      endif()
      list(APPEND out ${CMAKE_SOURCE_DIR}/${arg})
    endif()
  endforeach()
  if(after_for)
    message(FATAL_ERROR "sources.cmake: ${var} ends in a FOR with no files after it")
  endif()
  set(${var} ${out} PARENT_SCOPE)
endfunction()

# tovimo_backend(NAME [FOR build...]): the backend in engine/backend/NAME,
# for the builds named (every build without FOR). Its backend.cmake declares
# the target tovimo_backend_NAME from the engine target tovimo_engine.
set(TOVIMO_BACKENDS "")
macro(tovimo_backend name)
  set(_builds ${ARGN})
  list(REMOVE_ITEM _builds FOR)
  foreach(_build ${_builds})
    if(NOT _build IN_LIST TOVIMO_BUILDS)
      message(FATAL_ERROR "sources.cmake: backend ${name} is for ${_build}, which is no build")
    endif()
  endforeach()
  if(NOT _builds OR TOVIMO_BUILD IN_LIST _builds)
    list(APPEND TOVIMO_BACKENDS ${name})
  endif()
endmacro()

# --- the engine's core (knows nothing of the game, nothing of SDL or X11) ---
tovimo_sources(ENGINE_SOURCES
    engine/actions/action.cpp
    engine/actions/action_manager.cpp
    engine/app/application.cpp
    engine/audio/audio_engine.cpp
    engine/audio/deferred_audio.cpp
    engine/backend/headless/headless.cpp
    engine/core/float_text.cpp
    engine/core/math.cpp
    engine/core/node.cpp
    engine/core/scene.cpp
    engine/director/director.cpp
    engine/events/events.cpp
    engine/host/host.cpp
    engine/nodes/label.cpp
    engine/nodes/menu.cpp
    engine/nodes/particle_file.cpp
    engine/nodes/particles.cpp
    engine/nodes/solid_rect.cpp
    engine/nodes/sprite.cpp
    engine/platform/keys.cpp
    engine/platform/platform.cpp
    engine/render/render_list.cpp
    engine/render/text_measurer.cpp
    engine/scheduler/scheduler.cpp
    engine/script/runner.cpp
    engine/script/script.cpp
    engine/store/data_folder.cpp
    engine/store/settings_store.cpp
    engine/system/phone_log.cpp
    engine/system/asset_reader.cpp
    engine/system/atomic_file.cpp
    engine/system/decoder_messages.cpp
    engine/system/file_utils.cpp
    engine/system/log.cpp
    engine/system/random.cpp
    engine/system/text_format.cpp
    engine/trace/dump.cpp
    engine/trace/trace.cpp
    engine/view/letterbox.cpp
    engine/view/view.cpp)

# --- JNI: the Java VM's side, only where a VM loads the game ---------------
# (the phone's library, the desktop shell and its Java test hosts)
tovimo_sources(ENGINE_JNI_SOURCES
    FOR native
    engine/jni/jni_helper.cpp
    engine/jni/jni_host.cpp
    engine/jni/onload.cpp)

# --- the SDL backend: a desktop window, offscreen shots, the page's canvas --
tovimo_sources(ENGINE_SDL_SOURCES
    engine/backend/sdl/asset_rw.cpp
    engine/backend/sdl/image_prefetch.cpp
    engine/backend/sdl/mixer_audio.cpp
    engine/backend/sdl/offscreen_shot.cpp
    engine/backend/sdl/renderer.cpp
    engine/backend/sdl/sdl_extras.cpp
    engine/backend/sdl/texture_cache.cpp
    engine/backend/sdl/ttf_text.cpp
    engine/backend/sdl/window_loop.cpp
    engine/backend/sdl/window_platform.cpp
    FOR native
    engine/backend/sdl/png_write.cpp
    engine/backend/sdl/x11_window.cpp
    # No X11 in a page, and no libpng: SDL_image writes the PNGs.
    FOR web
    engine/backend/web/no_x11.cpp
    engine/backend/web/png_write_web.cpp)

# --- the browser page's backend ---------------------------------------------
tovimo_sources(ENGINE_WEB_SOURCES
    FOR web
    engine/backend/web/js_host.cpp
    engine/backend/web/web_platform.cpp
    engine/backend/web/web_storage.cpp)

# --- backends of their own folder (engine/backend/NAME/backend.cmake) -------
tovimo_backend(template FOR native)

# --- the game ---------------------------------------------------------------
tovimo_sources(GAME_SOURCES
    activities/colour_quiz.cpp
    activities/counting_quiz.cpp
    activities/letter_keyboard.cpp
    activities/number_keyboard.cpp
    activities/number_keys.cpp
    activities/number_word_quiz.cpp
    activities/picture_quiz.cpp
    activities/play_area_frame.cpp
    activities/question_order.cpp
    activities/word_spelling.cpp
    app/app_delegate.cpp
    app/family_options.cpp
    app/globals.cpp
    app/options.cpp
    app/scene_helpers.cpp
    app/startup.cpp
    bridge/host_calls.cpp
    host/family/family_host.cpp
    screens/activity_settings_panel.cpp
    screens/family/family_layer.cpp
    screens/level_screen.cpp
    screens/loading_screen.cpp
    screens/main_screen.cpp
    screens/menu_settings_panel.cpp
    screens/rate_us_popup_screen.cpp
    screens/settings_panel.cpp)
# The game's side of the Java host activity.
tovimo_sources(GAME_JNI_SOURCES
    FOR native
    app/jni_entry.cpp)

# --- the programs -----------------------------------------------------------
tovimo_sources(SHELL_SOURCES
    FOR native
    host/shell/host_trace.cpp
    host/shell/jvm.cpp
    host/shell/main.cpp
    host/shell/window_mode.cpp)
tovimo_sources(WEB_PROGRAM_SOURCES
    FOR web
    host/web/main.cpp)
