// engine/backend/headless/headless.h - running the game with no window.
//
// The clock is fixed: every frame is exactly 1/60 s. Input comes from a
// script; touches are given in the design space and converted to view pixels
// first, so they take the same path as a real touch (view -> design space ->
// layer). Nothing is drawn or played, except that a shot renders the current
// frame through the frame shooter it was given, when it has one. Text is
// sized by the measurer it was given (the shell gives it the fonts' real
// metrics), else estimated. Builds without SDL.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "engine/script/script.h"
#include "engine/view/letterbox.h"
#include "engine/view/view.h"

namespace engine::headless {

inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// What a headless run is given; all of it is optional.
struct Parts {
    Lifecycle lifecycle;
    std::unique_ptr<FrameShooter> shooter;  // null: shots report no renderer
    std::unique_ptr<TextMeasurer> text;     // null: text sizes are estimated
    Size viewSize = kDefaultDesignSize;     // the screen it pretends to have
    ScreenSize screen{};                    // its physical size; unknown by default
    std::string settingsFolder;             // "": the store is left as it is
    Host* host = nullptr;                   // null: the host seam is left as it is
};

// The platform of a headless run. Touches and keys go straight to the event
// dispatcher; `cancel` closes the touch at its last point; each background
// and foreground reaches the lifecycle (repeats included); full screen is
// not there to toggle; no sound.
class HeadlessPlatform final : public Platform {
public:
    explicit HeadlessPlatform(Parts parts);
    // Without a shooter, shots report that there is no renderer.
    explicit HeadlessPlatform(Lifecycle lifecycle, std::unique_ptr<FrameShooter> shooter = nullptr);
    ~HeadlessPlatform() override;

    // One frame of 1/60 s; always true.
    bool stepFrame() override;
    int fixedFramesPerSecond() const override { return kFramesPerSecond; }
    void touchDown(Vec2 design) override;
    void touchMove(Vec2 design) override;
    void touchUp(Vec2 design) override;
    void cancelTouch() override;
    void pressKey(KeyCode code) override;
    void toggleFullScreen() override {}
    void drawFrame(const FrameInfo&) override {}
    TextMeasurer* textMeasurer() override { return parts_.text.get(); }
    std::unique_ptr<AudioBackend> openAudio() override { return nullptr; }
    Size viewSize() const override { return parts_.viewSize; }
    Size screenMillimetres() const override { return parts_.screen.on(parts_.viewSize); }
    std::string settingsFolder() const override { return parts_.settingsFolder; }
    Host* host() override { return parts_.host; }
    bool shotWaitsForFrame() const override { return false; }
    ShotResult shot(const std::string& pngFile) override;
    void enterBackground() override;
    void enterForeground() override;

private:
    void touch(TouchPhase phase, Vec2 design);

    Parts parts_;
    Vec2 lastTouch_{};
};

// Plays the script against the already started game on the fixed clock.
// Returns the process exit code: 0, or 2 on a script error (after writing
// "line N: ..." to stderr). A failed shot is told on stderr; the run goes on.
int runScript(const script::Script& script, HeadlessPlatform& platform);

// Runs one frame of the fixed clock.
void runFrame();

}  // namespace engine::headless
