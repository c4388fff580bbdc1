// tests/screens/screen_steps.h - small helpers shared by the menu tests.
//
// On top of the shared script steps: the way to the level screen's popup,
// taps on the settings panels' entries, and queries over a run's trace (the
// first time of an event, log lines, event indices) and a dump's node tree.
// Times come from the trace's frame clock, never from the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/script_steps.h"

namespace tovimo::test::screens {

// The main panel's stack stands at (930, 700) on screen, the activities' at (80, 700).
inline constexpr double kMainPanelX = 930.0, kPlayPanelX = 80.0, kPanelTopY = 700.0;

// From launch to the locked level 2 popup on the level screen.
inline const std::string kToPopup = kToLevel + kTapNext + "wait 1.1\n" + kTapLevel + "wait 0.5\n";

// "tap X Y" at a point of a panel stack: entry `index` (1..5) of an open stack.
inline std::string tapPanelEntry(double x, int index) {
    return "tap " + std::to_string(x) + " " + std::to_string(kPanelTopY - (index - 1) * 100.0) +
           "\n";
}

// Time of the first matching event, or -1 when there is none.
inline double firstTime(const RunResult& run, const std::string& ev,
                        const json& fields = json::object()) {
    std::vector<double> times = timesOf(run, ev, fields);
    return times.empty() ? -1.0 : times.front();
}

// Times of every "log" line with exactly `text`.
inline std::vector<double> logTimes(const RunResult& run, const std::string& text) {
    return timesOf(run, "log", {{"text", text}});
}

// Index of the first event matching, at or after `from`; -1 when none.
inline long indexOf(const RunResult& run, const std::function<bool(const json&)>& pred,
                    long from = 0) {
    for (long i = from; i < static_cast<long>(run.events.size()); ++i) {
        if (pred(run.events[i])) return i;
    }
    return -1;
}

// The node whose path is the parent path of `node` (null json for the root).
inline json parentOf(const json& dump, const json& node) {
    const std::string path = node["path"].get<std::string>();
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return json();
    std::vector<json> found = findNodes(dump, "path", path.substr(0, dot));
    return found.empty() ? json() : found.front();
}

}  // namespace tovimo::test::screens
