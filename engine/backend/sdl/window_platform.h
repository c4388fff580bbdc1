// engine/backend/sdl/window_platform.h - the platform of a real window.
//
// Scripted input takes the path of a person's: touches become left mouse
// button events and keys become key events, pushed onto the window's own SDL
// event queue, so they reach the loop's event hook (the desktop host's
// overlays) before the game, as a real mouse or keyboard would. The full-
// screen key is an F11 press, which the window keeps. A shot is what the
// window presents next, overlays included, written after the frame is drawn.
// The clock follows real time (the director's clock, fed measured frames).
#pragma once

#include "engine/backend/sdl/window_loop.h"
#include "engine/platform/platform.h"

namespace engine::sdl {

class WindowPlatform final : public Platform {
public:
    // `window` and `hooks` (whose lifecycle the window calls) must outlive
    // this object.
    WindowPlatform(Window& window, const LoopHooks& hooks);

    double now() const override;
    int fixedFramesPerSecond() const override { return 0; }
    void touchDown(Vec2 design) override;
    void touchMove(Vec2 design) override;
    void touchUp(Vec2 design) override;
    void cancelTouch() override;
    void pressKey(KeyCode code) override;
    void toggleFullScreen() override;
    bool shotWaitsForFrame() const override { return true; }
    ShotResult shot(const std::string& pngFile) override;
    // Once each: the window's own background / foreground (idempotent).
    void enterBackground() override;
    void enterForeground() override;

private:
    void pushMouse(Uint32 type, Vec2 design);
    void pushKey(SDL_Keycode key);

    Window& window_;
    const LoopHooks& hooks_;
};

}  // namespace engine::sdl
