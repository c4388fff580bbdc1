// engine/backend/sdl/offscreen_shot.h - shots of the current frame with no window.
//
// Draws the director's current frame with the SDL software renderer on a
// surface the size of the view's frame (the design size when there is no
// view) and writes it to a PNG file. The surface and its textures are kept
// between shots, so each image loads once.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/backend/sdl/renderer.h"
#include "engine/platform/platform.h"

namespace engine::sdl {

class OffscreenShot final : public FrameShooter {
public:
    OffscreenShot() = default;
    ~OffscreenShot() override;
    OffscreenShot(const OffscreenShot&) = delete;
    OffscreenShot& operator=(const OffscreenShot&) = delete;

    bool shoot(const std::string& pngFile) override;

private:
    void release();
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine::sdl
