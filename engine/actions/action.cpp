// engine/actions/action.cpp - interval, instant and combining actions, easing.
#include "engine/actions/action.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/action_manager.h"
#include "engine/core/node.h"
#include "engine/nodes/sprite.h"
#include "engine/system/log.h"

namespace engine {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Linear blend that lands exactly on `to` at t = 1 (eased t may overshoot 1).
float lerp(float from, float to, float t) {
    return t == 1.0f ? to : from + (to - from) * t;
}

Vec2 lerp(Vec2 from, Vec2 to, float t) {
    return {lerp(from.x, to.x, t), lerp(from.y, to.y, t)};
}

// --- interval actions -------------------------------------------------------

class MoveTo : public IntervalAction {
public:
    MoveTo(double d, Vec2 to) : IntervalAction(d), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->position();
    }
    void update(float t) override { target_->setPosition(lerp(from_, to_, t)); }
    ActionPtr clone() const override { return std::make_unique<MoveTo>(duration_, to_); }

private:
    Vec2 to_, from_;
};

// The value a relative action writes: the blend from `from` by `delta`, moved
// by `shift`, the sum of what others changed since the action started. The
// shift is summed in double and the value rounded to float once, so that
// relative actions overlapping on one node end exactly on the sum of their
// deltas. Unshifted, the value is the plain float blend.
class RelativeTrack {
public:
    void start(float value) {
        from_ = last_ = value;
        shift_ = 0.0;
        shifted_ = false;
    }
    float valueAt(float now, float delta, float t) {
        if (now != last_) {
            shift_ += static_cast<double>(now) - static_cast<double>(last_);
            shifted_ = true;
        }
        if (!shifted_) {
            last_ = lerp(from_, from_ + delta, t);
        } else {
            const double step = t == 1.0f ? delta : static_cast<double>(delta) * t;
            last_ = static_cast<float>(static_cast<double>(from_) + shift_ + step);
        }
        return last_;
    }

private:
    float from_ = 0.0f, last_ = 0.0f;
    double shift_ = 0.0;
    bool shifted_ = false;
};

// Relative actions add their own step to the node's current value: whatever
// else moved the node since their last step (another relative action, the
// game) shifts their base, so overlapping relative actions sum and each one
// ends with its full delta applied.
class MoveBy : public IntervalAction {
public:
    MoveBy(double d, Vec2 delta) : IntervalAction(d), delta_(delta) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        x_.start(target->position().x);
        y_.start(target->position().y);
    }
    void update(float t) override {
        const Vec2 now = target_->position();
        target_->setPosition(x_.valueAt(now.x, delta_.x, t), y_.valueAt(now.y, delta_.y, t));
    }
    ActionPtr clone() const override { return std::make_unique<MoveBy>(duration_, delta_); }

private:
    Vec2 delta_;
    RelativeTrack x_, y_;
};

class ScaleTo : public IntervalAction {
public:
    ScaleTo(double d, float sx, float sy) : IntervalAction(d), toX_(sx), toY_(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(float t) override {
        target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }
    ActionPtr clone() const override { return std::make_unique<ScaleTo>(duration_, toX_, toY_); }

private:
    float toX_, toY_, fromX_ = 1.0f, fromY_ = 1.0f;
};

// Turns the shorter way round and ends exactly on the given angle: it starts
// from the angle equal to the current one that lies within 180 degrees of it.
class RotateTo : public IntervalAction {
public:
    RotateTo(double d, float degrees) : IntervalAction(d), to_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        float diff = std::fmod(to_ - target->rotation(), 360.0f);
        if (diff > 180.0f) diff -= 360.0f;
        if (diff < -180.0f) diff += 360.0f;
        from_ = to_ - diff;
    }
    void update(float t) override { target_->setRotation(lerp(from_, to_, t)); }
    ActionPtr clone() const override { return std::make_unique<RotateTo>(duration_, to_); }

private:
    float to_, from_ = 0.0f;
};

// Relative, like MoveBy: steps add to the current rotation.
class RotateBy : public IntervalAction {
public:
    RotateBy(double d, float degrees) : IntervalAction(d), delta_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        angle_.start(target->rotation());
    }
    void update(float t) override {
        target_->setRotation(angle_.valueAt(target_->rotation(), delta_, t));
    }
    ActionPtr clone() const override { return std::make_unique<RotateBy>(duration_, delta_); }

private:
    float delta_;
    RelativeTrack angle_;
};

class Delay : public IntervalAction {
public:
    explicit Delay(double d) : IntervalAction(d) {}
    void update(float) override {}
    ActionPtr clone() const override { return std::make_unique<Delay>(duration_); }
};

// Shows frame i of n while t lies in [i/n, (i+1)/n); the last frame at t = 1.
class Animate : public IntervalAction {
public:
    Animate(std::vector<std::string> frames, double perFrame)
        : IntervalAction(perFrame * static_cast<double>(frames.size())),
          frames_(std::move(frames)),
          perFrame_(perFrame) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        shown_ = -1;
    }
    void update(float t) override {
        if (frames_.empty()) return;
        const int n = static_cast<int>(frames_.size());
        int index = static_cast<int>(std::floor(static_cast<double>(t) * n + 1e-6));
        index = std::clamp(index, 0, n - 1);
        if (index == shown_) return;
        shown_ = index;
        if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setImage(frames_[index]);
    }
    ActionPtr clone() const override { return std::make_unique<Animate>(frames_, perFrame_); }

private:
    std::vector<std::string> frames_;
    double perFrame_;
    int shown_ = -1;
};

enum class EaseKind { ElasticIn, ElasticOut, ElasticInOut, BackOut };

// Runs an interval action with its time bent by an easing curve.
class Eased : public IntervalAction {
public:
    Eased(std::unique_ptr<IntervalAction> inner, EaseKind kind, float period)
        : IntervalAction(inner->duration()),
          inner_(std::move(inner)),
          kind_(kind),
          period_(period) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    void update(float t) override { inner_->update(curve(t)); }
    ActionPtr clone() const override {
        ActionPtr copy = inner_->clone();
        std::unique_ptr<IntervalAction> typed(static_cast<IntervalAction*>(copy.release()));
        return std::make_unique<Eased>(std::move(typed), kind_, period_);
    }

private:
    float curve(float t) const {
        switch (kind_) {
            case EaseKind::ElasticIn:
                return ease::elasticIn(t, period_);
            case EaseKind::ElasticOut:
                return ease::elasticOut(t, period_);
            case EaseKind::ElasticInOut:
                return ease::elasticInOut(t, period_);
            case EaseKind::BackOut:
                return ease::backOut(t);
        }
        return t;
    }
    std::unique_ptr<IntervalAction> inner_;
    EaseKind kind_;
    float period_;
};

// --- instant actions ----------------------------------------------------------

// Does its work once, on the first step, and hands back all of that step's time.
class Instant : public Action {
public:
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    double step(double dt) override {
        if (!done_) {
            done_ = true;
            run();
        }
        return dt;
    }
    bool done() const override { return done_; }
    double duration() const override { return 0.0; }

protected:
    virtual void run() = 0;

private:
    bool done_ = false;
};

class Visibility : public Instant {
public:
    explicit Visibility(bool visible) : visible_(visible) {}
    ActionPtr clone() const override { return std::make_unique<Visibility>(visible_); }

protected:
    void run() override { target_->setVisible(visible_); }

private:
    bool visible_;
};

class Place : public Instant {
public:
    explicit Place(Vec2 p) : p_(p) {}
    ActionPtr clone() const override { return std::make_unique<Place>(p_); }

protected:
    void run() override { target_->setPosition(p_); }

private:
    Vec2 p_;
};

class Call : public Instant {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    ActionPtr clone() const override { return std::make_unique<Call>(fn_); }

protected:
    void run() override {
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

// --- combinators --------------------------------------------------------------

// Runs its actions one after another within the same steps: the time one
// action leaves over goes to the next, and instant actions that are reached
// run at once, in order. Once a callback stops it, nothing after it runs.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> items) : items_(std::move(items)) {}
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        if (!items_.empty()) items_[0]->start(target);
    }
    double step(double dt) override {
        double left = dt;
        while (index_ < items_.size()) {
            Action& current = *items_[index_];
            left = current.step(left);
            if (ActionManager::instance().isCurrentStopped()) return 0.0;
            if (!current.done()) return 0.0;
            if (++index_ < items_.size()) items_[index_]->start(target_);
        }
        return left;
    }
    bool done() const override { return index_ >= items_.size(); }
    double duration() const override {
        double total = 0.0;
        for (const ActionPtr& a : items_) {
            if (a->duration() < 0) return -1.0;
            total += a->duration();
        }
        return total;
    }
    ActionPtr clone() const override {
        std::vector<ActionPtr> copies;
        copies.reserve(items_.size());
        for (const ActionPtr& a : items_) copies.push_back(a->clone());
        return std::make_unique<Sequence>(std::move(copies));
    }

private:
    std::vector<ActionPtr> items_;
    std::size_t index_ = 0;
};

// Restarts its action each time it finishes, carrying the leftover time into
// the next round. An action without duration restarts once per step, so the
// loop can never spin within one frame.
class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    double step(double dt) override {
        double left = inner_->step(dt);
        for (int rounds = 0; inner_->done(); ++rounds) {
            if (ActionManager::instance().isCurrentStopped()) break;
            inner_->start(target_);
            if (inner_->duration() <= 0.0 || rounds >= 1000) break;
            left = inner_->step(left);
        }
        return 0.0;
    }
    bool done() const override { return false; }
    double duration() const override { return -1.0; }
    ActionPtr clone() const override { return std::make_unique<RepeatForever>(inner_->clone()); }

private:
    ActionPtr inner_;
};

// Wraps an interval action in an easing; anything else runs unchanged.
ActionPtr makeEased(ActionPtr action, EaseKind kind, float period) {
    if (!action) return nullptr;
    auto* interval = dynamic_cast<IntervalAction*>(action.get());
    if (!interval) {
        log("easing applies only to timed actions; the action runs without it");
        return action;
    }
    std::unique_ptr<IntervalAction> typed(interval);
    static_cast<void>(action.release());  // now owned by `typed`
    return std::make_unique<Eased>(std::move(typed), kind, period);
}

}  // namespace

// --- base classes ---------------------------------------------------------------

void Action::start(Node* target) {
    target_ = target;
}

void IntervalAction::start(Node* target) {
    Action::start(target);
    elapsed_ = 0.0;
    done_ = false;
}

double IntervalAction::step(double dt) {
    if (done_) return dt;
    elapsed_ += dt;
    if (duration_ <= 0.0 || elapsed_ >= duration_ - reachSlack(duration_)) {
        done_ = true;
        update(1.0f);
        return std::max(0.0, elapsed_ - std::max(duration_, 0.0));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0.0;
}

// --- easing -------------------------------------------------------------------

namespace ease {

float elasticIn(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float s = period / 4.0f;
    const float u = t - 1.0f;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float elasticInOut(float t, float period) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    const float s = period / 4.0f;
    const float u = t * 2.0f - 1.0f;
    if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
    return std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / period) * 0.5f + 1.0f;
}

float backOut(float t) {
    if (t <= 0.0f || t >= 1.0f) return t <= 0.0f ? 0.0f : 1.0f;
    constexpr float overshoot = 1.70158f;
    const float u = t - 1.0f;
    return u * u * ((overshoot + 1.0f) * u + overshoot) + 1.0f;
}

}  // namespace ease

// --- factories ------------------------------------------------------------------

namespace act {

ActionPtr moveTo(double d, Vec2 to) {
    return std::make_unique<MoveTo>(d, to);
}
ActionPtr moveBy(double d, Vec2 delta) {
    return std::make_unique<MoveBy>(d, delta);
}
ActionPtr scaleTo(double d, float s) {
    return std::make_unique<ScaleTo>(d, s, s);
}
ActionPtr scaleTo(double d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy);
}
ActionPtr rotateTo(double d, float degrees) {
    return std::make_unique<RotateTo>(d, degrees);
}
ActionPtr rotateBy(double d, float degrees) {
    return std::make_unique<RotateBy>(d, degrees);
}
ActionPtr delay(double d) {
    return std::make_unique<Delay>(d);
}
ActionPtr hide() {
    return std::make_unique<Visibility>(false);
}
ActionPtr show() {
    return std::make_unique<Visibility>(true);
}
ActionPtr place(Vec2 p) {
    return std::make_unique<Place>(p);
}
ActionPtr call(std::function<void()> fn) {
    return std::make_unique<Call>(std::move(fn));
}

ActionPtr sequence(std::vector<ActionPtr> actions) {
    std::vector<ActionPtr> kept;
    kept.reserve(actions.size());
    for (ActionPtr& a : actions) {
        if (a) kept.push_back(std::move(a));
    }
    if (kept.size() != actions.size()) log("sequence: null actions were left out");
    return std::make_unique<Sequence>(std::move(kept));
}

ActionPtr repeatForever(ActionPtr action) {
    if (!action) {
        log("repeatForever: the action is null");
        return nullptr;
    }
    return std::make_unique<RepeatForever>(std::move(action));
}

ActionPtr animate(std::vector<std::string> frames, double perFrame) {
    return std::make_unique<Animate>(std::move(frames), perFrame);
}

ActionPtr easeElasticIn(ActionPtr action, float period) {
    return makeEased(std::move(action), EaseKind::ElasticIn, period);
}
ActionPtr easeElasticOut(ActionPtr action, float period) {
    return makeEased(std::move(action), EaseKind::ElasticOut, period);
}
ActionPtr easeElasticInOut(ActionPtr action, float period) {
    return makeEased(std::move(action), EaseKind::ElasticInOut, period);
}
ActionPtr easeBackOut(ActionPtr action) {
    return makeEased(std::move(action), EaseKind::BackOut, 0.0f);
}

}  // namespace act

}  // namespace engine
