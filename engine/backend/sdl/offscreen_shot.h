// engine/backend/sdl/offscreen_shot.h - shots of the current frame with no window.
//
// Draws the director's current frame with the SDL software renderer on a
// surface the size of the view's frame (the design size when there is no
// view) and writes it to a PNG file. The software renderer's textures are
// decoded pixels in the heap, so nothing is kept between shots: each shot
// loads only the images its frame shows on screen (draw commands wholly
// outside the frame are skipped) and frees them, its surface and its fonts
// before it returns. A run that shoots every scene then needs no more memory
// than its largest single frame.
#pragma once

#include <cstddef>
#include <string>

#include "engine/platform/platform.h"

namespace engine::sdl {

class OffscreenShot final : public FrameShooter {
public:
    OffscreenShot() = default;
    ~OffscreenShot() override = default;
    OffscreenShot(const OffscreenShot&) = delete;
    OffscreenShot& operator=(const OffscreenShot&) = delete;

    bool shoot(const std::string& pngFile) override;

    // Textures the last shot made (and freed again before it returned).
    std::size_t texturesOfLastShot() const { return lastTextures_; }

private:
    std::size_t lastTextures_ = 0;
};

}  // namespace engine::sdl
