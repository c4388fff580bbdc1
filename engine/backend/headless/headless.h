// engine/backend/headless/headless.h - running the game with no window.
//
// The clock is fixed: every frame is exactly 1/60 s. Input comes from a
// script; touches are given in the design space and converted to view pixels
// first, so they take the same path as a real touch (view -> GL -> layer).
// Nothing is drawn or played, except that a shot renders the current frame
// through the platform's frame shooter, when it has one.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "engine/script/script.h"

namespace engine::headless {

inline constexpr int kFramesPerSecond = 60;
inline constexpr double kFrameSeconds = 1.0 / kFramesPerSecond;

// The platform of a headless run. Touches and keys go straight to the event
// dispatcher; `cancel` closes the touch at its last point; each background
// and foreground reaches the lifecycle (repeats included); full screen is
// not there to toggle.
class HeadlessPlatform final : public Platform {
public:
    // Without a shooter, shots report that there is no renderer.
    explicit HeadlessPlatform(Lifecycle lifecycle, std::unique_ptr<FrameShooter> shooter = nullptr);
    ~HeadlessPlatform() override;

    double now() const override;
    int fixedFramesPerSecond() const override { return kFramesPerSecond; }
    void touchDown(Vec2 design) override;
    void touchMove(Vec2 design) override;
    void touchUp(Vec2 design) override;
    void cancelTouch() override;
    void pressKey(KeyCode code) override;
    void toggleFullScreen() override {}
    bool shotWaitsForFrame() const override { return false; }
    ShotResult shot(const std::string& pngFile) override;
    void enterBackground() override;
    void enterForeground() override;

private:
    void touch(TouchPhase phase, Vec2 design);

    Lifecycle lifecycle_;
    std::unique_ptr<FrameShooter> shooter_;
    Vec2 lastTouch_{};
};

// Plays the script against the already started game on the fixed clock.
// Returns the process exit code: 0, or 2 on a script error (after writing
// "line N: ..." to stderr). A failed shot is told on stderr; the run goes on.
int runScript(const script::Script& script, HeadlessPlatform& platform);

// Runs one frame of the fixed clock.
void runFrame();

}  // namespace engine::headless
