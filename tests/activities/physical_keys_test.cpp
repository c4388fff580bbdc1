// The physical keyboard on the desktop: in the letter keyboard and word
// spelling a letter key, and on the number keyboard and in the number and
// counting quizzes a digit key (0 for 10), does exactly what a tap on the
// matching on-screen key does.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/activities/activity_session.h"

namespace activities_b {
namespace {

struct KeyCase {
    const char* name;
    int level;          // the activity, as the level screen numbers it
    const char* key;    // the script's key name
    const char* image;  // the on-screen key that a tap presses instead
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

const KeyCase kCases[] = {
    {"LetterKeyboard", 1, "c", "AtoZ_up_Bnt_btu_3.png"},
    {"WordSpelling", 2, "a", "AtoZ_up_Bnt_btu_1.png"},
    {"NumberKeyboard", 4, "6", "main_number_B_6.png"},
    {"NumberKeyboardTen", 4, "0", "main_number_B_10.png"},
    {"NumberQuiz", 5, "3", "big_main_number_3.png"},
    {"NumberQuizTen", 5, "0", "big_main_number_10.png"},
    {"CountingQuiz", 6, "7", "big_main_number_7.png"},
};

// A data folder in which level 2 (word spelling) is unlocked already.
std::string unlockedData() {
    std::string dir = tovimo::test::makeTempDir();
    std::ofstream(dir + "/settings.xml")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n"
        << "  <int key=\"chack_lock_level\" value=\"2\" />\n</settings>\n";
    return dir;
}

class PhysicalKey : public ::testing::TestWithParam<KeyCase> {};

// Everything the game does after the press: sounds and log lines (the
// per-frame host poll left out, and the line a touch's end writes with its
// point, which a key has no reason to write), sounds with their time since
// the press.
std::vector<std::string> after(const RunResult& run, double from) {
    std::vector<std::string> seen;
    for (const Sound& s : soundsFrom(run, from))
        seen.push_back("sfx " + s.file + " +" + std::to_string(std::lround((s.t - from) * 60)));
    for (const std::string& line : logsFrom(run, from))
        if (line.rfind("Vec2(", 0) != 0 && line.rfind("X=", 0) != 0) seen.push_back("log " + line);
    return seen;
}

TEST_P(PhysicalKey, PlaysLikeATapOnTheSameKeyOnScreen) {
    const KeyCase& c = GetParam();
    RunOptions options;
    options.arc4random = "3,14,15,92,65";

    options.dataDir = unlockedData();
    Session tapped(options);
    openActivity(tapped, c.level);
    const double pressedAt = tapped.now();
    tapped.tapNode("image", c.image).wait(1.5);
    const int tapDump = tapped.dump();

    options.dataDir = unlockedData();
    Session typed(options);
    openActivity(typed, c.level);
    ASSERT_EQ(typed.now(), pressedAt);
    typed.key(c.key).wait(1.5);
    const int keyDump = typed.dump();

    const RunResult byTap = tapped.run();
    const RunResult byKey = typed.run();
    ASSERT_EQ(byTap.exitCode, 0) << byTap.stderrText;
    ASSERT_EQ(byKey.exitCode, 0) << byKey.stderrText;
    const std::vector<std::string> want = after(byTap, pressedAt);
    ASSERT_FALSE(want.empty()) << "the tap did nothing";
    EXPECT_EQ(after(byKey, pressedAt), want);
    // The same scene afterwards, node for node.
    EXPECT_EQ(byKey.dump(keyDump)["nodes"], byTap.dump(tapDump)["nodes"]);
}

INSTANTIATE_TEST_SUITE_P(Activities, PhysicalKey, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicalKeys, KeysOfTheOtherKindDoNothingAndBackStillLeaves) {
    Session s;
    openActivity(s, 1);
    const double from = s.now();
    s.key("5").wait(0.5);
    s.key("back").wait(1.5);
    const RunResult r = s.run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(soundsFrom(r, from).empty()) << "a digit is no letter";
    EXPECT_EQ(sceneStarts(r, "Level_screen").size(), 2u) << "back leads to the level screen";
}

}  // namespace
}  // namespace activities_b
