// tests/screens/scale_and_hosts_test.cpp - the scale-in, as each host
// answers the scale poll.
#include "tests/screens/screen_steps.h"

namespace tovimo::test::screens {
namespace {

// The log lines of the scale-in, in order.
std::vector<std::string> scaleLines(const RunResult& run) {
    std::vector<std::string> out;
    for (const std::string& line : run.logs()) {
        for (const char* prefix :
             {"continues call=", "not zero call=", "vantri_VIEW_SCALE=", "Get Scale Height"}) {
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        }
    }
    return out;
}

TEST(ScaleIn, HostFactorShrinksTheSceneTowardsItsTopEdge) {
    RunOptions options;
    options.hostScale = "0.75";
    RunResult run = runOk("wait 3.5\ndump\n", options);
    std::vector<std::string> expected = {"Get Scale Height 0.750000", "continues call= 0.750000",
                                         "not zero call= 0.750000", "vantri_VIEW_SCALE= 0.750000"};
    EXPECT_EQ(scaleLines(run), expected);
    // The poll starts 2 s after the loading screen is created.
    std::vector<json> calls = eventsWhere(run, "host", {{"method", "getScaleLevel"}});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(nearTime(calls[0]["t"].get<double>(), 2.0));

    json layer = findNode(run.lastDump(), "class", "Loading_Screen");
    EXPECT_EQ(layer["scale"], json::array({1.0, 0.75}));
    const json& box = layer["box"];
    EXPECT_NEAR(box[1].get<double>() + box[3].get<double>(), 768.0, 1e-3);
    EXPECT_NEAR(box[3].get<double>(), 576.0, 1e-3);
}

TEST(ScaleIn, LaterScenesScaleWithoutAskingTheHost) {
    RunOptions options;
    options.hostScale = "0.75";
    // The play button at (400, 250) is drawn at y = 768 - (768 - 250) * 0.75 on the scaled screen.
    RunResult run = runOk(kToMain + "wait 1.5\ndump\ntap 400 380\nwait 2.5\ndump\n", options);
    EXPECT_EQ(countWhere(run, "host", {{"method", "getScaleLevel"}}), 1u);
    EXPECT_EQ(logTimes(run, "vantri_VIEW_SCALE= 0.750000").size(), 3u);
    EXPECT_EQ(findNode(run.dump(0), "class", "Main_Screen")["scale"], json::array({1.0, 0.75}));
    EXPECT_EQ(findNode(run.dump(1), "class", "Level_screen")["scale"], json::array({1.0, 0.75}));
}

TEST(ScaleIn, TapsLandWhereTheButtonIsDrawnOnAScaledScene) {
    RunOptions options;
    options.hostScale = "0.75";
    RunResult setup = runOk(kToMain + "wait 1.5\ndump\n", options);
    json play = findNode(setup.lastDump(), "image", "paly_btne.png");
    RunResult run = runOk(kToMain + "wait 1.5\n" + tapOn(play) + "\nwait 0.5\n", options);
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "particle 1.mp3"}}), 1u);
}

TEST(ScaleIn, AHostThatKeepsAnsweringOnePollsEveryFrameAndNeverScales) {
    RunOptions options;
    options.hostScale = "1.0";
    RunResult run = runOk("wait 3\ndump\n", options);
    std::size_t polls = countWhere(run, "host", {{"method", "getScaleLevel"}});
    EXPECT_GE(polls, 55u);
    EXPECT_EQ(logTimes(run, "continues call= 1.000000").size(), polls);
    EXPECT_TRUE(logTimes(run, "not zero call= 1.000000").empty());
    EXPECT_EQ(findNode(run.lastDump(), "class", "Loading_Screen")["scale"],
              json::array({1.0, 1.0}));
}

// A host answer that is no shrinking factor would fold the scene away (0,
// negative) or push its bottom off the screen (> 1): it is logged and
// dropped, and the scene keeps polling unscaled as if no factor were known.
TEST(ScaleIn, AnAnswerThatIsNoFactorIsLoggedAndIgnored) {
    for (const char* answer : {"0", "-0.5", "1.5"}) {
        SCOPED_TRACE(answer);
        RunOptions options;
        options.hostScale = answer;
        RunResult run = runOk("wait 3\ndump\n", options);
        const std::size_t polls = countWhere(run, "host", {{"method", "getScaleLevel"}});
        EXPECT_GE(polls, 55u);
        std::size_t ignored = 0;
        for (const std::string& line : scaleLines(run)) {
            EXPECT_EQ(line.rfind("Get Scale Height", 0), std::string::npos) << line;
            EXPECT_EQ(line.rfind("not zero call=", 0), std::string::npos) << line;
        }
        for (const std::string& line : run.logs()) {
            if (line.rfind("getScaleLevel answered", 0) == 0) ++ignored;
        }
        EXPECT_EQ(ignored, polls);
        EXPECT_EQ(logTimes(run, "continues call= 1.000000").size(), polls);
        EXPECT_EQ(findNode(run.lastDump(), "class", "Loading_Screen")["scale"],
                  json::array({1.0, 1.0}));
    }
}

// The menus on a host without methods, one that throws and none at all
// (and the rate-us unlock on each): tests/reliability/bad_host_test.cpp.

}  // namespace
}  // namespace tovimo::test::screens
