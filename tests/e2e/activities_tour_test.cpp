// tests/e2e/activities_tour_test.cpp - the activities tour: the committed
// script is what its generator writes, and its run visits every activity,
// answers wrong and right there and leaves as the tour says.
#include <filesystem>
#include <fstream>
#include <set>

#include "tests/e2e/activities_script.h"
#include "tests/e2e/tour_steps.h"

namespace tovimo::test::e2e {
namespace {

TEST(ActivitiesTour, CommittedScriptIsWhatTheGeneratorWrites) {
    const std::string generated = generateActivitiesScript();
    const std::string committed = sourceFile(kActivitiesScript);
    if (generated != committed) {
        // Leave the fresh script in the build tree, to compare or copy over.
        const std::filesystem::path fresh =
            std::filesystem::path(TOVIMO_BUILD_DIR) / "activities.script.generated";
        std::ofstream(fresh, std::ios::binary) << generated;
        ADD_FAILURE() << kActivitiesScript << " is stale; the generator's script is in "
                      << fresh.string();
    }
    EXPECT_EQ(committed, generated);
}

// The sound effects of [from, to) whose files are named in `counted`.
std::vector<std::string> soundsAmong(const RunResult& run, double from, double to,
                                     const std::set<std::string>& counted) {
    std::vector<std::string> out;
    for (const Sound& s : soundsFrom(run, from)) {
        if (s.t < to - 1e-9 && counted.count(s.file)) out.push_back(s.file);
    }
    return out;
}

TEST(ActivitiesTour, ScriptVisitsEveryActivityAnswersAndLeaves) {
    RunResult run = runOk(sourceFile(kActivitiesScript), activitiesOptions());
    const std::vector<json> scenes = run.all("scene");

    std::size_t next = 0;  // index into `scenes` where the next visit is looked for
    double lastExit = 0.0;
    for (const Visit& visit : kVisits) {
        SCOPED_TRACE(std::string("level ") + std::to_string(visit.level) + ", " + visit.layer);
        // The activity fades in: the first scene after the level screen that
        // the previous visit left for (start-up's scenes come before the first).
        while (next < scenes.size() && scenes[next].value("scene", "") != visit.layer) {
            if (lastExit > 0) {
                EXPECT_EQ(scenes[next]["scene"], "Level_screen");
            }
            ++next;
        }
        ASSERT_LT(next, scenes.size()) << "the activity never opened";
        const json& start = scenes[next];
        EXPECT_EQ(start["op"], "replace");
        EXPECT_EQ(start["transition"], "fade");
        EXPECT_DOUBLE_EQ(start.value("duration", 0.0), 1.0);
        const double opened = start.value("t", 0.0);
        if (visit.level == 2) {
            // Unlocked on the way in, through the popup's rate button.
            std::vector<double> rates = timesOf(run, "host", {{"method", "rateUs"}});
            ASSERT_EQ(rates.size(), 1u);
            EXPECT_GT(rates[0], lastExit);
            EXPECT_LT(rates[0], opened);
        }

        // The exit: the first scene of another class (quizzes that replace
        // themselves by their next question stay in the visit).
        while (next < scenes.size() && scenes[next].value("scene", "") == visit.layer) ++next;
        ASSERT_LT(next, scenes.size()) << "the activity was never left";
        const json& exit = scenes[next];
        EXPECT_EQ(exit["scene"], "Level_screen");
        EXPECT_EQ(exit["transition"], visit.exit == Exit::BackKey ? "fade" : "radial_cw");
        EXPECT_DOUBLE_EQ(exit.value("duration", 0.0), visit.exit == Exit::BackKey ? 1.0 : 0.3);
        const double left = exit.value("t", 0.0);

        // The answers: exactly the listed praise and answer sounds, in order.
        std::set<std::string> counted(visit.sounds.begin(), visit.sounds.end());
        counted.insert({"particle 1.mp3", "Correct.mp3", "TryAgain.mp3"});
        EXPECT_EQ(soundsAmong(run, opened, left, counted), visit.sounds);
        lastExit = left;
    }
    // Every visit ends on the level screen, and nothing opens after the last.
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["scene"], "Level_screen");
}

}  // namespace
}  // namespace tovimo::test::e2e
