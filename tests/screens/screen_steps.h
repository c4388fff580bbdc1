// tests/screens/screen_steps.h - small helpers shared by the menu tests.
//
// Script snippets that bring a headless run to a given screen, and queries
// over a run's trace: events by kind and field, their times, and a dump's
// nodes by image or class. Times come from the trace's frame clock, never
// from the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace tovimo::test::screens {

inline constexpr double kFrame = 1.0 / 60.0;

// Screen points of the menus' buttons in the 1024 x 768 design space.
inline constexpr const char* kTapPlay = "tap 400 250\n";
inline constexpr const char* kTapNext = "tap 964 385\n";
inline constexpr const char* kTapPrevious = "tap 60 385\n";
inline constexpr const char* kTapLevel = "tap 530 384\n";
inline constexpr const char* kTapHome = "tap 76 700\n";
inline constexpr const char* kTapRate = "tap 391 293\n";
inline constexpr const char* kTapCancel = "tap 642 293\n";
// The main panel's stack stands at (930, 700) on screen, the activities' at (80, 700).
inline constexpr double kMainPanelX = 930.0, kPlayPanelX = 80.0, kPanelTopY = 700.0;

// From launch to a main screen that has finished fading in (the loading
// screen leaves at 10 s behind a 1 s fade).
inline const std::string kToMain = "wait 11.2\n";
// From launch to a level screen that has finished fading in.
inline const std::string kToLevel = kToMain + kTapPlay + "wait 1.5\n";
// From launch to the locked level 2 popup on the level screen.
inline const std::string kToPopup = kToLevel + kTapNext + "wait 1.1\n" + kTapLevel + "wait 0.5\n";

// "tap X Y" at a point of a panel stack: entry `index` (1..5) of an open stack.
inline std::string tapPanelEntry(double x, int index) {
    return "tap " + std::to_string(x) + " " + std::to_string(kPanelTopY - (index - 1) * 100.0) +
           "\n";
}

// Events of kind `ev` whose fields all match `fields` (a JSON object).
inline std::vector<json> eventsWhere(const RunResult& run, const std::string& ev,
                                     const json& fields = json::object()) {
    std::vector<json> out;
    for (const json& e : run.all(ev)) {
        bool match = true;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (!e.contains(it.key()) || e[it.key()] != it.value()) match = false;
        }
        if (match) out.push_back(e);
    }
    return out;
}

// Number of events of kind `ev` matching `fields`.
inline std::size_t countWhere(const RunResult& run, const std::string& ev,
                              const json& fields = json::object()) {
    return eventsWhere(run, ev, fields).size();
}

// Time of the first matching event, or -1 when there is none.
inline double firstTime(const RunResult& run, const std::string& ev,
                        const json& fields = json::object()) {
    std::vector<json> found = eventsWhere(run, ev, fields);
    return found.empty() ? -1.0 : found.front()["t"].get<double>();
}

// Times of every "log" line with exactly `text`.
inline std::vector<double> logTimes(const RunResult& run, const std::string& text) {
    std::vector<double> out;
    for (const json& e : eventsWhere(run, "log", {{"text", text}})) {
        out.push_back(e["t"].get<double>());
    }
    return out;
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

// True when |a - b| is within `frames` frames.
inline bool nearTime(double a, double b, double frames = 2.0) {
    return std::fabs(a - b) <= frames * kFrame + 1e-9;
}

// Runs `script`, expecting a clean exit.
inline RunResult runOk(const std::string& script, const RunOptions& options = {}) {
    RunResult run = runHeadless(script, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return run;
}

}  // namespace tovimo::test::screens
