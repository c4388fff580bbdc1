// engine/scheduler/scheduler.h - per-node timers.
//
// A timer runs a callback every frame (interval 0), every interval seconds,
// or once after a delay. A delay of 0 fires on the next frame's tick. A timer
// added during a tick first runs on the next tick. Callbacks may unschedule
// themselves or others. Timers of a node that leaves the running tree end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/deferred_list.h"
#include "engine/core/node.h"

namespace engine {

class Scheduler {
public:
    static Scheduler& instance();

    // `interval` and `delay` in seconds.
    void schedule(Node* target, const std::string& key, TimerFn fn, double interval, int repeat,
                  double delay);
    void unschedule(const Node* target, const std::string& key);
    void unscheduleAllFor(const Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;
    // Runs due timers of running targets, in order of scheduling.
    void update(double dt);
    void reset();
    std::size_t size() const;

private:
    struct Timer {
        Node* target;
        std::string key;
        TimerFn fn;
        double interval, delay, elapsed;
        int repeat;           // remaining repeats after the next fire; <0 forever
        bool started;         // delay has passed
        uint64_t startFrame;  // the director's frame count when scheduled
        bool dead;
    };
    struct TimerIsDead {
        bool operator()(const std::unique_ptr<Timer>& t) const { return t->dead; }
    };
    Timer* find(const Node* target, const std::string& key) const;
    // Held by pointer so that a timer stays put while its callback runs.
    DeferredList<std::unique_ptr<Timer>, TimerIsDead> timers_;
};

}  // namespace engine
