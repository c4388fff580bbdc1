// tests/screens/panels_test.cpp - the two settings panels.
#include "tests/screens/screen_steps.h"

namespace tovimo::test::screens {
namespace {

constexpr int kPanelEntries = 5;

// The menu (parent) of the button showing `image`.
json menuOf(const json& dump, const std::string& image) {
    return parentOf(dump, findNode(dump, "image", image));
}

// The "volume" events after event index `from`, as (channel, value) pairs.
std::vector<std::pair<std::string, double>> volumesAfter(const RunResult& run, long from) {
    std::vector<std::pair<std::string, double>> out;
    for (long i = from; i < static_cast<long>(run.events.size()); ++i) {
        const json& e = run.events[i];
        if (e["ev"] == "volume") out.emplace_back(e["channel"], e["value"].get<double>());
    }
    return out;
}

TEST(MainPanel, OpensWithSlidesLocksForASecondAndCloses) {
    const std::string toggle = tapPanelEntry(kMainPanelX, 1);
    RunResult run = runOk(kToMain + "dump\n" + toggle + "frames 1\ndump\n" + toggle +
                          "wait 1.6\ndump\n" + toggle + "wait 1.6\ndump\n");
    json closed = run.dump(0);
    EXPECT_EQ(menuOf(closed, "Setting_Rate-Us.png")["pos"], json::array({950.0, 100.0}));
    json locked = run.dump(1);
    for (const json& menu : findNodes(locked, "type", "Menu")) {
        if (parentOf(locked, menu)["class"] == "Baby_setting_panel") {
            EXPECT_EQ(menu["enabled"], false);
        }
    }
    // The second tap fell within the lock: two clicks in all.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Tap.mp3"}}), 2u);
    json open = run.dump(2);
    EXPECT_EQ(menuOf(open, "Setting_Setting.png")["pos"], json::array({950.0, 100.0}));
    EXPECT_EQ(menuOf(open, "Setting_Rate-Us.png")["pos"], json::array({950.0, 0.0}));
    EXPECT_EQ(menuOf(open, "Setting_More.png")["pos"], json::array({950.0, -200.0}));
    EXPECT_EQ(menuOf(open, "Setting_Share.png")["pos"], json::array({950.0, -300.0}));
    // The main panel's settings button does not turn.
    EXPECT_EQ(findNode(open, "image", "Setting_Setting.png")["rotation"], 0.0);
    json closedAgain = run.dump(3);
    EXPECT_EQ(menuOf(closedAgain, "Setting_Share.png")["pos"], json::array({950.0, 100.0}));
}

TEST(MainPanel, RateUsOnlyCallsTheHost) {
    RunResult run = runOk(kToMain + tapPanelEntry(kMainPanelX, 1) + "wait 1.6\n" +
                          tapPanelEntry(kMainPanelX, 2) + "wait 0.5\n");
    EXPECT_EQ(countWhere(run, "host", {{"method", "rateUs"}}), 1u);
    EXPECT_EQ(logTimes(run, "RATE US").size(), 1u);
    EXPECT_EQ(countWhere(run, "store", {{"key", "chack_lock_level"}}), 0u);
}

TEST(MainPanel, ShareClicksTwiceAndMoreGamesLogs) {
    RunResult run = runOk(kToMain + tapPanelEntry(kMainPanelX, 1) + "wait 1.6\n" +
                          tapPanelEntry(kMainPanelX, 5) + "wait 1.2\n" +
                          tapPanelEntry(kMainPanelX, 4) + "wait 0.5\n");
    EXPECT_EQ(countWhere(run, "host", {{"method", "shareApp"}}), 1u);
    // Open, share twice, more games.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Tap.mp3"}}), 4u);
    EXPECT_EQ(logTimes(run, "More_games").size(), 1u);
    // One request from the main screen itself, one from the panel.
    EXPECT_EQ(countWhere(run, "host", {{"method", "moreGames"}}), 2u);
}

TEST(MainPanel, SoundSwitchWorksThroughVolumesOnly) {
    const std::string sound = tapPanelEntry(kMainPanelX, 3);
    RunResult run = runOk(kToMain + tapPanelEntry(kMainPanelX, 1) + "wait 1.6\n" + sound +
                          "wait 1.2\ndump\n" + sound + "wait 1.2\ndump\n");
    long firstSound = indexOf(run, [](const json& e) { return e["ev"] == "sfx"; });
    ASSERT_GE(firstSound, 0);
    // Off: a click at full volume, then effects and music to 0. On: a click
    // while still muted, the volumes back, and a second click.
    std::vector<json> clicks = eventsWhere(run, "sfx", {{"file", "Tap.mp3"}});
    ASSERT_EQ(clicks.size(), 4u);  // open; off; on, twice
    EXPECT_DOUBLE_EQ(clicks[1]["volume"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(clicks[2]["volume"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(clicks[3]["volume"].get<double>(), 1.0);
    auto volumes = volumesAfter(run, firstSound);
    std::vector<std::pair<std::string, double>> expected = {
        {"sfx", 0.0}, {"music", 0.0}, {"sfx", 1.0}, {"music", 0.3}};
    EXPECT_EQ(volumes, expected);
    EXPECT_EQ(countWhere(run, "music", {{"op", "stop"}}), 0u);
    EXPECT_EQ(countWhere(run, "music", {{"op", "pause"}}), 0u);
    EXPECT_FALSE(findNodes(run.dump(0), "image", "Setting_Sound-Off.png").empty());
    EXPECT_FALSE(findNodes(run.dump(1), "image", "Setting_Sound-On.png").empty());
}

TEST(PlayPanel, SoundOffCarriesIntoTheNextScenesPanel) {
    // Turn the sound off on the main screen, then open activity 1.
    RunResult run = runOk(kToMain + tapPanelEntry(kMainPanelX, 1) + "wait 1.6\n" +
                          tapPanelEntry(kMainPanelX, 3) + "wait 1.2\n" + kTapPlay + "wait 1.5\n" +
                          kTapLevel + "wait 1.5\ndump\n");
    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], "phase_1");
    EXPECT_FALSE(findNodes(dump, "image", "Setting_Sound-Off.png").empty());
    // Building the activity's panel sets both volumes to 0 again.
    std::vector<json> volumes = run.all("volume");
    ASSERT_GE(volumes.size(), 2u);
    EXPECT_EQ(volumes[volumes.size() - 2]["channel"], "sfx");
    EXPECT_DOUBLE_EQ(volumes.back()["value"].get<double>(), 0.0);
}

TEST(PlayPanel, OpeningAnActivityRestoresTheOnVolumes) {
    RunResult run = runOk(kToLevel + kTapLevel + "wait 1.5\ndump\n");
    std::vector<json> volumes = run.all("volume");
    ASSERT_GE(volumes.size(), 6u);
    const json& music = volumes[volumes.size() - 2];
    EXPECT_EQ(music["channel"], "music");
    EXPECT_DOUBLE_EQ(music["value"].get<double>(), 0.3);
    EXPECT_EQ(volumes.back()["channel"], "sfx");
    EXPECT_DOUBLE_EQ(volumes.back()["value"].get<double>(), 1.0);
    EXPECT_GE(countWhere(run, "music", {{"op", "resume"}}), 1u);
    json dump = run.lastDump();
    EXPECT_FALSE(findNodes(dump, "class", "Setting_Playarea").empty());
    EXPECT_EQ(findNode(dump, "class", "Setting_Playarea")["pos"], json::array({-20.0, 600.0}));
}

TEST(PlayPanel, MenuEntryLeavesForTheLevelScreenBehindARadialWipe) {
    RunResult run = runOk(kToLevel + kTapLevel + "wait 1.5\n" + tapPanelEntry(kPlayPanelX, 1) +
                          "wait 1.6\ndump\n" + tapPanelEntry(kPlayPanelX, 2) + "wait 1\n");
    json open = run.dump(0);
    EXPECT_DOUBLE_EQ(findNode(open, "image", "Setting_Setting.png")["rotation"].get<double>(),
                     180.0);
    EXPECT_EQ(menuOf(open, "Setting_Menu.png")["pos"], json::array({100.0, 0.0}));
    std::vector<json> toLevel = eventsWhere(run, "scene", {{"scene", "Level_screen"}});
    ASSERT_EQ(toLevel.size(), 2u);
    EXPECT_EQ(toLevel[1]["transition"], "radial_cw");
    EXPECT_NEAR(toLevel[1]["duration"].get<double>(), 0.3, 1e-6);
    std::vector<json> clicks = eventsWhere(run, "sfx", {{"file", "Tap.mp3"}});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_TRUE(nearTime(toLevel[1]["t"].get<double>(), clicks[1]["t"].get<double>() + 0.5));
}

// The slides are relative moves. Closing as soon as the 1 s lock allows
// overlaps the closing slides with the last opening ones (1.1 s and 1.3 s),
// and the two must sum: every entry ends exactly under the settings button,
// so a tap just below it reaches nothing. Opening again lines the stack up.
struct QuickCloseCase {
    const char* name;
    std::string toScreen;                // from launch to the screen with the panel
    double x;                            // the stack's x on screen
    const char* entries[kPanelEntries];  // images of entries 1..5
    double gearTurn;                     // degrees the settings button turns when open
};

class QuickClose : public ::testing::TestWithParam<QuickCloseCase> {};

TEST_P(QuickClose, LeavesEveryEntryUnderTheSettingsButton) {
    const QuickCloseCase& c = GetParam();
    const std::string toggle = tapPanelEntry(c.x, 1);
    const std::string belowGear = "tap " + std::to_string(c.x) + " 645\n";
    RunResult run = runOk(c.toScreen + toggle + "wait 1\n" + toggle + "wait 2.5\ndump\n" +
                          belowGear + "wait 1.5\n" + toggle + "wait 1\n" + toggle + "wait 1\n" +
                          toggle + "wait 2.5\ndump\n");
    // Five accepted taps on the settings button and nothing from the tap below.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Tap.mp3"}}), 5u);
    EXPECT_EQ(countWhere(run, "host", {{"method", "shareApp"}}), 0u);
    EXPECT_EQ(logTimes(run, "More_games").size(), 0u);

    const json closed = run.dump(0);
    const json gear = findNode(closed, "image", c.entries[0])["box"];
    EXPECT_DOUBLE_EQ(findNode(closed, "image", c.entries[0])["rotation"].get<double>(), 0.0);
    for (const char* image : c.entries) {
        EXPECT_EQ(findNode(closed, "image", image)["box"], gear) << image;
    }
    const json open = run.dump(1);
    EXPECT_DOUBLE_EQ(findNode(open, "image", c.entries[0])["rotation"].get<double>(), c.gearTurn);
    for (int i = 0; i < kPanelEntries; ++i) {
        const json box = findNode(open, "image", c.entries[i])["box"];
        EXPECT_EQ(box[0], gear[0]) << c.entries[i];
        EXPECT_EQ(box[1].get<double>(), gear[1].get<double>() - 100.0 * i) << c.entries[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, QuickClose,
    ::testing::Values(
        QuickCloseCase{"main",
                       kToMain,
                       kMainPanelX,
                       {"Setting_Setting.png", "Setting_Rate-Us.png", "Setting_Sound-On.png",
                        "Setting_More.png", "Setting_Share.png"},
                       0.0},
        QuickCloseCase{"play_area",
                       kToLevel + kTapLevel + "wait 1.5\n",
                       kPlayPanelX,
                       {"Setting_Setting.png", "Setting_Menu.png", "Setting_Sound-On.png",
                        "Setting_More.png", "Setting_Share.png"},
                       180.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimo::test::screens
