// tests/e2e/tour_steps.h - checking that a tour's trace shows its steps in
// order.
//
// A tour is a committed headless script that walks through the game. Its
// test lists what the trace must show, step by step: an event with given
// fields, or a dump of a given scene that holds (or lacks) a layer class.
// expectInOrder() walks the trace once and finds each step after the one
// before it, optionally at a fixed game time or a fixed time after the step
// before. Times come from the trace's frame clock, never from the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/script_steps.h"

namespace tovimo::test::e2e {

// A committed file of the source tree, by its path from the tree's root.
inline std::string sourceFile(const std::string& relative) {
    const std::string path = std::string(TOVIMO_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when every field of `fields` (a JSON object) is in `e` with that value.
inline bool hasFields(const json& e, const json& fields) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!e.contains(it.key()) || e[it.key()] != it.value()) return false;
    }
    return true;
}

// True when a dump holds a node of the game's layer class `layerClass`.
inline bool dumpHasClass(const json& dump, const std::string& layerClass) {
    return !findNodes(dump, "class", layerClass).empty();
}

// One step that the trace must show after the step before it.
struct Step {
    std::string what;                        // names the step in failure messages
    std::function<bool(const json&)> match;  // does this event show the step?
    double at = -1.0;                        // game time the step must happen at, or -1
    double after = -1.0;                     // seconds after the step before, or -1

    // The same step, required at game time `t`.
    Step atTime(double t) const {
        Step s = *this;
        s.at = t;
        return s;
    }
    // The same step, required `seconds` after the step before it.
    Step secondsAfter(double seconds) const {
        Step s = *this;
        s.after = seconds;
        return s;
    }
};

// A step shown by an event of kind `ev` with the given fields.
inline Step event(const std::string& what, const std::string& ev, const json& fields) {
    return {what, [ev, fields](const json& e) {
                return e.value("ev", "") == ev && hasFields(e, fields);
            }};
}

// A step shown by a dump of `scene`; when `layerClass` is given, the dump
// must hold a node of that class (`present`) or none (`!present`).
inline Step dumpOf(const std::string& what, const std::string& scene,
                   const std::string& layerClass = "", bool present = true) {
    return {what, [scene, layerClass, present](const json& e) {
                if (e.value("ev", "") != "dump" || e.value("scene", "") != scene) return false;
                return layerClass.empty() || dumpHasClass(e, layerClass) == present;
            }};
}

// Walks the trace and expects the steps in order; returns the index of each
// step's event (-1 from the first step that is missing on).
inline std::vector<long> expectInOrder(const RunResult& run, const std::vector<Step>& steps) {
    std::vector<long> found;
    long from = 0;
    double previous = 0.0;
    for (const Step& step : steps) {
        long index = -1;
        for (long i = from; i < static_cast<long>(run.events.size()); ++i) {
            if (step.match(run.events[i])) {
                index = i;
                break;
            }
        }
        if (index < 0) {
            ADD_FAILURE() << "the trace lacks \"" << step.what << "\" after t=" << previous;
            found.resize(steps.size(), -1);
            return found;
        }
        const double t = run.events[index].value("t", 0.0);
        if (step.at >= 0) {
            EXPECT_TRUE(nearTime(t, step.at)) << step.what << " at t=" << t << ", not " << step.at;
        }
        if (step.after >= 0) {
            EXPECT_TRUE(nearTime(t, previous + step.after))
                << step.what << " at t=" << t << ", not " << step.after
                << " s after t=" << previous;
        }
        found.push_back(index);
        from = index + 1;
        previous = t;
    }
    return found;
}

}  // namespace tovimo::test::e2e
