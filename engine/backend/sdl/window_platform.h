// engine/backend/sdl/window_platform.h - the platform of a real window.
//
// The SDL desktop backend: a window (engine/backend/sdl/window_loop.h) that
// draws with its renderer, sizes text with the TTF fonts, plays sound on
// SDL2_mixer and keeps settings in the folder it is given. It is installed
// (engine/platform/platform.h) before the game starts, so that the first
// scene's labels and music reach it; the window is attached once it is open,
// and until then nothing is drawn and stepFrame() runs no frame.
//
// Scripted input takes the path of a person's: touches become left mouse
// button events and keys become key events, pushed onto the window's own SDL
// event queue, so they reach the loop's event hook (the desktop host's
// overlays) before the game, as a real mouse or keyboard would. The full-
// screen key is an F11 press, which the window keeps. A shot is what the
// window presents next, overlays included, written after the frame is drawn.
// The clock follows real time (the director's clock, fed measured frames).
#pragma once

#include <memory>
#include <string>

#include "engine/backend/sdl/ttf_text.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/platform/platform.h"
#include "engine/view/letterbox.h"
#include "engine/view/view.h"

namespace engine::sdl {

class WindowPlatform final : public Platform {
public:
    struct Parts {
        std::string settingsFolder;          // "": the store is left as it is
        Size viewSize = kDefaultDesignSize;  // the view's frame until the window is there
        bool sound = true;                   // false: no sound device is opened
        Host* host = nullptr;                // null: the host seam is left as it is
        ScreenSize screen{};                 // unknown: from the display's DPI
    };
    explicit WindowPlatform(Parts parts);
    // `window` and `hooks` (whose lifecycle the window calls) must outlive
    // this object.
    WindowPlatform(Window& window, const LoopHooks& hooks);
    // Attaches the window the platform runs in, and the hooks of its loop.
    void attach(Window& window, const LoopHooks& hooks);

    // One frame of the window (Window::stepFrame); false before a window is
    // attached and once it is to close.
    bool stepFrame() override;
    int fixedFramesPerSecond() const override { return 0; }
    void touchDown(Vec2 design) override;
    void touchMove(Vec2 design) override;
    void touchUp(Vec2 design) override;
    void cancelTouch() override;
    void pressKey(KeyCode code) override;
    void toggleFullScreen() override;
    void drawFrame(const FrameInfo& frame) override;
    TextMeasurer* textMeasurer() override { return &text_; }
    // SDL2_mixer; null when there is no sound device (one log line).
    std::unique_ptr<AudioBackend> openAudio() override;
    // The design's box on the window; the size it was given before that.
    Size viewSize() const override;
    // The window's size in millimetres: from the size given in Parts, else
    // from the display's DPI as SDL reports it; unknown without a window or
    // when the display reports none.
    Size screenMillimetres() const override;
    std::string settingsFolder() const override { return parts_.settingsFolder; }
    Host* host() override { return parts_.host; }
    bool shotWaitsForFrame() const override { return true; }
    ShotResult shot(const std::string& pngFile) override;
    // Once each: the window's own background / foreground (idempotent).
    void enterBackground() override;
    void enterForeground() override;

private:
    void pushMouse(Uint32 type, Vec2 design);
    void pushKey(SDL_Keycode key);

    Parts parts_;
    TtfTextMeasurer text_;
    Window* window_ = nullptr;
    const LoopHooks* hooks_ = nullptr;
};

}  // namespace engine::sdl
