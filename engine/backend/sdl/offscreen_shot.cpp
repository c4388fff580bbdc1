// Shots drawn by the software renderer on a surface of their own.
#include "engine/backend/sdl/offscreen_shot.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/system/log.h"
#include "engine/view/glview.h"

namespace engine::sdl {

OffscreenShot::~OffscreenShot() {
    release();
}

bool OffscreenShot::shoot(const std::string& file) {
    Director& director = Director::instance();
    Size frame{1024, 768};
    Size design{1024, 768};
    if (GLView* view = director.openGLView()) {
        frame = view->frameSize();
        design = view->designResolutionSize();
    }
    const int w = std::max(1, static_cast<int>(frame.width));
    const int h = std::max(1, static_cast<int>(frame.height));
    if (!surface_ || surface_->w != w || surface_->h != h) {
        release();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
        if (!sdl_) {
            log("shot %s: no software renderer: %s", file.c_str(), SDL_GetError());
            release();
            return false;
        }
        renderer_ = std::make_unique<Renderer>(sdl_);
    }
    renderer_->setDesignSize(design);
    renderer_->drawFrame(director.frameInfo());
    SDL_RenderPresent(sdl_);
    return renderer_->savePng(file);
}

void OffscreenShot::release() {
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (surface_) SDL_FreeSurface(surface_);
    sdl_ = nullptr;
    surface_ = nullptr;
}

}  // namespace engine::sdl
