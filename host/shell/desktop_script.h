// host/shell/desktop_script.h - driving a real window with a headless-style script.
//
// `tovimo --script FILE` without --headless runs the same script language in
// the window: touches and keys become SDL events pushed onto the window's own
// event queue (so they take the path of a real mouse or keyboard, overlays
// included), `shot` writes what the window shows (overlays included), `wait`
// and `frames` count the game clock. When the script ends the window closes.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "engine/backend/headless/script.h"
#include "engine/backend/sdl/window_loop.h"

namespace tovimo::shell {

class WindowScript {
public:
    WindowScript(engine::headless::Script script, engine::sdl::Window& window,
                 const engine::sdl::LoopHooks& hooks);

    // Runs the commands that are due before this frame. Asks the window to
    // quit after the last one.
    void beforeFrame();
    // Writes a pending screenshot of the finished frame.
    void afterDraw(engine::sdl::Renderer& renderer);
    // False when a shot could not be written.
    bool ok() const { return ok_; }

private:
    void run(const engine::headless::Command& c);
    void pushMouse(Uint32 type, engine::Vec2 design);
    void pushKey(const std::string& name);

    engine::headless::Script script_;
    engine::sdl::Window& window_;
    const engine::sdl::LoopHooks& hooks_;
    std::size_t next_ = 0;
    double waitUntil_ = 0.0;
    long framesLeft_ = 0;
    std::optional<std::string> shot_;
    bool ok_ = true;
};

// SDL key for a script key name ("back" is Escape; letters, digits and SDL's
// own key names otherwise); SDLK_UNKNOWN when there is none.
SDL_Keycode sdlKeyForName(const std::string& name);

}  // namespace tovimo::shell
