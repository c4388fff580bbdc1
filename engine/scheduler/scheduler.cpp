// engine/scheduler/scheduler.cpp - per-node timers in order of scheduling.
#include "engine/scheduler/scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/director/director.h"
#include "engine/system/log.h"

namespace engine {

Scheduler& Scheduler::instance() {
    // Never destroyed: nodes freed at process exit still find it.
    static auto* scheduler = new Scheduler();
    return *scheduler;
}

Scheduler::Timer* Scheduler::find(const Node* target, const std::string& key) const {
    for (const auto& t : timers_.items()) {
        if (!t->dead && t->target == target && t->key == key) return t.get();
    }
    return nullptr;
}

void Scheduler::schedule(Node* target, const std::string& key, TimerFn fn, double interval,
                         int repeat, double delay) {
    assert(target && "schedule: null target");
    assert(fn && "schedule: null callback");
    if (!target) return;
    if (!fn) {
        log("schedule: no callback for \"%s\"; nothing scheduled", key.c_str());
        return;
    }
    const double every = std::max(0.0, interval);
    if (Timer* existing = find(target, key)) {
        // Same key: the timer keeps its progress and takes the new settings.
        existing->fn = std::move(fn);
        existing->interval = every;
        existing->repeat = repeat;
        return;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = every;
    t->delay = std::max(0.0, delay);
    t->elapsed = 0.0;
    t->repeat = repeat;
    t->started = t->delay <= 0.0;
    t->startFrame = Director::instance().frameCount();
    t->dead = false;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(const Node* target, const std::string& key) {
    if (Timer* t = find(target, key)) {
        t->dead = true;
        timers_.sweep();
    }
}

void Scheduler::unscheduleAllFor(const Node* target) {
    bool any = false;
    for (auto& t : timers_.items()) {
        if (t->target == target && !t->dead) t->dead = any = true;
    }
    if (any) timers_.sweep();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

void Scheduler::update(double dt) {
    if (timers_.inPass()) return;
    DeferredList<std::unique_ptr<Timer>, TimerIsDead>::Pass pass(timers_);
    std::vector<std::unique_ptr<Timer>>& timers = timers_.items();
    const uint64_t frame = Director::instance().frameCount();
    // Timers added during this update sit past `count` and first run next frame.
    const std::size_t count = timers.size();
    for (std::size_t i = 0; i < count && i < timers.size(); ++i) {
        Timer* t = timers[i].get();
        if (t->dead || t->startFrame >= frame || !t->target->isRunning()) continue;
        if (Director::instance().isLeaving(t->target)) continue;
        t->elapsed += dt;
        double firedAfter = 0.0;
        if (!t->started) {
            if (t->elapsed < t->delay - reachSlack(t->delay)) continue;
            t->started = true;
            firedAfter = t->elapsed;
            t->elapsed = std::max(0.0, t->elapsed - t->delay);
        } else {
            if (t->elapsed < t->interval - reachSlack(t->interval)) continue;
            firedAfter = t->elapsed;
            t->elapsed = t->interval > 0.0 ? std::max(0.0, t->elapsed - t->interval) : 0.0;
            // Never fire twice in a frame: a long frame does not cause a burst.
            if (t->interval > 0.0 && t->elapsed > t->interval) t->elapsed = 0.0;
        }
        if (t->repeat == 0) {
            t->dead = true;
        } else if (t->repeat > 0) {
            --t->repeat;
        }
        // Keeps the node alive while its callback runs, and runs a copy of
        // the callback so that rescheduling the key from inside is harmless.
        NodePtr keep = t->target->weak_from_this().lock();
        TimerFn fn = t->fn;
        fn(static_cast<float>(firedAfter));
    }
}

void Scheduler::reset() {
    timers_.clear();
}

std::size_t Scheduler::size() const {
    return timers_.liveCount();
}

}  // namespace engine
