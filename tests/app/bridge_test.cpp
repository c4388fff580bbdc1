// tests/app/bridge_test.cpp - the host bridge without a Java VM: every call
// is skipped, changes nothing, and still writes its log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "bridge/host_calls.h"
#include "engine/jni/jni_helper.h"
#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"

namespace {

// Runs `fn` with the trace open and returns the text of every "log" event.
std::vector<std::string> logsOf(const std::function<void()>& fn) {
    // The trace goes through a real file: it is opened, filled by `fn`, closed, and only then read
    // back line by line.
    const std::string file = tovimo::test::makeTempDir() + "/trace.jsonl";
    // A gtest ASSERT needs a function returning void, so this one can only EXPECT. If opening
    // fails, the test is marked as failed but `fn` still runs.
    EXPECT_TRUE(engine::trace::open(file));
    fn();
    // Must come before the read below, so that the reader meets a finished file.
    engine::trace::close();
    std::vector<std::string> out;
    std::ifstream in(file);
    // Each line is parsed on its own as one JSON event; events other than "log" are dropped and
    // the rest keep their order.
    for (std::string line; std::getline(in, line);) {
        auto e = tovimo::test::json::parse(line);
        if (e["ev"] == "log") out.push_back(e["text"]);
    }
    return out;
}

struct BridgeCase {
    const char* name;
    // Functions that take arguments are wrapped in a lambda that supplies fixed ones, such as 42
    // for submitScore.
    std::function<void()> call;
    const char* logLine;  // "" when the function logs nothing
};

// Serves both as the list of calls to run and as the dictionary of lines that count as the
// bridge's own. Non-empty log lines must therefore stay distinct: a text shared by two rows would
// be collected twice and break the comparison. Case matters, as "showLeaderBoard leaderboard" and
// "showLeaderboard leaderboard" belong to different rows.
const std::vector<BridgeCase>& bridgeCases() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<BridgeCase> cases = {
        {"isDataConnection", AdmobHelper::isDataConnection, ""},
        {"Game_1_clicked", AdmobHelper::Game_1_clicked, ""},
        {"Game_2_clicked", AdmobHelper::Game_2_clicked, ""},
        {"Game_3_clicked", AdmobHelper::Game_3_clicked, ""},
        {"Game_4_clicked", AdmobHelper::Game_4_clicked, ""},
        {"Game_5_clicked", AdmobHelper::Game_5_clicked, ""},
        {"hideAd", AdmobHelper::hideAd, ""},
        {"showAd", AdmobHelper::showAd, ""},
        {"showAdFullScreen", AdmobHelper::showAdFullScreen, "Android full screen called"},
        {"getScale_View", AdmobHelper::getScale_View, ""},
        {"hint_enable", AdmobHelper::hint_enable, "Android setHintEnable"},
        {"hint_rewarded", AdmobHelper::hint_rewarded, "Android callRewardedVideo"},
        {"Prealod_fullad", AdmobHelper::Prealod_fullad, ""},
        {"shareApp", AdmobHelper::shareApp, ""},
        {"rateUs", AdmobHelper::rateUs, ""},
        {"moreGames", AdmobHelper::moreGames, ""},
        {"game_desc", AdmobHelper::game_desc, ""},
        {"playphone_showLederBoard", AdmobHelper::playphone_showLederBoard, ""},
        {"playphone_submitscore", AdmobHelper::playphone_submitscore, ""},
        {"exitDialog", AdmobHelper::exitDialog, ""},
        {"SHOW_CHARTBOOST_FULLSCREEN", AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN,
         "CHARTBOOST FULLAD CALLED"},
        {"SHOW_SHARTBOOST_MOREAPP", AdmobHelper::SHOW_SHARTBOOST_MOREAPP,
         "CHARTBOOST MOREAPP CALLED"},
        {"SHOW_SHARTBOOST_VIDEO_ADD", AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD,
         "CHARTBOOST VIDEO_ADD CALLED"},
        {"SHOW_SHARTBOOST_REWARDED_VIDEO", AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO,
         "CHARTBOOST REWARDED_VIDEO CALLED"},
        {"SHOW_ADCOLONY_REWARDED_VIDEO", AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO,
         "ADCOLONY REWARDED_VIDEO CALLED"},
        {"APPNEXT_VIDEO_AD", AdmobHelper::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD CALLED"},
        {"AppLovin_FullAd", AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd CALLED"},
        {"LeaderBoard", AdmobHelper::LeaderBoard, "LeaderBoard CALLED"},
        {"showVideo", AdmobHelper::showVideo, "showVideo"},
        {"viewBoard", AdmobHelper::viewBoard, "showLeaderBoard"},
        {"shareTwitter", AdmobHelper::shareTwitter, "shareTwitter"},
        {"ShareFb", AdmobHelper::ShareFb, "ShareFb"},
        {"isSignedIn", [] { AdmobHelper::isSignedIn(); }, "isSignedIn"},
        {"signIn", AdmobHelper::signIn, "signIn leaderboard"},
        {"signOut", AdmobHelper::signOut, "gameServicesSignOut leaderboard"},
        {"submitScore", [] { AdmobHelper::submitScore(42); }, "Submit_Score leaderboard"},
        {"unlockAchievement", [] { AdmobHelper::unlockAchievement("a"); },
         "unlockAchievement leaderboard"},
        {"incrementAchievement", [] { AdmobHelper::incrementAchievement("a", 3); },
         "incrementAchievement leaderboard"},
        {"showAchievements", AdmobHelper::showAchievements, "showAchievements leaderboard"},
        {"showLeaderboards", AdmobHelper::showLeaderboards, "showLeaderBoard leaderboard"},
        {"showLeaderboard", [] { AdmobHelper::showLeaderboard("b"); },
         "showLeaderboard leaderboard"},
    };
    return cases;
}

TEST(BridgeWithoutHost, EveryCallIsSkippedAndKeepsItsLogLine) {
    engine::JniHelper::reset();
    // Adding or removing a row means changing this number too.
    ASSERT_EQ(bridgeCases().size(), 41u);
    for (const BridgeCase& c : bridgeCases()) {
        SCOPED_TRACE(c.name);
        // Both globals are set again for each case, so a change made by one call cannot be blamed
        // on the next.
        scale_view = 1.0f;
        AdmobHelper::isAdShowing = true;
        std::vector<std::string> logs = logsOf(c.call);
        std::vector<std::string> expected;
        // An empty logLine leaves `expected` empty, and the call must then write none of the known
        // lines.
        if (*c.logLine) expected.push_back(c.logLine);
        // Only the bridge's own lines; a failed lookup may log lines of its own.
        std::vector<std::string> bridgeLines;
        for (const std::string& line : logs) {
            // A prefix match, since the rest of this line may vary. No row lists it, so its
            // appearance fails the case, getScale_View included.
            if (line.rfind("Get Scale Height", 0) == 0) bridgeLines.push_back(line);
            // Compares with the lines of all rows, not just this one. If signIn also wrote
            // "isSignedIn", two lines would be collected against one expected, and the case would
            // fail.
            for (const BridgeCase& other : bridgeCases()) {
                if (*other.logLine && line == other.logLine) bridgeLines.push_back(line);
            }
        }
        EXPECT_EQ(bridgeLines, expected);
        // Exact float comparison is right here, because the value must not have been written at
        // all.
        EXPECT_EQ(scale_view, 1.0f);
        EXPECT_TRUE(AdmobHelper::isAdShowing);
    }
}

TEST(BridgeWithoutHost, HideAdThatFailsLeavesTheFlag) {
    engine::JniHelper::reset();
    // Set to true first, so that a cleared flag would show.
    AdmobHelper::isAdShowing = true;
    AdmobHelper::hideAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

// The table's lambda for isSignedIn discards the result, so the returned value is checked here.
TEST(BridgeWithoutHost, IsSignedInIsAlwaysFalse) {
    engine::JniHelper::reset();
    EXPECT_FALSE(AdmobHelper::isSignedIn());
}

}  // namespace
