// Shots as PNG in a page: SDL_image's own writer (the browser build links no
// libpng). Only the native renderer's savePng reaches it; the page's shots
// are the canvas's (engine/backend/web/web_platform.cpp).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "engine/backend/sdl/png_write.h"
#include "engine/system/log.h"

namespace engine::sdl {

bool writeOpaquePng(const SDL_Surface* rgba, const std::string& file) {
    if (IMG_SavePNG(const_cast<SDL_Surface*>(rgba), file.c_str()) == 0) return true;
    log("shot: cannot write %s: %s", file.c_str(), IMG_GetError());
    std::remove(file.c_str());
    return false;
}

}  // namespace engine::sdl
