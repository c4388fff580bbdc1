// engine/backend/web/web_platform.h - the platform of a browser page.
//
// The emscripten backend. The page's canvas is an SDL window
// (engine/backend/sdl/window_loop.h) and the browser runs the loop: each
// animation frame (or, on the fixed clock, each task) calls stepFrame().
// Two ways to run:
// - played (the real-time clock): the SDL window platform on the canvas
//   (engine/backend/sdl/window_platform.h), sound through SDL2_mixer (Web
//   Audio, which the page resumes on the first touch);
// - scripted (the fixed clock, as headless: engine/backend/headless): every
//   frame 1/60 s, as many frames per browser task as fit in a few
//   milliseconds, no sound, nothing drawn but shots, which draw the current
//   frame on the canvas and hand it to the page as a PNG.
// Both keep settings in the browser's storage (engine/backend/web/
// web_storage.h), size text with the TTF fonts and reach the page's host
// (engine/backend/web/js_host.h) when one is given.
// The page's Back button reaches the game as its back key through
// Module._engine_web_back_key() (played only; a scripted run drops it).
// The page hears about the run through Module callbacks, each optional:
// onFirstFrame(), onFrameTime(ms of work), onRunEnd(code), onShot(file,
// PNG data URL) -> true when taken.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/backend/sdl/window_loop.h"
#include "engine/platform/platform.h"
#include "engine/script/script.h"

namespace engine::web {

struct Parts {
    bool fixedClock = false;             // scripted: see above
    Size viewSize = kDefaultDesignSize;  // the canvas's size to start with
    std::string title;                   // the window's (the page keeps its own)
    std::string settingsFolder;          // kept in the browser's storage
    std::string storageKey;              // the storage keys' prefix ("" keeps nothing)
    Host* host = nullptr;                // null: the host seam is left as it is
    Lifecycle lifecycle;                 // the app's background / foreground
    // Sees each event of a person before the game (played only): true when
    // it took it. The host's cards use it; `handling` brackets the game's
    // handling of the rest (a request meanwhile is a person's).
    std::function<void(bool handling)> handlingInput;
};

class WebPlatform final : public Platform {
public:
    // Opens the canvas; null (with one line on standard error) when WebGL
    // or the canvas is not there.
    static std::unique_ptr<WebPlatform> create(Parts parts);
    ~WebPlatform() override;

    // Runs the game in the browser's loop until it is done; returns at once
    // (the browser calls the frames). Played: one frame per animation frame.
    void runPlayed();
    // Plays `script` on the fixed clock; `done(code)` gets the exit code
    // (0, or 2 on a script error) when it is over.
    void runScript(const script::Script& script, std::function<void(int)> done);
    // Stops the loop (the run is over).
    static void stopLoop();

    bool stepFrame() override;
    int fixedFramesPerSecond() const override;
    void touchDown(Vec2 design) override { inner_->touchDown(design); }
    void touchMove(Vec2 design) override { inner_->touchMove(design); }
    void touchUp(Vec2 design) override { inner_->touchUp(design); }
    void cancelTouch() override { inner_->cancelTouch(); }
    void pressKey(KeyCode code) override { inner_->pressKey(code); }
    void toggleFullScreen() override { inner_->toggleFullScreen(); }
    void drawFrame(const FrameInfo& frame) override { inner_->drawFrame(frame); }
    TextMeasurer* textMeasurer() override { return inner_->textMeasurer(); }
    std::unique_ptr<AudioBackend> openAudio() override { return inner_->openAudio(); }
    Size viewSize() const override { return inner_->viewSize(); }
    // The page's size in CSS pixels at an estimated density: a CSS pixel is
    // not a physical size on a phone, so a page whose main pointer is coarse
    // (a finger: a phone or a tablet) counts 150 CSS pixels to the inch, the
    // density phones and tablets give their CSS pixel (a 6.1" phone is 844 x
    // 390, a 10.1" tablet 1280 x 800: 152 and 149 to the inch); a fine
    // pointer counts CSS's own 96. Scripted runs have no physical size.
    Size screenMillimetres() const override;
    std::string settingsFolder() const override { return inner_->settingsFolder(); }
    Host* host() override { return inner_->host(); }
    bool shotWaitsForFrame() const override { return inner_->shotWaitsForFrame(); }
    ShotResult shot(const std::string& pngFile) override { return inner_->shot(pngFile); }
    void enterBackground() override { inner_->enterBackground(); }
    void enterForeground() override { inner_->enterForeground(); }

    sdl::Window& window() { return *window_; }

private:
    explicit WebPlatform(Parts parts);

    Parts parts_;
    std::unique_ptr<sdl::Window> window_;
    sdl::LoopHooks hooks_;
    // The window platform (played) or the headless one (scripted).
    std::unique_ptr<Platform> inner_;
    long frames_ = 0;
};

}  // namespace engine::web
