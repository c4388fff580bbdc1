// engine/backend/sdl/png_write.h - shots written as PNG files, quickly.
//
// A shot is opaque, so it is written as 8-bit RGB (the surface's alpha is
// left out), with zlib's fastest level and the Sub filter: a 1024 x 768
// frame takes a few tens of millions of instructions instead of the
// hundreds that SDL_image's writer (default level, adaptive filters) takes.
// The file decodes to the same pixels. Promises: false, with one log line
// naming the file, when the file cannot be written, and nothing left under
// that name.
#pragma once

#include <SDL.h>

#include <string>

namespace engine::sdl {

// Writes the RGBA32 surface `rgba` as an opaque RGB PNG at `file`.
bool writeOpaquePng(const SDL_Surface* rgba, const std::string& file);

}  // namespace engine::sdl
