// engine/backend/headless/headless.h - running the game with no window.
//
// The clock is fixed: every frame is exactly 1/60 s. Input comes from the
// script; touches are given in the design space and converted to view pixels
// first, so they take the same path as a real touch (view -> GL -> layer).
// Nothing is drawn or played, except that `shot` renders the current frame
// through the installed shot renderer.
#pragma once

#include <functional>
#include <string>

#include "engine/backend/headless/script.h"

namespace engine::headless {

// Renders the current frame into a PNG file; installed by the SDL backend.
using ShotRenderer = std::function<bool(const std::string& pngFile)>;
void setShotRenderer(ShotRenderer renderer);

// Lifecycle callbacks of the app (background / foreground), installed by the
// platform layer that owns the Application.
struct Lifecycle {
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

// Executes the script against the already started game. Returns the process
// exit code: 0, or 2 on a script error (after writing "line N: ..." to stderr).
int runScript(const Script& script, const Lifecycle& lifecycle);

// Runs one frame of the fixed clock.
void runFrame();
inline constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace engine::headless
