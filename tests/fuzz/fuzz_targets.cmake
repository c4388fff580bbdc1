# libFuzzer targets over the engine's readers of untrusted input: the settings
# store file, image headers, the particle file and the headless script.
# Needs clang; the "fuzz" preset builds the whole engine with ASan + UBSan and
# coverage instrumentation. Run them with tools/fuzz.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(STATUS "fuzz targets need clang (libFuzzer); skipped")
  return()
endif()

set(FUZZ_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(FUZZ_EXECUTABLES "")
foreach(name settings_store image_size particle_file headless_script)
  add_executable(fuzz_${name} ${FUZZ_SOURCE_DIR}/fuzz_${name}.cpp)
  # The particle fuzzer draws through the SDL backend's software renderer,
  # and the image fuzzer reads headers with its decoders.
  target_link_libraries(fuzz_${name} PRIVATE tovimo_engine_sdl tovimo_engine PkgConfig::SDL2)
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  list(APPEND FUZZ_EXECUTABLES fuzz_${name})
endforeach()
add_custom_target(fuzzers DEPENDS ${FUZZ_EXECUTABLES})
