// engine/actions/action.h - timed steps that change a node.
//
// An action is a small object: start(target) once, then step(dt) every frame
// until done(). Interval actions map elapsed time to t in [0, 1] and apply
// update(t); easing wraps an action and passes ease(t) instead. Sequences and
// repeats carry the time left over by one step into the next, so chains do
// not drift: an action started at game time T with duration d ends on the
// frame at T + d (never later than one frame after it).
//
// Order: a node's actions advance in the order in which they were started,
// so within a frame a later absolute action (moveTo, rotateTo, scaleTo) on
// the same property prevails. Relative actions (moveBy, rotateBy) instead add
// their own step to the current value each frame: overlapping ones sum, and
// each ends with its full delta applied.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Node;
class Action;
using ActionPtr = std::unique_ptr<Action>;

class Action {
public:
    virtual ~Action() = default;
    // Binds the action to its target and records start values.
    virtual void start(Node* target);
    // Advances by dt seconds. Returns the part of dt that was not needed
    // (> 0 only on the step that finishes the action).
    virtual double step(double dt) = 0;
    virtual bool done() const = 0;
    // Total duration in seconds (0 for instant actions, <0 for endless ones).
    virtual double duration() const = 0;
    // A fresh copy in its initial state (for repeat and sequence restarts).
    virtual ActionPtr clone() const = 0;
    Node* target() const { return target_; }

protected:
    Node* target_ = nullptr;
};

// An action with a duration that applies update(t), t from 0 to 1.
class IntervalAction : public Action {
public:
    explicit IntervalAction(double duration) : duration_(duration) {}
    void start(Node* target) override;
    double step(double dt) override;
    bool done() const override { return done_; }
    double duration() const override { return duration_; }
    virtual void update(float t) = 0;

protected:
    double duration_;
    double elapsed_ = 0.0;
    bool done_ = false;
};

// Easing: pure functions of t in [0, 1], with f(0) = 0 and f(1) = 1.
namespace ease {
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
float backOut(float t);
}  // namespace ease

// Factories. Every returned action is fresh and unstarted. Durations are in
// seconds.
namespace act {
ActionPtr moveTo(double d, Vec2 to);
ActionPtr moveBy(double d, Vec2 delta);
ActionPtr scaleTo(double d, float s);
ActionPtr scaleTo(double d, float sx, float sy);
ActionPtr rotateTo(double d, float degrees);
ActionPtr rotateBy(double d, float degrees);
ActionPtr delay(double d);
ActionPtr hide();
ActionPtr show();
// Moves the target at once.
ActionPtr place(Vec2 p);
// Runs fn once when reached.
ActionPtr call(std::function<void()> fn);
// Runs the actions one after another.
ActionPtr sequence(std::vector<ActionPtr> actions);
template <class... A>
ActionPtr seq(A&&... a) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(a)), ...);
    return sequence(std::move(v));
}
// Restarts the action for ever; never done.
ActionPtr repeatForever(ActionPtr action);
// Shows each image in turn on the target sprite, `perFrame` seconds each.
ActionPtr animate(std::vector<std::string> frames, double perFrame);
ActionPtr easeElasticIn(ActionPtr action, float period = 0.3f);
ActionPtr easeElasticOut(ActionPtr action, float period = 0.3f);
ActionPtr easeElasticInOut(ActionPtr action, float period = 0.3f);
ActionPtr easeBackOut(ActionPtr action);
}  // namespace act

}  // namespace engine
