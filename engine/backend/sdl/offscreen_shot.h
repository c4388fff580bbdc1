// engine/backend/sdl/offscreen_shot.h - shots of the current frame with no window.
//
// Draws the director's current frame with the SDL software renderer on a
// surface the size of the view's frame and writes it to a PNG file
// (engine/backend/sdl/png_write.h). One surface, software renderer and
// texture cache serve every shot (made again only when the frame size
// changes), so a shot of a scene already shot decodes nothing. Promises:
// - Each shot loads only the images its frame shows on screen (draw commands
//   wholly outside the frame are skipped).
// - After a shot the cache holds only the textures that shot drew: a run
//   that shoots every scene needs no more memory than its largest single
//   frame (and the surface).
// - The pixels are those of a renderer made afresh for the shot.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

#include "engine/platform/platform.h"

namespace engine::sdl {

class Renderer;

class OffscreenShot final : public FrameShooter {
public:
    OffscreenShot();
    ~OffscreenShot() override;
    OffscreenShot(const OffscreenShot&) = delete;
    OffscreenShot& operator=(const OffscreenShot&) = delete;

    bool shoot(const std::string& pngFile) override;

    // Textures the last shot made (loaded, not found in the cache).
    std::size_t texturesOfLastShot() const { return lastTextures_; }
    // Textures kept for the next shot.
    std::size_t texturesKept() const;

private:
    // The surface, software renderer and renderer for a w x h frame.
    bool prepare(int w, int h);
    void release();

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::size_t lastTextures_ = 0;
};

}  // namespace engine::sdl
