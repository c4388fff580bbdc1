// host/shell/window_mode.h - playing in a real window.
//
// Opens an SDL2 window over the already started game, attaches it to the
// installed window platform, and runs the main loop until the window is closed.
// Draws the desktop host's overlays (banner, ads, exit dialog, parental gate)
// over the game. Flushes the settings store before returning.
#pragma once

#include <memory>
#include <optional>

#include "app/options.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/backend/sdl/window_platform.h"
#include "engine/platform/platform.h"
#include "engine/script/script.h"

namespace tovimo::shell {

using tovimo::app::Options;

// True when a display can be opened (checked before the game starts). On
// true, SDL's video stays started for the window that opens next.
bool displayAvailable();
// In a window the log is hidden: failed saves of the settings store go to
// standard error as well.
void reportFailedSavesOnStderr();
// Opens the game's window (null when that fails). `sizeView` false leaves the
// director's view alone, for opening it while the game starts elsewhere.
std::unique_ptr<engine::sdl::Window> openWindow(const Options& options, bool sizeView);
// Runs until quit in `window` (opened here when null), the window attached
// to `platform` (the installed one), playing `script` when there is one (the
// window closes when it ends); returns the process exit code (1 when a shot
// of the script failed).
int runWindowed(const Options& options, const engine::Lifecycle& lifecycle,
                engine::sdl::WindowPlatform& platform,
                std::optional<engine::script::Script> script = std::nullopt,
                std::unique_ptr<engine::sdl::Window> window = nullptr);

}  // namespace tovimo::shell
