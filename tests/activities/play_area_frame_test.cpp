// tests/activities/play_area_frame_test.cpp - the play-area frame, as the letter
// keyboard, word spelling and picture quiz show it.
#include "tests/activities/activity_steps.h"

namespace tovimo::test::activities {
namespace {

// One activity and two taps that each make a sound of their own.
struct FrameCase {
    int level;
    const char* layer;
    const char* firstTap;     // image tapped first
    const char* secondTap;    // image tapped after the lock test's delay
    const char* secondSound;  // what the second tap plays when it is handled
    const char* endedLog;     // the ended-touch line for a tap at (950, 40)
};

// Failure messages name the activity.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.layer;
}

// Picture quiz runs use arc4random 0: the right button stands on S1.
constexpr const char* kArc4 = "0";

const FrameCase kCases[] = {
    {1, "phase_1", "AtoZ_up_Bnt_btu_1.png", "AtoZ_up_Bnt_btu_2.png", "Latter_name_2.mp3",
     "Vec2(950, 40)"},
    {2, "Phase_2", "AtoZ_up_Bnt_btu_1.png", "AtoZ_up_Bnt_btu_2.png", "Latter_2.mp3", "X=950 y= 40"},
    {3, "Phase_3", "Used_button_2.png", "Used_button_1.png", "Correct.mp3", "X=950 y= 40"},
};

// Ended-touch lines written after the activity opened.
std::size_t endedTouchLines(const RunResult& run, const FrameCase& c) {
    const double opened = timesOf(run, "scene", {{"scene", c.layer}}).at(0);
    const std::string prefix = c.endedLog[0] == 'V' ? "Vec2(" : "X=";
    std::size_t count = 0;
    for (const json& e : run.all("log")) {
        const std::string text = e["text"].get<std::string>();
        if (e["t"].get<double>() > opened && text.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

class Frame : public ::testing::TestWithParam<FrameCase> {
protected:
    RunOptions options() const {
        RunOptions o;
        o.arc4random = kArc4;
        return o;
    }
    const json& probe() const { return probeDump(GetParam().level, kArc4); }
    std::string enter() const { return toActivity(GetParam().level); }
};

TEST_P(Frame, OpensWithTheFadeAndStandsTheFrameWhereItBelongs) {
    const FrameCase& c = GetParam();
    RunResult run = runOk(enter() + "dump\n", options());
    std::vector<json> opened = eventsWhere(run, "scene", {{"scene", c.layer}});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["op"], "replace");
    EXPECT_EQ(opened[0]["transition"], "fade");
    EXPECT_DOUBLE_EQ(opened[0]["duration"].get<double>(), 1.0);

    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], c.layer);
    json layer = findNode(dump, "class", c.layer);
    EXPECT_EQ(layer["anchor"], json::array({0.5, 1.0}));
    json panel = findNode(dump, "class", "Setting_Playarea");
    EXPECT_EQ(panel["pos"], json::array({-20.0, 600.0}));
    EXPECT_EQ(panel["z"], 100);
    json wallpaper = findNode(dump, "image", "play_area_Bg.jpg");
    EXPECT_EQ(wallpaper["pos"], json::array({512.0, 384.0}));
    EXPECT_EQ(wallpaper["scale"], json::array({1.0, 1.0}));
    EXPECT_EQ(wallpaper["z"], 0);
    json monitor = findNode(dump, "image", "compurer.png");
    EXPECT_EQ(monitor["pos"], json::array({517.0, 419.0}));
    EXPECT_EQ(monitor["scale"], json::array({1.0, 1.0}));
}

TEST_P(Frame, TheFrameStandsInDesignUnitsOnAnyScreen) {
    RunOptions o = options();
    o.frame = "1920x1080";  // not 4:3: the exact fit stretches, positions stay
    json dump = runOk(enter() + "dump\n", o).lastDump();
    EXPECT_EQ(dump["scene"], GetParam().layer);
    EXPECT_EQ(findNode(dump, "class", "Setting_Playarea")["pos"], json::array({-20.0, 600.0}));
    EXPECT_EQ(findNode(dump, "image", "play_area_Bg.jpg")["pos"], json::array({512.0, 384.0}));
    EXPECT_EQ(findNode(dump, "image", "compurer.png")["pos"], json::array({517.0, 419.0}));
}

TEST_P(Frame, TheBackKeyFadesToANewLevelScreen) {
    RunResult run = runOk(enter() + "key back\nwait 1.2\ndump\n", options());
    std::vector<json> back = eventsWhere(run, "scene", {{"scene", "Level_screen"}});
    ASSERT_GE(back.size(), 2u);  // the one opened from the main screen, and ours
    EXPECT_EQ(back.back()["transition"], "fade");
    EXPECT_DOUBLE_EQ(back.back()["duration"].get<double>(), 1.0);
    EXPECT_EQ(run.lastDump()["scene"], "Level_screen");
}

TEST_P(Frame, OtherKeysDoNothing) {
    RunResult run = runOk(enter() + "key menu\nkey space\nwait 1.2\ndump\n", options());
    EXPECT_EQ(run.lastDump()["scene"], GetParam().layer);
}

TEST_P(Frame, ATouchBlockedForAFewTenthsOfASecondAfterAPress) {
    const FrameCase& c = GetParam();
    struct Delay {
        const char* wait;
        bool handled;
    };
    for (Delay d : {Delay{"0.4", false}, Delay{"0.6", true}}) {
        RunResult run = runOk(enter() + tapImage(probe(), c.firstTap) + "wait " + d.wait + "\n" +
                                  tapImage(probe(), c.secondTap) + "wait 0.3\n",
                              options());
        EXPECT_EQ(countWhere(run, "sfx", {{"file", c.secondSound}}), d.handled ? 1u : 0u)
            << "second tap after " << d.wait << " s";
        // The ended callback of the blocked touch still runs and logs.
        EXPECT_EQ(endedTouchLines(run, c), 2u);
    }
}

TEST_P(Frame, TheSettingsPanelIsNotLockedByTheActivity) {
    const FrameCase& c = GetParam();
    RunResult run = runOk(enter() + tapImage(probe(), c.firstTap) + "frames 3\n" +
                              tapImage(probe(), "Setting_Setting.png") + "wait 0.7\ndump\n",
                          options());
    const double opened = openedAt(run, c.layer);
    std::vector<std::string> played = sfxBetween(run, opened, 1e9);
    EXPECT_EQ(std::count(played.begin(), played.end(), "Tap.mp3"), 1);
    EXPECT_DOUBLE_EQ(
        findNode(run.lastDump(), "image", "Setting_Setting.png")["rotation"].get<double>(), 180.0);
}

TEST_P(Frame, EndedAndCancelledTouchesAreLoggedAndEmptyTapsDoNothing) {
    const FrameCase& c = GetParam();
    RunResult run =
        runOk(enter() + "frames 1\ntap 950 40\nframes 2\ndown 950 40\ncancel\nframes 2\n" +
                  tapImage(probe(), c.secondTap) + "frames 2\n",
              options());
    std::vector<std::string> logs = run.logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), c.endedLog), logs.end()) << c.endedLog;
    EXPECT_NE(std::find(logs.begin(), logs.end(), "touch cancelled"), logs.end());
    // Neither the empty tap nor the cancelled one set the lock: the tap
    // right after them is handled.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", c.secondSound}}), 1u);
}

TEST_P(Frame, TouchesHitWhatTheScreenShowsAfterTheScaleIn) {
    const FrameCase& c = GetParam();
    RunOptions o = options();
    o.hostScale = "0.75";
    // Every scene shrinks towards its top edge, so every tap of the script
    // lands where its target shows on the shrunk screen.
    RunResult run = runOk(
        scaledScript(enter() + "dump\n" + tapImage(probe(), c.secondTap) + "frames 2\n", 0.75), o);
    std::vector<std::string> logs = run.logs();
    EXPECT_NE(std::find(logs.begin(), logs.end(), "vantri_VIEW_SCALE= 0.750000"), logs.end());
    EXPECT_EQ(findNode(run.lastDump(), "class", c.layer)["scale"], json::array({1.0, 0.75}));
    EXPECT_EQ(countWhere(run, "sfx", {{"file", c.secondSound}}), 1u);
}

INSTANTIATE_TEST_SUITE_P(Activities, Frame, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) {
                             return std::string(info.param.layer);
                         });

}  // namespace
}  // namespace tovimo::test::activities
