// tests/support/script_steps.h - script steps and trace queries that the
// end-to-end suites share.
//
// The screen points of the menu buttons, the script snippets that walk a
// headless run from start-up to the main screen and the level screen, a run
// that must exit cleanly, and queries over a run's trace: events by kind and
// field, their frame-clock times, and the sound effects started from a given
// time on. Times come from the trace's frame clock, never from the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/headless_run.h"

namespace tovimo::test {

// One frame of the game clock.
inline constexpr double kFrame = 1.0 / 60.0;

// Screen points of the menus' buttons in the 1024 x 768 design space.
inline constexpr const char* kTapPlay = "tap 400 250\n";
inline constexpr const char* kTapNext = "tap 964 385\n";
inline constexpr const char* kTapPrevious = "tap 60 385\n";
inline constexpr const char* kTapLevel = "tap 530 384\n";
inline constexpr const char* kTapHome = "tap 76 700\n";
inline constexpr const char* kTapRate = "tap 391 293\n";
inline constexpr const char* kTapCancel = "tap 642 293\n";

// From launch to a main screen that has finished fading in (the loading
// screen leaves at 10 s behind a 1 s fade).
inline const std::string kToMain = "wait 11.2\n";
// From launch to a level screen that has finished fading in.
inline const std::string kToLevel = kToMain + kTapPlay + "wait 1.5\n";

// Runs `script`, expecting a clean exit.
inline RunResult runOk(const std::string& script, const RunOptions& options = {}) {
    RunResult run = runHeadless(script, options);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    return run;
}

// Events of kind `ev` whose fields all equal those of `fields` (a JSON object).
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

// Times of the matching events, in order.
inline std::vector<double> timesOf(const RunResult& run, const std::string& ev,
                                   const json& fields = json::object()) {
    std::vector<double> out;
    for (const json& e : eventsWhere(run, ev, fields)) out.push_back(e["t"].get<double>());
    return out;
}

// True when |a - b| is within `frames` frames.
inline bool nearTime(double a, double b, double frames = 2.0) {
    return std::fabs(a - b) <= frames * kFrame + 1e-9;
}

// A sound effect as the trace recorded it.
struct Sound {
    double t;
    std::string file;
};

// Every sound effect started at or after game time `from`, in order.
inline std::vector<Sound> soundsFrom(const RunResult& run, double from) {
    std::vector<Sound> sounds;
    for (const json& e : run.all("sfx")) {
        const double t = e.value("t", 0.0);
        if (t + 1e-9 >= from) sounds.push_back({t, e.value("file", std::string())});
    }
    return sounds;
}

// The files of those sounds, in order.
inline std::vector<std::string> soundFiles(const std::vector<Sound>& sounds) {
    std::vector<std::string> files;
    files.reserve(sounds.size());
    for (const Sound& s : sounds) files.push_back(s.file);
    return files;
}

}  // namespace tovimo::test
