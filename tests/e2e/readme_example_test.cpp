// tests/e2e/readme_example_test.cpp - the README's own headless example, run
// exactly as written there (only its shot lands in a temporary folder): it
// must reach the level screen, and by default keep the debug log off
// standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/headless_run.h"

namespace tovimo::test {
namespace {

namespace fs = std::filesystem;

// The script between "cat > tour.txt <<'SCRIPT'" and "SCRIPT" in README.md,
// each line without the README's four-space indent.
std::string readmeScript() {
    std::ifstream in(std::string(TOVIMO_SOURCE_DIR) + "/README.md");
    std::string line, script;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("    ", 0) == 0) line.erase(0, 4);
        if (!inside) {
            inside = line == "cat > tour.txt <<'SCRIPT'";
        } else if (line == "SCRIPT") {
            return script;
        } else {
            script += line + "\n";
        }
    }
    return {};
}

// The last scene the run replaced (or ran), and when its transition ended.
struct LastScene {
    std::string scene;
    double settled = 0;
};
LastScene lastScene(const RunResult& r) {
    LastScene last;
    for (const json& e : r.all("scene")) {
        last.scene = e.value("scene", "");
        last.settled = e.value("t", 0.0) + e.value("duration", 0.0);
    }
    return last;
}

TEST(ReadmeExample, TheHeadlessExampleReachesTheLevelScreen) {
    std::string script = readmeScript();
    ASSERT_FALSE(script.empty()) << "README.md has no headless example script";
    const std::string shot = makeTempDir() + "/level.png";
    script = std::regex_replace(script, std::regex(R"(shot level\.png)"), "shot " + shot);
    ASSERT_NE(script.find(shot), std::string::npos) << "the example takes no level.png:\n"
                                                    << script;

    const RunResult r = runHeadless(script);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const LastScene last = lastScene(r);
    EXPECT_EQ(last.scene, "Level_screen") << "the example's tap did not reach the play button";
    // The shot comes after the fade to the level screen has ended.
    double shotAt = 0;
    for (const json& e : r.events) shotAt = std::max(shotAt, e.value("t", 0.0));
    EXPECT_LE(last.settled, shotAt);
    EXPECT_TRUE(fs::exists(shot));

    // The example's dump (before the tap) shows the main screen's play button.
    const json dump = r.dump(0);
    ASSERT_FALSE(dump.is_null());
    EXPECT_EQ(dump.value("scene", ""), "Main_Screen");
}

TEST(ReadmeExample, TheDebugLogGoesToTheTraceAndToStandardErrorOnlyWhenAsked) {
    if (std::getenv("TOVIMO_LOG")) GTEST_SKIP() << "TOVIMO_LOG is set in this environment";
    // A second and a half of the main screen: the scale poll logs every frame.
    const std::string script = "wait 11.5\n";
    const RunResult quiet = runHeadless(script);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.stderrText;
    const auto polls = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Get Scale Height") != std::string::npos;
        });
    };
    EXPECT_GT(polls(quiet.logs()), 30) << "the trace has every line";
    EXPECT_EQ(quiet.stderrText.find("Get Scale Height"), std::string::npos) << quiet.stderrText;
    EXPECT_EQ(quiet.stderrText.find("D/main"), std::string::npos) << quiet.stderrText;

    RunOptions loud;
    loud.extraArgs = {"--log"};
    const RunResult shown = runHeadless(script, loud);
    ASSERT_EQ(shown.exitCode, 0) << shown.stderrText;
    std::istringstream err(shown.stderrText);
    std::vector<std::string> lines;
    for (std::string l; std::getline(err, l);) lines.push_back(l);
    EXPECT_EQ(polls(lines), polls(shown.logs())) << "--log shows each debug line once";
    EXPECT_NE(shown.stderrText.find("D/main: tovimo_android_app_init"), std::string::npos);
}

TEST(ReadmeExample, AScriptErrorStillReachesStandardError) {
    const RunResult r = runHeadless("wait 0.1\nfly away\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("line 2:"), std::string::npos) << r.stderrText;
}

}  // namespace
}  // namespace tovimo::test
