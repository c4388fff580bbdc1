// engine/platform/platform.h - the seam between the game's engine and what
// runs it: a window (engine/backend/sdl) or nothing at all
// (engine/backend/headless).
//
// A Platform is what scripted input (engine/script/runner.h) talks to, and
// all it needs of a backend:
// - the clock: the game time, and whether frames come at a fixed step;
// - the input feed: one touch (down, move, up, cancel) in the design space,
//   and key presses, taking the backend's own input path;
// - the shot: the frame as it is presented, written to a PNG file;
// - the lifecycle: the app going to the background and coming back.
// The frame loop itself (stepping the director, presenting) belongs to the
// backend: headless runs a fixed 1/60 s clock, a window follows real time.
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"
#include "engine/events/events.h"

namespace engine {

// What the app does when it goes to the background or comes back; installed
// by whoever owns the Application. Both are optional.
struct Lifecycle {
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

enum class ShotResult {
    Written,
    Failed,      // the frame could not be drawn or written (logged)
    NoRenderer,  // this platform has nothing to draw a frame with
};

// Renders the director's current frame into a PNG file; false (logged) when
// it cannot. The SDL backend has one that draws offscreen
// (engine/backend/sdl/offscreen_shot.h), for platforms with no window.
class FrameShooter {
public:
    virtual ~FrameShooter() = default;
    virtual bool shoot(const std::string& pngFile) = 0;
};

class Platform {
public:
    virtual ~Platform() = default;

    // --- the clock ---
    // Game seconds so far (the director's clock).
    virtual double now() const = 0;
    // Frames per second of a fixed clock (every frame is exactly 1 / this),
    // or 0 when frames follow real time.
    virtual int fixedFramesPerSecond() const = 0;

    // --- the input feed ---
    // Points are in the design space (origin bottom left), as a finger
    // lands on the game; each becomes the backend's own kind of touch.
    virtual void touchDown(Vec2 design) = 0;
    virtual void touchMove(Vec2 design) = 0;
    virtual void touchUp(Vec2 design) = 0;
    virtual void cancelTouch() = 0;
    // Presses and releases a key of the game.
    virtual void pressKey(KeyCode code) = 0;
    // The full-screen key (F11): never a key of the game.
    virtual void toggleFullScreen() = 0;

    // --- present and shot ---
    // True when a shot shows the frame that is drawn next (a window writes
    // what it presents, after the frame); false when it shows the frame
    // already there, so no frame needs to run for it.
    virtual bool shotWaitsForFrame() const = 0;
    virtual ShotResult shot(const std::string& pngFile) = 0;

    // --- the lifecycle ---
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
};

}  // namespace engine
