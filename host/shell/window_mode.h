// host/shell/window_mode.h - playing in a real window.
//
// Opens an SDL2 window over the already started game, installs the renderer
// and SDL2_mixer audio, and runs the main loop until the window is closed.
// Draws the desktop host's overlays (banner, ads, exit dialog, parental gate)
// over the game. Flushes the settings store before returning.
#pragma once

#include "engine/backend/headless/headless.h"
#include "host/shell/options.h"

namespace tovimo::shell {

// True when a display can be opened (checked before the game starts).
bool displayAvailable();
// Runs until quit; returns the process exit code.
int runWindowed(const Options& options, const engine::headless::Lifecycle& lifecycle);

}  // namespace tovimo::shell
