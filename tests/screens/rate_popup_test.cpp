// tests/screens/rate_popup_test.cpp - the lock of level 2 and the rate-us popup.
#include "tests/screens/screen_steps.h"

namespace tovimo::test::screens {
namespace {

// The popup layers of a dump.
std::vector<json> popups(const json& dump) {
    // A list, because a cancelled popup stays in the scene, moved out of sight, and a later tap
    // adds another beside it.
    return findNodes(dump, "class", "Rate_Us_Popup_screen");
}

TEST(RatePopup, LockedLevelTwoOpensThePopupOverTheLevelScreen) {
    RunResult run = runOk(kToPopup + "dump\n");
    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], "Level_screen");
    std::vector<json> shown = popups(dump);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["z"], 100);
    EXPECT_EQ(findNode(dump, "image", "rate_us.png")["tag"], 2000);
    EXPECT_EQ(findNode(dump, "image", "cancel.png")["tag"], 3000);
    EXPECT_EQ(findNode(dump, "image", "black_bg.png")["tag"], 1000);
    // The tap on the locked button must open the popup instead of the activity, not as well as it.
    EXPECT_EQ(countWhere(run, "scene", {{"scene", "Phase_2"}}), 0u);
}

TEST(RatePopup, RateCallsTheHostSavesTheUnlockAndLeavesAfterASecond) {
    // A tap on level 2 within the second lands on the backdrop; after it, it
    // opens the activity.
    RunResult run = runOk(kToPopup + kTapRate + "frames 2\ndump\n" + kTapLevel + "wait 1.2\n" +
                          "dump\n" + kTapLevel + "wait 0.5\n");
    double rate = firstTime(run, "host", {{"method", "rateUs"}});
    ASSERT_GE(rate, 0.0);
    EXPECT_EQ(countWhere(run, "host", {{"method", "rateUs"}}), 1u);
    // The unlock is the value 2 under this key; its index is kept so that the flush can be looked
    // for after it.
    long set = indexOf(run, [](const json& e) {
        return e["ev"] == "store" && e["op"] == "set" && e["key"] == "chack_lock_level" &&
               e["value"] == 2;
    });
    ASSERT_GE(set, 0);
    // The search starts at the save, so a flush from before it cannot pass for the one that writes
    // the unlock out.
    EXPECT_GE(indexOf(
                  run, [](const json& e) { return e["ev"] == "store" && e["op"] == "flush"; }, set),
              set);

    // The poll sees the key on the next frame.
    std::vector<double> unlocked = logTimes(run, "5");
    // Must stop here when the list is empty, since front() on an empty vector is undefined.
    ASSERT_FALSE(unlocked.empty());
    EXPECT_TRUE(nearTime(unlocked.front(), rate, 1.0));
    json during = run.dump(0);
    EXPECT_EQ(findNode(during, "image", "Choose_Level2.png")["opacity"], 255);
    // Two frames after the rate tap the popup is still in the middle of the screen, although level
    // 2 already shows as unlocked behind it.
    EXPECT_EQ(findNode(during, "image", "rate_popup.png")["pos"], json::array({512.0, 384.0}));

    json after = run.dump(1);
    for (const char* image :
         {"black_bg.png", "rate_popup.png", "rate_title.png", "rate_us.png", "cancel.png"}) {
        // Leaving moves the parts far off the screen without removing them, so each can still be
        // found in the dump.
        EXPECT_EQ(findNode(after, "image", image)["pos"], json::array({3000.0, 3000.0})) << image;
    }
    // The clicks: next and level 2 before the popup, none for the tap on the
    // backdrop, one for the tap that opens the activity.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TapButton.mp3"}}), 3u);
    std::vector<json> toActivity = eventsWhere(run, "scene", {{"scene", "Phase_2"}});
    ASSERT_EQ(toActivity.size(), 1u);
    EXPECT_EQ(toActivity[0]["transition"], "fade");
    // The first tap on level 2 fell within the second after rating; an activity opened by that tap
    // would have an earlier time and fail here.
    EXPECT_GT(toActivity[0]["t"].get<double>(), rate + 1.0);
}

TEST(RatePopup, CancelHidesAtOnceAndTheNextTapShowsANewPopup) {
    RunResult run =
        runOk(kToPopup + kTapCancel + "frames 1\ndump\n" + kTapLevel + "wait 0.5\ndump\n");
    // Cancel neither calls the host nor writes the key, so level 2 stays locked and its button
    // keeps opacity 180.
    EXPECT_EQ(countWhere(run, "host", {{"method", "rateUs"}}), 0u);
    EXPECT_EQ(countWhere(run, "store", {{"key", "chack_lock_level"}}), 0u);
    json hidden = run.dump(0);
    // Cancel parks the button at 2000, where leaving after a rating parks it at 3000, so the
    // position tells which way the popup closed.
    EXPECT_EQ(findNode(hidden, "image", "rate_us.png")["pos"], json::array({2000.0, 2000.0}));
    EXPECT_EQ(findNode(hidden, "image", "Choose_Level2.png")["opacity"], 180);
    // Two layers: the cancelled one, still in the scene, and the new one.
    EXPECT_EQ(popups(run.dump(1)).size(), 2u);
    EXPECT_EQ(countWhere(run, "scene", {{"scene", "Phase_2"}}), 0u);
}

TEST(RatePopup, TheUnlockHoldsOnTheNextRun) {
    RunResult first = runOk(kToPopup + kTapRate + "wait 1.2\n");
    RunOptions again;
    // The second run reads the data directory of the first, which is how the stored key reaches
    // it.
    again.dataDir = first.dataDir;
    RunResult second =
        runOk(kToLevel + "dump\n" + kTapNext + "wait 1.1\n" + kTapLevel + "wait 0.5\n", again);
    // This dump is taken on arrival, before any tap, so the full opacity comes from the stored key
    // alone.
    EXPECT_EQ(findNode(second.dump(0), "image", "Choose_Level2.png")["opacity"], 255);
    EXPECT_EQ(countWhere(second, "scene", {{"scene", "Phase_2"}}), 1u);
    EXPECT_EQ(countWhere(second, "host", {{"method", "rateUs"}}), 0u);
}

TEST(RatePopup, BackWithThePopupUpLogsAndStillLeavesForTheMainScreen) {
    RunResult run = runOk(kToPopup + "key back\nframes 2\n");
    EXPECT_EQ(logTimes(run, "You pressed back button").size(), 1u);
    // One arrival from the loading screen and one from the back key.
    EXPECT_EQ(countWhere(run, "scene", {{"scene", "Main_Screen"}}), 2u);
}

}  // namespace
}  // namespace tovimo::test::screens
