// tests/activities/activity_session.h - driving the number and colour
// activities end to end in headless runs.
//
// A Session is a script that grows step by step. Time moves only in whole
// frames of exactly 1/60 s, so the session knows the game time of every step
// it appends. Where a step must know where something is on screen, the
// session runs the script so far with a final dump and reads the box of the
// node from it: a run is deterministic (the phone's rand is never seeded and
// the picture draws come from --arc4random), so the next run reaches the same
// state. openActivity() appends the way from start-up to an activity.
//
// The query helpers read the trace: sound effects with their times, the
// debug log, and the question orders that every quiz logs when it is built.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/phone_rand.h"
#include "tests/support/script_steps.h"

namespace activities_b {

using tovimo::test::drawOrder;
using tovimo::test::json;
using tovimo::test::kFrame;
using tovimo::test::PhoneRand;
using tovimo::test::RunOptions;
using tovimo::test::RunResult;
using tovimo::test::Sound;
using tovimo::test::soundFiles;
using tovimo::test::soundsFrom;
using Point = std::pair<double, double>;
// Two events meant to happen at the same moment, or a fixed delay apart,
// are at most this far apart in the trace (one frame and rounding).
inline constexpr double kTimeSlack = kFrame + 1e-6;

// Frames that `seconds` of game time take, rounded to the nearest frame.
int framesFor(double seconds);

class Session {
public:
    explicit Session(RunOptions options = {});

    // Runs `n` frames.
    Session& frames(int n);
    // Runs `seconds` of game time, rounded to whole frames.
    Session& wait(double seconds);
    // A touch begins and ends at a design-space point.
    Session& tap(Point p);
    // Taps the first shown sprite showing `image` at the moment the script
    // reaches it, within the same run (nothing when none shows it).
    Session& tapImage(const std::string& image);
    // Taps the middle of the first node whose `key` equals `value` in the
    // state reached so far (one run to look).
    Session& tapNode(const std::string& key, const std::string& value);
    // The key "back" (or another key name) is pressed and released.
    Session& key(const std::string& name);
    // Appends a dump; returns its index among this session's dumps.
    int dump();

    // Runs the script so far followed by one more dump, and returns it.
    json look() const;
    // Where the first node whose `key` equals `value` is now (its middle).
    Point where(const std::string& key, const std::string& value) const;
    // Runs the whole script.
    RunResult run() const;

    // Game time that the script has reached, in seconds.
    double now() const { return static_cast<double>(frames_) * kFrame; }
    const std::string& script() const { return script_; }
    const RunOptions& options() const { return options_; }

private:
    RunOptions options_;
    std::string script_;
    long frames_ = 0;
    int dumps_ = 0;
};

// Appends the way from start-up (or from the level screen's arrival, when
// `fromLevelScreen`) to activity `level` (1 to 7): the loading screen, the
// main screen's play button, the level screen's next arrow (level - 1 times,
// 0.9 s apart) and the level button. It ends once the activity's fade is
// over and taps reach it.
void openActivity(Session& session, int level, bool fromLevelScreen = false);
// Appends the back key and waits until the level screen's fade is over.
void backToLevelScreen(Session& session);

// The first sound called `file` at or after `from`; fails the test if none.
Sound firstSound(const RunResult& run, const std::string& file, double from);
// Number of sounds called `file` at or after `from`.
int countSounds(const RunResult& run, const std::string& file, double from);
// Log lines written at or after `from`, in order, without the lines of the
// scale-in's per-frame poll of the host ("continues call= ...", "Get Scale
// Height ...").
std::vector<std::string> logsFrom(const RunResult& run, double from);

// The time of every `scene` event that brought in `layerClass`.
std::vector<double> sceneStarts(const RunResult& run, const std::string& layerClass);
// The question orders logged ("%d", one line per entry, `count` lines in a
// row) while each scene of `layerClass` was built, oldest first.
std::vector<std::vector<int>> loggedOrders(const RunResult& run, const std::string& layerClass,
                                           int count);

// The number of a node's `scale` field.
double scaleX(const json& node);
double scaleY(const json& node);
// Middle of a node's box.
Point middle(const json& node);
// The first label of a dump written in `fontSize` points; fails the test if
// there is none.
json labelOfSize(const json& dump, double fontSize);

// A data folder whose settings store already holds `keys` (e.g. the family
// options, or "chack_lock_level" 2 for an open word spelling).
std::string dataWith(const std::map<std::string, int>& keys);

// A folder with every bundled asset, where the files named in `replaced`
// (key) are copies of other bundled files (value) instead.
std::string assetsWith(const std::map<std::string, std::string>& replaced);

}  // namespace activities_b
