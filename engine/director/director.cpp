// engine/director/director.cpp - the frame loop, scene changes, transitions.
#include "engine/director/director.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/action_manager.h"
#include "engine/events/events.h"
#include "engine/scheduler/scheduler.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

const char* transitionName(TransitionKind kind) {
    switch (kind) {
        case TransitionKind::Fade:
            return "fade";
        case TransitionKind::RadialCW:
            return "radial_cw";
        case TransitionKind::None:
            break;
    }
    return "none";
}

// Writes the trace line of a scene request.
void traceSceneRequest(const char* op, const Scene* scene, TransitionKind kind, double duration) {
    if (!trace::enabled()) return;
    trace::emit("scene", {{"op", trace::str(op)},
                          {"scene", trace::str(scene ? scene->layerClassName() : std::string())},
                          {"transition", trace::str(transitionName(kind))},
                          {"duration", trace::numFloat(static_cast<float>(duration))}});
}

}  // namespace

Director& Director::instance() {
    // Never destroyed: scenes still running at process exit stay valid.
    static auto* director = new Director();
    return *director;
}

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene: a null scene");
    if (!scene) {
        log("runWithScene: the scene is null; nothing to run");
        return;
    }
    traceSceneRequest("run", scene, TransitionKind::None, 0.0);
    NodePtr owned = scene->weak_from_this().lock();
    if (!owned) {
        log("runWithScene: the scene was not created by the engine; nothing to run");
        return;
    }
    pending_ = std::move(owned);
    pendingKind_ = TransitionKind::None;
    pendingDuration_ = 0.0f;
}

void Director::replaceScene(Scene* scene) {
    replaceScene(scene, TransitionKind::None, 0.0f);
}

void Director::replaceScene(Scene* scene, TransitionKind kind, float duration) {
    assert(scene && "replaceScene: a null scene");
    if (!scene) {
        log("replaceScene: the scene is null; the running scene stays");
        return;
    }
    if (kind == TransitionKind::None) duration = 0.0f;
    traceSceneRequest("replace", scene, kind, duration);
    NodePtr owned = scene->weak_from_this().lock();
    if (!owned) {
        log("replaceScene: the scene was not created by the engine; the running scene stays");
        return;
    }
    pending_ = std::move(owned);
    pendingKind_ = duration > 0.0f ? kind : TransitionKind::None;
    pendingDuration_ = duration;
}

Scene* Director::runningScene() const {
    return static_cast<Scene*>(running_.get());
}

bool Director::isInTransition() const {
    return outgoing_ != nullptr;
}

void Director::pause() {
    if (paused_) return;
    paused_ = true;
    if (trace::enabled()) trace::emit("director", {{"op", trace::str("pause")}});
}

void Director::resume() {
    if (!paused_) return;
    paused_ = false;
    if (trace::enabled()) trace::emit("director", {{"op", trace::str("resume")}});
}

void Director::setAnimationInterval(double seconds) {
    if (!(seconds > 0.0)) {
        log("setAnimationInterval: %f s is not a usable interval; keeping %f s", seconds,
            interval_);
        return;
    }
    interval_ = seconds;
}

bool Director::isLeaving(const Node* node) const {
    if (!outgoing_ || !node) return false;
    while (node->parent()) node = node->parent();
    return node == outgoing_.get();
}

void Director::endScene(NodePtr& scene) {
    NodePtr ending = std::move(scene);
    if (ending && ending->isRunning()) ending->onExit();
    // Releasing the last reference frees the scene and its whole tree.
}

void Director::stepFrame(double dt) {
    ++frames_;
    time_ += dt;
    // The trace shows the frame clock, 1/60 s per frame, computed from the frame
    // count so that it does not pick up the rounding of a running sum.
    trace::setClock(static_cast<double>(frames_) / 60.0);

    // 1. Scene change: finish a transition whose time is up, then apply a
    //    pending change (plain, or the start of a transition).
    if (outgoing_ && !paused_) {
        transitionElapsed_ += dt;
        if (transitionElapsed_ >= transitionDuration_ - reachSlack(transitionDuration_)) {
            endScene(outgoing_);
            transition_ = TransitionKind::None;
        }
    }
    if (pending_) {
        NodePtr next = std::move(pending_);
        if (outgoing_) {
            // A new change cuts a running transition short.
            endScene(outgoing_);
            transition_ = TransitionKind::None;
        }
        if (next != running_) {
            if (running_ && pendingKind_ != TransitionKind::None) {
                // The old scene stays running under the transition.
                EventDispatcher::instance().cancelActiveTouch();
                outgoing_ = std::move(running_);
                transition_ = pendingKind_;
                transitionDuration_ = decimalValue(pendingDuration_);
                transitionElapsed_ = 0.0;
            } else {
                endScene(running_);
            }
            running_ = std::move(next);
            running_->setRunningRecursive(true);
        }
    }

    // 2. Tick: actions, then timers (particle systems run on timers of their own).
    if (!paused_) {
        ActionManager::instance().update(dt);
        Scheduler::instance().update(dt);
    }

    // The overlay counts its time whatever the scene does.
    if (overlayTick_) {
        const auto tick = overlayTick_;
        tick(dt);
    }

    // 3. Draw.
    if (drawHook_) drawHook_(frameInfo());

    // 4. Free the nodes nobody adopted.
    drainAutoreleasePool();
}

Node* Director::overlay() {
    if (!overlay_) {
        Node* root = Node::create();
        overlay_ = root->weak_from_this().lock();
        overlay_->setRunningRecursive(true);
    }
    return overlay_.get();
}

FrameInfo Director::frameInfo() const {
    FrameInfo info;
    info.scene = runningScene();
    if (overlay_ && !overlay_->children().empty()) info.overlay = overlay_.get();
    if (outgoing_) {
        info.outgoing = static_cast<const Scene*>(outgoing_.get());
        info.transition = transition_;
        info.progress =
            transitionDuration_ > 0.0
                ? static_cast<float>(std::clamp(transitionElapsed_ / transitionDuration_, 0.0, 1.0))
                : 1.0f;
    }
    return info;
}

void Director::reset() {
    endScene(outgoing_);
    endScene(running_);
    endScene(overlay_);
    overlayTick_ = nullptr;
    pending_.reset();
    pendingKind_ = TransitionKind::None;
    pendingDuration_ = 0.0f;
    transition_ = TransitionKind::None;
    transitionDuration_ = transitionElapsed_ = 0.0;
    ActionManager::instance().reset();
    Scheduler::instance().reset();
    EventDispatcher::instance().reset();
    drainAutoreleasePool();
    paused_ = false;
    interval_ = 1.0 / 60.0;
    time_ = 0.0;
    frames_ = 0;
    view_ = View();
    drawHook_ = nullptr;
    trace::setClock(0.0);
}

}  // namespace engine
