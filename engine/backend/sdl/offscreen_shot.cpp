// Shots drawn by the software renderer on a surface of their own.
#include "engine/backend/sdl/offscreen_shot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/backend/sdl/renderer.h"
#include "engine/director/director.h"
#include "engine/system/log.h"

namespace engine::sdl {

namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererFree {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};

}  // namespace

bool OffscreenShot::shoot(const std::string& file) {
    lastTextures_ = 0;
    Director& director = Director::instance();
    const Size frame = director.view().frameSize();
    const Size design = director.view().designSize();
    const int w = std::max(1, static_cast<int>(frame.width));
    const int h = std::max(1, static_cast<int>(frame.height));
    // Declared in this order so that the renderer goes first, then the SDL
    // renderer it draws with, then the surface under both.
    std::unique_ptr<SDL_Surface, SurfaceFree> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    std::unique_ptr<SDL_Renderer, RendererFree> sdl(
        surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr);
    if (!sdl) {
        log("shot %s: no software renderer: %s", file.c_str(), SDL_GetError());
        return false;
    }
    Renderer renderer(sdl.get());
    renderer.setDesignSize(design);
    renderer.setCullOffscreen(true);
    const std::size_t madeBefore = renderer.textures().made();
    renderer.drawFrame(director.frameInfo());
    SDL_RenderPresent(sdl.get());  // runs whatever drawing SDL has queued
    lastTextures_ = renderer.textures().made() - madeBefore;
    // The software renderer drew straight into the surface, which has the
    // PNG's layout already: it is written as it is, made opaque first
    // whatever the frame left in its alpha.
    SDL_Surface* s = surface.get();
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
    const bool ok = IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) log("screenshot %s could not be written: %s", file.c_str(), IMG_GetError());
    return ok;
}

}  // namespace engine::sdl
