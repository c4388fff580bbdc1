// tests/activities/activity_steps.h - helpers for the tests of the frame
// and the first three activities.
//
// On top of the shared script steps and the model of the phone's rand():
// script snippets that bring a headless run into an activity, more queries
// over a run's trace (sound effects by time, dumps), taps on a dump's nodes
// and the alphabet activities' words. Times come from the trace's frame
// clock, never from the wall clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/phone_rand.h"
#include "tests/support/script_steps.h"

namespace tovimo::test::activities {

// From a level screen that has faded in: page forward once.
inline const std::string kNextPage = std::string(kTapNext) + "wait 1.1\n";
// From a level screen showing the wanted level: open it and wait out the fade.
inline const std::string kOpenLevel = std::string(kTapLevel) + "wait 1.6\n";

// From launch into activity `level` (1, 2 or 3), faded in and idle. Level 2
// is unlocked on the way through its rate-us popup.
inline std::string toActivity(int level) {
    std::string s = kToLevel;
    for (int i = 1; i < level; ++i) s += kNextPage;
    if (level == 2) s += std::string(kTapLevel) + "wait 0.5\n" + kTapRate + "wait 1.2\n";
    return s + kOpenLevel;
}
// From a running activity back into activity `level` through the back key;
// `unlock` goes through the rate-us popup first (level 2 still locked).
inline std::string reenterActivity(int level, bool unlock = false) {
    std::string s = "key back\nwait 1.2\n";
    for (int i = 1; i < level; ++i) s += kNextPage;
    if (unlock) s += std::string(kTapLevel) + "wait 0.5\n" + kTapRate + "wait 1.2\n";
    return s + kOpenLevel;
}

// --- the trace ---------------------------------------------------------------

// Time of the first matching event at or after `from`, or -1.
inline double firstTimeAfter(const RunResult& run, const std::string& ev, const json& fields,
                             double from) {
    for (double t : timesOf(run, ev, fields)) {
        if (t >= from - 1e-9) return t;
    }
    return -1.0;
}
// Time at which the last scene of class `layer` was asked for, or -1.
inline double openedAt(const RunResult& run, const std::string& layer) {
    std::vector<double> t = timesOf(run, "scene", {{"scene", layer}});
    return t.empty() ? -1.0 : t.back();
}
// Files of the sound effects started in [from, to), in order.
inline std::vector<std::string> sfxBetween(const RunResult& run, double from, double to) {
    std::vector<std::string> out;
    for (const Sound& s : soundsFrom(run, from)) {
        if (s.t < to - 1e-9) out.push_back(s.file);
    }
    return out;
}
// Time of the "dump" event number n.
inline double dumpTime(const RunResult& run, std::size_t n) {
    return run.dump(n)["t"].get<double>();
}
// `script` with every touch point moved to where it shows on a screen whose
// scenes have shrunk by `factor` towards their top edge (x stays).
inline std::string scaledScript(const std::string& script, double factor) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string command;
        double x = 0, y = 0;
        words >> command;
        if ((command == "tap" || command == "down" || command == "move" || command == "up") &&
            (words >> x >> y)) {
            line = command + " " + std::to_string(x) + " " +
                   std::to_string(768.0 - (768.0 - y) * factor);
        }
        out += line + "\n";
    }
    return out;
}

// --- dumps -----------------------------------------------------------------------

// "[x, y]" of a node field as a pair.
inline std::pair<double, double> pairOf(const json& node, const char* field) {
    return {node[field][0].get<double>(), node[field][1].get<double>()};
}
// The labels of a dump in the given font, ordered by x.
inline std::vector<json> labelsInFont(const json& dump, const std::string& font) {
    std::vector<json> out = findNodes(dump, "font", font);
    std::sort(out.begin(), out.end(), [](const json& a, const json& b) {
        return a["pos"][0].get<double>() < b["pos"][0].get<double>();
    });
    return out;
}
// "tap X Y" at the centre of the overlap of two boxes (which must overlap).
inline std::string tapOnOverlap(const json& a, const json& b) {
    const double x0 = std::max(a["box"][0].get<double>(), b["box"][0].get<double>());
    const double y0 = std::max(a["box"][1].get<double>(), b["box"][1].get<double>());
    const double x1 = std::min(a["box"][0].get<double>() + a["box"][2].get<double>(),
                               b["box"][0].get<double>() + b["box"][2].get<double>());
    const double y1 = std::min(a["box"][1].get<double>() + a["box"][3].get<double>(),
                               b["box"][1].get<double>() + b["box"][3].get<double>());
    EXPECT_LT(x0, x1);
    EXPECT_LT(y0, y1);
    return "tap " + std::to_string((x0 + x1) / 2) + " " + std::to_string((y0 + y1) / 2) + "\n";
}
// A key image name of the letter keyboards, n = letter index + 1.
inline std::string keyUp(int letter) {
    return "AtoZ_up_Bnt_btu_" + std::to_string(letter + 1) + ".png";
}
inline std::string keyDown(int letter) {
    return "AtoZ_Down_btu_" + std::to_string(letter + 1) + ".png";
}

// The 26 words of the alphabet activities, by letter.
inline const std::vector<std::string> kWords = {
    "Apple", "Ball", "Cat",      "Dog",    "Elephant", "Frog",      "Grapes", "Hen",   "Ice Cream",
    "Jug",   "Kite", "Lion",     "Monkey", "Nose",     "Orange",    "Pot",    "Queen", "Rocket",
    "Sun",   "Tap",  "Umbrella", "Violin", "Well",     "Xylophone", "Yo Yo",  "Zebra"};

// The letter index (0 = A) of a letter, either case.
inline int letterIndex(char c) {
    return (c >= 'a' ? c - 'a' : c - 'A');
}

// "tap X Y" (with its newline) at the middle of a node's box.
inline std::string tapNode(const json& node) {
    auto [x, y] = centreOf(node);
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// --- probes ------------------------------------------------------------------------

// The dump of activity `level` right after it has opened, from a run with
// the given arc4random values. Cached: runs with the same start reach the
// same state, so later scripts can tap what this dump shows.
inline const json& probeDump(int level, const std::string& arc4random = "") {
    static std::map<std::pair<int, std::string>, json> cache;
    auto key = std::make_pair(level, arc4random);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    RunOptions options;
    options.arc4random = arc4random;
    RunResult run = runOk(toActivity(level) + "dump\n", options);
    return cache[key] = run.lastDump();
}
// The bundled assets, except that the keys of O, U, R, Y, S and Z (normal and
// pressed) are 107 x 50 pictures: at scale 0.95 the boxes of O/U, R/Y and S/Z
// then overlap, as they do when key pictures are drawn larger than the gaps
// between the key points allow. The bundled keys never overlap.
inline const std::string& overlappingKeyAssets() {
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        const fs::path source = bundledAssets();
        const fs::path out = makeTempDir();
        std::vector<std::string> taller;
        for (int letter : {14, 20, 17, 24, 18, 25}) {
            taller.push_back("AtoZ_up_Bnt_btu_" + std::to_string(letter + 1) + ".png");
            taller.push_back("AtoZ_Down_btu_" + std::to_string(letter + 1) + ".png");
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(source)) {
            const std::string name = entry.path().filename().string();
            if (std::find(taller.begin(), taller.end(), name) == taller.end()) {
                fs::create_symlink(fs::absolute(entry.path()), out / name);
            } else {
                fs::copy_file(source / "main_number_B_1.png", out / name);
            }
        }
        return out.string();
    }();
    return folder;
}
// The dump of activity `level` right after it has opened with the assets of
// overlappingKeyAssets() (cached like probeDump).
inline const json& overlappingKeysProbe(int level) {
    static std::map<int, json> cache;
    auto it = cache.find(level);
    if (it != cache.end()) return it->second;
    RunOptions options;
    options.assetsDir = overlappingKeyAssets();
    return cache[level] = runOk(toActivity(level) + "dump\n", options).lastDump();
}

// "tap X Y" on the middle of the node of a probe showing `image`.
inline std::string tapImage(const json& probe, const std::string& image) {
    return tapNode(findNode(probe, "image", image));
}

}  // namespace tovimo::test::activities
