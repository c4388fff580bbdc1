// Shots drawn by the software renderer on a surface kept between shots.
#include "engine/backend/sdl/offscreen_shot.h"

#include <algorithm>

#include "engine/backend/sdl/png_write.h"
#include "engine/backend/sdl/renderer.h"
#include "engine/director/director.h"
#include "engine/system/log.h"

namespace engine::sdl {

OffscreenShot::OffscreenShot() = default;

OffscreenShot::~OffscreenShot() {
    release();
}

// The renderer goes first, then the SDL renderer it draws with, then the
// surface under both.
void OffscreenShot::release() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
}

bool OffscreenShot::prepare(int w, int h) {
    if (renderer_ && surface_->w == w && surface_->h == h) return true;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!sdl_) {
        release();
        return false;
    }
    renderer_ = std::make_unique<Renderer>(sdl_);
    renderer_->setCullOffscreen(true);
    return true;
}

std::size_t OffscreenShot::texturesKept() const {
    return renderer_ ? renderer_->textures().size() : 0;
}

bool OffscreenShot::shoot(const std::string& file) {
    lastTextures_ = 0;
    Director& director = Director::instance();
    const Size frame = director.view().frameSize();
    const int w = std::max(1, static_cast<int>(frame.width));
    const int h = std::max(1, static_cast<int>(frame.height));
    if (!prepare(w, h)) {
        log("shot %s: no software renderer: %s", file.c_str(), SDL_GetError());
        return false;
    }
    Renderer& renderer = *renderer_;
    renderer.setDesignSize(director.view().designSize());
    const std::size_t madeBefore = renderer.textures().made();
    renderer.drawFrame(director.frameInfo());
    SDL_RenderPresent(sdl_);  // runs whatever drawing SDL has queued
    lastTextures_ = renderer.textures().made() - madeBefore;
    // What this shot did not draw goes: the next shot of the same scene
    // finds its textures, and another scene's do not pile up.
    renderer.textures().releaseUnusedSince(renderer.frameNumber());
    // The software renderer drew straight into the surface, which is written
    // as it is (as an opaque image, whatever the frame left in its alpha).
    return writeOpaquePng(surface_, file);
}

}  // namespace engine::sdl
