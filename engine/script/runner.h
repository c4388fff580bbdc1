// engine/script/runner.h - the one interpreter of scripts, for every backend.
//
// A Runner plays a parsed script against a Platform, one frame at a time:
// the backend's frame loop calls beforeFrame() before each frame and
// afterDraw() once the frame is drawn. Commands run between frames, in order,
// until one needs frames to pass:
// - `wait S` and `frames N` count the game clock. On a fixed clock (headless)
//   `wait S` is S seconds rounded up to whole frames; on a clock that follows
//   real time (a window) it lasts until the game time has grown by S.
// - `shot` on a platform whose shots show the next frame lets that frame run
//   and writes it in afterDraw(); otherwise it is written at once.
// Touches, keys and the lifecycle go to the platform's input feed, so a
// scripted touch takes the backend's own input path. A failed shot is told
// on standard error ("line N: shot FILE failed") and the run goes on.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/platform/platform.h"
#include "engine/script/script.h"

namespace engine::script {

class Runner {
public:
    // `script` must have no parse error (a debug build stops on one); it is
    // not copied: it and `platform` must outlive the runner.
    Runner(const Script& script, Platform& platform);
    Runner(Script&& script, Platform& platform) = delete;  // it would not outlive the runner

    // Runs the commands that are due before the next frame. True when a
    // frame should run; false once the script has ended (no frame needed).
    bool beforeFrame();
    // The frame is drawn: writes a shot that waited for it.
    void afterDraw();
    // False when a shot could not be written.
    bool shotsOk() const { return shotsOk_; }

private:
    // True when the current command still needs frames.
    bool waiting() const;
    void run(const Command& c);
    void shoot(const Command& c);

    const Script& script_;
    Platform& platform_;
    std::size_t next_ = 0;
    long framesLeft_ = 0;
    std::optional<double> waitUntil_;
    std::optional<Command> pendingShot_;
    bool shotsOk_ = true;
};

}  // namespace engine::script
