// tests/e2e/menus_tour_test.cpp - the menus tour: launch, main screen, level
// screen, the locked level 2 and its rate-us popup, level 2, back; then a
// second launch on the same data folder, where level 2 stays unlocked.
#include "tests/e2e/tour_steps.h"

namespace tovimo::test::e2e {
namespace {

const char* const kTourScript = "tests/screens/data/tour.script";
const char* const kRestartScript = "tests/e2e/data/tour_restart.script";

// The steps of the tour on a fresh data folder, in the order they happen.
std::vector<Step> tourSteps() {
    return {
        event("the start-up line in the Android log", "android_log",
              {{"prio", "D"}, {"tag", "main"}})
            .atTime(0.0),
        event("the looping background music", "music",
              {{"op", "play"}, {"file", "Baby_care.mp3"}, {"loop", true}})
            .atTime(0.0),
        event("the loading screen runs", "scene", {{"op", "run"}, {"scene", "Loading_Screen"}}),
        event("the main screen replaces it with a fade", "scene",
              {{"op", "replace"}, {"scene", "Main_Screen"}, {"transition", "fade"}})
            .atTime(10.0),
        event("the more-games page", "host", {{"method", "moreGames"}}).secondsAfter(1.0),
        dumpOf("the main screen", "Main_Screen"),
        event("the play button's particles", "sfx", {{"file", "particle 1.mp3"}}),
        event("the full-screen ad", "host", {{"method", "showFullAd"}}).secondsAfter(0.2),
        event("the level screen with a fade", "scene",
              {{"op", "replace"}, {"scene", "Level_screen"}, {"transition", "fade"}})
            .secondsAfter(0.0),
        dumpOf("the level screen", "Level_screen", "Rate_Us_Popup_screen", false),
        dumpOf("the level screen at level 2", "Level_screen", "Rate_Us_Popup_screen", false),
        dumpOf("the rate-us popup over the level screen", "Level_screen", "Rate_Us_Popup_screen"),
        event("the rate button's click", "sfx", {{"file", "Tap.mp3"}}),
        event("the rate page", "host", {{"method", "rateUs"}}).secondsAfter(0.0),
        event("the unlock saved", "store",
              {{"op", "set"}, {"key", "chack_lock_level"}, {"value", 2}})
            .secondsAfter(0.0),
        event("the store flushed", "store", {{"op", "flush"}}).secondsAfter(0.0),
        dumpOf("the level screen after rate", "Level_screen"),
        event("level 2 opens with a fade", "scene",
              {{"op", "replace"}, {"scene", "Phase_2"}, {"transition", "fade"}}),
        dumpOf("the word-spelling activity", "Phase_2"),
        event("back to the level screen with a fade", "scene",
              {{"op", "replace"}, {"scene", "Level_screen"}, {"transition", "fade"}}),
        dumpOf("the level screen again", "Level_screen"),
    };
}

TEST(MenusTour, FreshRunShowsEveryStepInOrder) {
    RunResult run = runOk(sourceFile(kTourScript));
    expectInOrder(run, tourSteps());
    // One popup and one rate: the host and the store see each exactly once.
    EXPECT_EQ(countWhere(run, "host", {{"method", "rateUs"}}), 1u);
    EXPECT_EQ(countWhere(run, "store", {{"key", "chack_lock_level"}}), 1u);
    EXPECT_EQ(countWhere(run, "scene", {{"scene", "Phase_2"}}), 1u);
}

// The second launch, on the tour's data folder and, to show what the saved
// unlock changes, on a fresh one.
TEST(MenusTour, UnlockHoldsOnTheNextLaunch) {
    RunResult tour = runOk(sourceFile(kTourScript));
    ASSERT_EQ(countWhere(tour, "store", {{"key", "chack_lock_level"}, {"value", 2}}), 1u);

    struct Case {
        const char* name;
        std::string dataDir;
        bool unlocked;
    };
    const Case cases[] = {{"after the tour", tour.dataDir, true}, {"on a fresh folder", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOptions options;
        options.dataDir = c.dataDir;
        RunResult run = runOk(sourceFile(kRestartScript), options);
        ASSERT_EQ(run.all("dump").size(), 2u);

        // Level button 2 shows the lock by its opacity.
        EXPECT_EQ(findNode(run.dump(0), "image", "Choose_Level2.png")["opacity"],
                  c.unlocked ? 255 : 180);
        const json afterTap = run.dump(1);
        EXPECT_EQ(dumpHasClass(afterTap, "Rate_Us_Popup_screen"), !c.unlocked);
        EXPECT_EQ(afterTap["scene"], c.unlocked ? "Phase_2" : "Level_screen");
        std::vector<json> toSpelling = eventsWhere(run, "scene", {{"scene", "Phase_2"}});
        ASSERT_EQ(toSpelling.size(), c.unlocked ? 1u : 0u);
        if (c.unlocked) {
            EXPECT_EQ(toSpelling[0]["transition"], "fade");
        }

        // Nothing asks for a rating; a later run writes nothing to the store.
        EXPECT_EQ(countWhere(run, "host", {{"method", "rateUs"}}), 0u);
        EXPECT_EQ(countWhere(run, "store", {{"key", "chack_lock_level"}}), 0u);
        EXPECT_EQ(countWhere(run, "store", {{"key", "temp"}}), c.unlocked ? 0u : 1u);
    }
}

}  // namespace
}  // namespace tovimo::test::e2e
