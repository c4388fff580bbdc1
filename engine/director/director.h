// engine/director/director.h - runs scenes frame by frame.
//
// Every frame runs the same steps, in this order:
//   1. apply a pending scene change (plain replace, or start a transition;
//      finish a transition whose time is up, ending the old scene);
//   2. tick: actions first, then timers, then particle systems (skipped
//      while paused);
//   3. draw (through the installed backend, engine/platform/platform.h);
//   4. free the nodes nobody adopted (autorelease pool).
// Input is not part of the frame: a backend hands touches and keys to the
// event dispatcher as they come, between frames.
//
// The overlay is a node tree of its own, above every scene:
// - it is drawn after the running scene and after any transition, so it is
//   on top of both, and a scene change neither ends nor hides it;
// - its touch and key listeners hear before the scene's (engine/events),
//   also while a transition runs;
// - its tick (setOverlayTick) runs every frame, paused or not, just before
//   the draw: what it shows over a paused game still counts its time;
// - reset() ends it with its children and drops the tick. The game clock advances by
// the `dt` each frame is given: 1/60 s in the headless backend, the measured
// frame time (clamped) in a window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/view/view.h"

namespace engine {

class RenderList;

enum class TransitionKind { None, Fade, RadialCW };

// What the renderer needs to draw a frame.
struct FrameInfo {
    const Scene* scene = nullptr;     // running (incoming during a transition)
    const Scene* outgoing = nullptr;  // non-null while a transition runs
    TransitionKind transition = TransitionKind::None;
    float progress = 1.0f;          // 0..1 through the transition
    const Node* overlay = nullptr;  // drawn last, over all of the above; null when empty
};

class Director {
public:
    static Director& instance();

    // Runs the first scene (takes effect at the start of the next frame).
    void runWithScene(Scene* scene);
    // Replaces the running scene at the start of the next frame; the old one
    // ends with its children, actions, timers and listeners.
    void replaceScene(Scene* scene);
    // Replaces with a transition: the new scene runs from the transition's
    // start, the old one ends when it finishes. Fade: 1 s through black;
    // RadialCW: clockwise radial wipe (the game uses 0.3 s).
    void replaceScene(Scene* scene, TransitionKind kind, float duration);
    Scene* runningScene() const;
    bool isInTransition() const;
    // True while `node` belongs to the scene a transition is taking away. Such
    // a scene is frozen: it is drawn fading out, but its actions and timers no
    // longer run, so a callback it had pending cannot change the scene again
    // behind the child's back (say, a quiz moving on after the back key).
    bool isLeaving(const Node* node) const;

    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return interval_; }

    // The view the game is shown in: its design size and the backend's
    // frame size. There is always one.
    View& view() { return view_; }
    const View& view() const { return view_; }
    // The design size.
    Size winSize() const { return view_.designSize(); }
    // The part of the design space that is visible: all of it (exact fit).
    Size visibleSize() const { return winSize(); }
    // View pixels (origin top left) -> design space (origin bottom left).
    Vec2 convertToGL(Vec2 viewPoint) const { return view_.viewToDesign(viewPoint); }

    // Runs one frame of `dt` seconds: scene change, tick, draw, free (above).
    void stepFrame(double dt);
    // Game clock: seconds of frames run so far (also while paused).
    double time() const { return time_; }
    uint64_t frameCount() const { return frames_; }
    FrameInfo frameInfo() const;

    // The overlay's root (see above): created on first use, always running.
    Node* overlay();
    // Runs every frame with its `dt`, paused or not, before the draw.
    void setOverlayTick(std::function<void(double dt)> tick) { overlayTick_ = std::move(tick); }

    // Called by the frame to draw. installPlatform (engine/platform/platform.h)
    // sets it to the backend's drawFrame; tests set their own.
    using DrawHook = std::function<void(const FrameInfo&)>;
    void setDrawHook(DrawHook hook) { drawHook_ = std::move(hook); }

    // Ends the running scene and forgets everything (tests and shutdown).
    void reset();

private:
    Director() = default;
    void endScene(NodePtr& scene);
    NodePtr running_;
    NodePtr pending_;
    NodePtr outgoing_;
    NodePtr overlay_;
    std::function<void(double)> overlayTick_;
    TransitionKind pendingKind_ = TransitionKind::None;
    float pendingDuration_ = 0.0f;
    TransitionKind transition_ = TransitionKind::None;
    double transitionDuration_ = 0.0;
    double transitionElapsed_ = 0.0;
    bool paused_ = false;
    double interval_ = 1.0 / 60.0;
    double time_ = 0.0;
    uint64_t frames_ = 0;
    View view_;
    DrawHook drawHook_;
};

}  // namespace engine
