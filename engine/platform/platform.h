// engine/platform/platform.h - what a backend is: the one seam between the
// engine and what runs it.
//
// A backend runs the game somewhere: with no window at all
// (engine/backend/headless), in an SDL window on a desktop
// (engine/backend/sdl), in a browser page. It implements Platform, and
// installPlatform() plugs it into the engine; nothing else of the engine
// knows which backend runs. A backend supplies:
// - the frame step and the clock: stepFrame() runs one frame; the backend's
//   own loop (a desktop's while loop, a browser's animation frame callback)
//   calls it. A fixed clock (headless) makes every frame 1/60 s; a window's
//   follows real time;
// - input: touches and keys go to the event dispatcher
//   (engine/events/events.h) as the backend receives them; scripted input
//   (engine/script/runner.h) comes in through the input feed below and
//   takes the same path;
// - drawing and text: drawFrame() draws what the director hands it, and one
//   text measurer sizes text for labels and for the backend's own drawing;
// - sound: the audio device behind the audio facade
//   (engine/audio/audio_engine.h), or none;
// - the view size: the pixels of the surface the design space is stretched
//   over (engine/view/view.h);
// - where settings are kept: the folder of the settings store;
// - the host: what the game asks of the program around it
//   (engine/host/host.h), when the backend brings one.
//
// Promises of installPlatform (and of what it asks of a backend):
// - After installPlatform(&p): every director frame draws through
//   p.drawFrame(); labels and the backend's drawing measure text with
//   p.textMeasurer() (estimated sizes when it is null); the audio facade
//   plays through the device p.openAudio() opened (silence when null); the
//   view's frame is p.viewSize(); the settings store is opened in
//   p.settingsFolder() (unless it is empty); the host seam answers through
//   p.host() (unless it is null, which leaves the host seam as it was).
// - installPlatform(nullptr) takes every one of those out again: nothing is
//   drawn, text is estimated, sound is silent, the host installed by the
//   platform is removed. The store stays open.
// - The platform is not owned; it must outlive its installation. Install
//   it before the game starts, so that the first scene's text and music
//   reach the backend.
// - A backend whose surface changes size tells the view itself
//   (Director::instance().view().setFrameSize).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_engine.h"
#include "engine/core/math.h"
#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/host/host.h"
#include "engine/render/text_measurer.h"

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

    // --- the frame step and the clock ---
    // Runs one frame: the input that came in since the last one, the
    // director's frame (which draws through drawFrame) and its showing.
    // False once the backend is done (its window was closed, or it was
    // asked to quit): the loop that calls it stops.
    virtual bool stepFrame() = 0;
    // Game seconds so far (the director's clock).
    virtual double now() const { return Director::instance().time(); }
    // Frames per second of a fixed clock (every frame is exactly 1 / this),
    // or 0 when frames follow real time.
    virtual int fixedFramesPerSecond() const = 0;

    // --- the input feed (scripted input) ---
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

    // --- drawing and text ---
    // Draws one frame of the director (called from the frame's draw).
    virtual void drawFrame(const FrameInfo& frame) = 0;
    // The text measurer of labels and of the backend's own text; null for
    // estimated sizes. Owned by the platform.
    virtual TextMeasurer* textMeasurer() = 0;

    // --- sound ---
    // Opens the sound device, once, when the platform is installed; null
    // (after one log line of the backend's, if a device was expected) for
    // silence.
    virtual std::unique_ptr<AudioBackend> openAudio() = 0;

    // --- the view size ---
    // Pixels of the surface the design is stretched over.
    virtual Size viewSize() const = 0;
    // The physical size of the surface the design is letterboxed on (the
    // whole window or page, bars included), in millimetres; {0, 0} when it
    // is not known. Read at every layout, so a window that moves to another
    // display or changes shape answers anew.
    virtual Size screenMillimetres() const { return {}; }

    // --- where settings are kept ---
    // The settings store's folder; "" leaves the store as it is.
    virtual std::string settingsFolder() const = 0;

    // --- the host ---
    // The host the game talks to; null leaves the host seam as it is (the
    // Java host activity through JNI, unless another was installed).
    virtual Host* host() { return nullptr; }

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

// Plugs `platform` into the engine (see the promises above); null takes the
// installed one out.
void installPlatform(Platform* platform);
// The installed platform, or null.
Platform* installedPlatform();

// Millimetres of the installed platform's screen per design point, as the
// design is letterboxed on it (the smaller of the two axes' factors; pixels
// are square); 0 when there is no platform or it does not know its size.
float millimetresPerDesignPoint();

}  // namespace engine
