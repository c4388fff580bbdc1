// tests/reliability/bad_input_support.h - shared pieces of the bad-input tests.
//
// A short tour through the game that every bad-input case runs (loading
// screen, main screen, level screen, the letter keyboard with one key press,
// back to the level screen and the main screen, with a dump in each), the
// check that the tour got through, and helpers that copy the bundled assets
// and damage one file of the copy.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/system/file_utils.h"
#include "tests/support/headless_run.h"

namespace tovimo::test {

// Unlocks level 2 the way a parent does: the locked level's rate-us popup,
// its rate button (which writes and flushes "chack_lock_level"), then level 2
// again, now open; a dump after the rate tap and one in level 2.
inline const char* const kUnlockLevelTwo =
    "wait 11.5\n"
    "tap 400 250\n"  // play
    "wait 2\n"
    "tap 964 385\n"  // next arrow: level 2
    "wait 1\n"
    "tap 530 384\n"  // level 2: the rate-us popup
    "wait 1\n"
    "tap 390 293\n"  // rate
    "wait 1.5\n"
    "dump\n"
    "tap 530 384\n"  // level 2 again: now unlocked
    "wait 2\n"
    "dump\n";

// The scenes the tour's dumps show, in order.
inline const std::vector<std::string> kTourScenes = {"Main_Screen", "Level_screen", "phase_1",
                                                     "Level_screen", "Main_Screen"};

// The tour. With `shotDir` set, every dump is followed by a shot of the
// frame into that folder (loading.png, main.png, level.png, phase_1.png,
// level_again.png, main_again.png), which decodes and draws every picture
// the scene shows.
inline std::string tourScript(const std::string& shotDir = "") {
    auto shot = [&](const char* name) {
        return shotDir.empty() ? std::string() : "shot " + shotDir + "/" + name + ".png\n";
    };
    return "wait 5\n" + shot("loading") +
           "wait 6.5\n"
           "dump\n" +
           shot("main") +
           "tap 400 250\n"  // play button
           "wait 2\n"
           "dump\n" +
           shot("level") +
           "tap 505 387\n"  // level button 1
           "wait 2\n"
           "tap 468 296\n"  // the C key
           "wait 1\n"
           "dump\n" +
           shot("phase_1") +
           "key back\n"
           "wait 1.5\n"
           "dump\n" +
           shot("level_again") +
           "key back\n"
           "wait 1.5\n"
           "dump\n" +
           shot("main_again");
}

// Fails the test unless the run ended normally and its dumps show the tour.
inline void expectTourCompleted(const RunResult& r) {
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("AddressSanitizer"), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("runtime error"), std::string::npos) << r.stderrText;
    std::vector<std::string> scenes;
    for (const json& d : r.all("dump")) scenes.push_back(d.value("scene", ""));
    EXPECT_EQ(scenes, kTourScenes);
}

// Fails the test unless the tour's six shots were written as PNG files of
// the frame's size.
inline void expectTourShots(const std::string& shotDir) {
    for (const char* name : {"loading", "main", "level", "phase_1", "level_again", "main_again"}) {
        const std::string path = shotDir + "/" + name + ".png";
        const auto bytes = engine::readFile(path);
        ASSERT_TRUE(bytes.has_value()) << "no shot " << path;
        const auto size = engine::imageSizeFromBytes(*bytes);
        ASSERT_TRUE(size.has_value()) << path << " is not a PNG";
        EXPECT_EQ(size->width, 1024) << path;
        EXPECT_EQ(size->height, 768) << path;
    }
}

// Log lines (the trace's "log" events) that contain `needle`.
inline std::vector<std::string> logsMentioning(const RunResult& r, const std::string& needle) {
    std::vector<std::string> out;
    for (const auto& line : r.logs()) {
        if (line.find(needle) != std::string::npos) out.push_back(line);
    }
    return out;
}

// A fresh copy of the bundled assets that a test may damage.
inline std::string copyOfBundledAssets() {
    namespace fs = std::filesystem;
    std::string dir = makeTempDir();
    for (const auto& entry : fs::directory_iterator(bundledAssets())) {
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    }
    return dir;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace tovimo::test
