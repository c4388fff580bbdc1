// tests/screens/main_and_level_test.cpp - the main screen and the level screen.
#include "tests/screens/screen_steps.h"

namespace tovimo::test::screens {
namespace {

// The request is timed against the scene event that creates the main screen, so the check does not
// depend on how long the loading screen takes. The count of exactly one covers the rest of the
// run, so a request that repeated would fail too.
TEST(MainScreen, AsksForMoreGamesOnceASecondAfterItOpens) {
    RunResult run = runOk("wait 16\n");
    double created = firstTime(run, "scene", {{"op", "replace"}, {"scene", "Main_Screen"}});
    std::vector<json> more = eventsWhere(run, "host", {{"method", "moreGames"}});
    ASSERT_EQ(more.size(), 1u);
    EXPECT_TRUE(nearTime(more[0]["t"].get<double>(), created + 1.0));
}

TEST(MainScreen, PlayThrowsParticlesAndFadesToTheLevelScreen) {
    // The dump sits right after the tap, before the scene changes 0.2 s later, so the particles
    // are still to be found in it.
    RunResult run = runOk(kToMain + kTapPlay + "dump\nwait 1.5\n");
    double tap = firstTime(run, "sfx", {{"file", "particle 1.mp3"}});
    // Play makes no click, so the particle sound marks the moment of the tap, and the check on the
    // fade below is measured from it.
    ASSERT_GE(tap, 0.0);
    EXPECT_EQ(countWhere(run, "sfx"), 1u);  // no click sound for play
    EXPECT_FALSE(findNodes(run.dump(0), "type", "Particles").empty());
    std::vector<json> toLevel = eventsWhere(run, "scene", {{"scene", "Level_screen"}});
    ASSERT_EQ(toLevel.size(), 1u);
    EXPECT_EQ(toLevel[0]["transition"], "fade");
    EXPECT_TRUE(nearTime(toLevel[0]["t"].get<double>(), tap + 0.2));
}

TEST(MainScreen, BackAsksForTheExitDialogWithoutALogLine) {
    RunResult run = runOk(kToMain + "key back\nframes 1\n");
    EXPECT_EQ(countWhere(run, "host", {{"method", "extiDialog"}}), 1u);
    // The same key does write this line while the rate popup is up, so its absence belongs to the
    // main screen's own handling.
    EXPECT_TRUE(logTimes(run, "You pressed back button").empty());
}

TEST(LevelScreen, OpensWithAnAdButtonOneAndTheLockedSecondButton) {
    RunResult run = runOk(kToLevel + "dump\n");
    EXPECT_EQ(countWhere(run, "host", {{"method", "showFullAd"}}), 1u);
    EXPECT_EQ(logTimes(run, "Android full screen called").size(), 1u);
    EXPECT_EQ(logTimes(run, "8_level").size(), 1u);
    EXPECT_FALSE(logTimes(run, "4.1").empty());
    // This line appears once the unlock of level 2 is stored, so a run without it still has the
    // level locked.
    EXPECT_TRUE(logTimes(run, "5").empty());

    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], "Level_screen");
    // Button 1 starts at (505, 387), not at the (530, 384) where a slide brings a button to rest.
    EXPECT_EQ(findNode(dump, "image", "Choose_Level1.png")["pos"], json::array({505.0, 387.0}));
    // Opacity 180 marks the locked button; after the unlock it is 255.
    EXPECT_EQ(findNode(dump, "image", "Choose_Level2.png")["opacity"], 180);
    EXPECT_EQ(findNode(dump, "image", "Choose_Level3.png")["pos"], json::array({12000.0, 12000.0}));
    // The image names run against the paging: Right_arrow.png is the previous button, dimmed to
    // 150 on page 0, and Left_arrow.png is next, dimmed on the last page.
    EXPECT_EQ(findNode(dump, "image", "Right_arrow.png")["opacity"], 150);
    EXPECT_EQ(findNode(dump, "image", "Left_arrow.png")["opacity"], 255);
}

TEST(LevelScreen, ArrowsPageWithALockAndDisabledEnds) {
    // Previous at page 0 does nothing; next turns; a second next within 0.8 s
    // is ignored; five more at 0.9 s reach page 6, where next is disabled.
    std::string script = kToLevel + kTapPrevious + "frames 1\n" + kTapNext + "wait 0.5\n" +
                         kTapNext + "wait 0.4\n" + "dump\n";
    // Each wait of 0.9 s outlasts the 0.8 s lock, so all five taps count and take the page from 1
    // to 6.
    for (int i = 0; i < 5; ++i) script += std::string(kTapNext) + "wait 0.9\n";
    // The dumps show page 6 and then page 5: the next tap in between finds its button disabled,
    // and only the previous tap turns the page.
    script += "wait 0.5\ndump\n" + std::string(kTapNext) + "wait 0.9\n" + kTapPrevious +
              "wait 1.2\ndump\n";
    RunResult run = runOk(script);

    // 1 + 5 accepted next taps, then the disabled one, then one previous tap.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TapButton.mp3"}}), 7u);
    json afterFirst = run.dump(0);
    EXPECT_EQ(findNode(afterFirst, "image", "Right_arrow.png")["opacity"], 255);
    json atEnd = run.dump(1);
    EXPECT_EQ(findNode(atEnd, "image", "Left_arrow.png")["opacity"], 150);
    // Pages count from 0, so page 6 shows button 7 at rest.
    EXPECT_EQ(findNode(atEnd, "image", "Choose_Level7.png")["pos"], json::array({530.0, 384.0}));
    json back = run.dump(2);
    EXPECT_EQ(findNode(back, "image", "Left_arrow.png")["opacity"], 255);
    EXPECT_EQ(findNode(back, "image", "Choose_Level6.png")["pos"], json::array({530.0, 384.0}));
    // Turning back sends the button that was showing out to the right, to x = 1505.
    EXPECT_EQ(findNode(back, "image", "Choose_Level7.png")["pos"], json::array({1505.0, 387.0}));
}

// Turning back as soon as the 0.8 s lock allows, while the slides still
// run: the button that came in goes back out all the way, off the screen,
// and the first one comes back to rest.
TEST(LevelScreen, TurningBackWithinASlideSendsTheButtonOffTheScreen) {
    RunResult run = runOk(kToLevel + kTapNext + "wait 0.85\n" + kTapPrevious + "wait 2\ndump\n");
    // Two clicks prove that the lock had ended and the second tap was accepted.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TapButton.mp3"}}), 2u);
    json back = run.lastDump();
    EXPECT_EQ(findNode(back, "image", "Choose_Level1.png")["pos"], json::array({530.0, 384.0}));
    EXPECT_EQ(findNode(back, "image", "Choose_Level2.png")["pos"], json::array({1505.0, 387.0}));
    // With no action left running, the positions above are final and not a moment in the middle of
    // a slide.
    EXPECT_EQ(findNode(back, "image", "Choose_Level2.png")["actions"], 0);
}

TEST(LevelScreen, HomeLocksTapsAndReplacesPlainlyAfterItsPress) {
    // The next tap comes 6 frames after home, before the scene is replaced, so only the lock can
    // keep it silent; the single click counted below shows that it did.
    RunResult run = runOk(kToLevel + kTapHome + "frames 6\n" + kTapNext + "wait 1\n");
    double tap = firstTime(run, "sfx", {{"file", "TapButton.mp3"}});
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TapButton.mp3"}}), 1u);
    std::vector<json> toMain =
        eventsWhere(run, "scene", {{"op", "replace"}, {"scene", "Main_Screen"}});
    ASSERT_EQ(toMain.size(), 2u);  // the loading screen's, then the home button's
    EXPECT_EQ(toMain[1]["transition"], "none");
    EXPECT_TRUE(nearTime(toMain[1]["t"].get<double>(), tap + 0.4));
}

TEST(LevelScreen, BackFadesToTheMainScreen) {
    RunResult run = runOk(kToLevel + "key back\nframes 2\n");
    std::vector<json> toMain = eventsWhere(run, "scene", {{"scene", "Main_Screen"}});
    // The first arrival comes from the loading screen, so index 1 is the one caused by the back
    // key.
    ASSERT_EQ(toMain.size(), 2u);
    EXPECT_EQ(toMain[1]["transition"], "fade");
}

// The button on each page stores its own level, and that level's activity
// is what opens: a button that stored another number (or none, or the
// page's index) would open another activity, or nothing. Level 2 is locked
// on a fresh start and opens the rate-us popup instead (RatePopup tests).
TEST(LevelScreen, LevelButtonStoresTheLevelAndFadesToItsActivity) {
    struct Case {
        int pagesOn;
        const char* activity;
    };
    const Case cases[] = {
        {0, "phase_1"}, {2, "Phase_3"}, {3, "Phase_4"},
        {4, "Phase_5"}, {5, "Phase_6"}, {6, "Phase_8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activity);
        std::string script = kToLevel;
        for (int i = 0; i < c.pagesOn; ++i) script += std::string(kTapNext) + "wait 0.9\n";
        script += "wait 0.5\n" + std::string(kTapLevel) + "wait 0.6\n";
        RunResult run = runOk(script);
        std::vector<json> opened = eventsWhere(run, "scene", {{"op", "replace"}});
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.back()["scene"], c.activity);
        EXPECT_EQ(opened.back()["transition"], "fade");
        const std::vector<double> taps = timesOf(run, "sfx", {{"file", "TapButton.mp3"}});
        ASSERT_EQ(taps.size(), static_cast<std::size_t>(c.pagesOn) + 1);
        EXPECT_TRUE(nearTime(opened.back()["t"].get<double>(), taps.back() + 0.4));
    }
}

TEST(LevelScreen, EveryArrivalAsksForAnotherAd) {
    // The level screen is reached twice, from launch and again through play after going back, and
    // each arrival must add one request.
    RunResult run = runOk(kToLevel + "key back\nwait 1.5\n" + kTapPlay + "wait 1.5\n");
    EXPECT_EQ(countWhere(run, "host", {{"method", "showFullAd"}}), 2u);
}

}  // namespace
}  // namespace tovimo::test::screens
