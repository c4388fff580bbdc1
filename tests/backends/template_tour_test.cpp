// tests/backends/template_tour_test.cpp - the template backend runs the
// game: the menus tour, in this process, through the template's platform
// and host, takes the same steps as the headless shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/backend/template/template_platform.h"
#include "engine/platform/platform.h"
#include "engine/script/script.h"
#include "engine/system/file_utils.h"
#include "engine/system/phone_log.h"
#include "tests/support/headless_run.h"
#include "tests/support/trace_capture.h"

namespace tovimo::test::backends {
namespace {

const char* const kTourScript = TOVIMO_SOURCE_DIR "/tests/screens/data/tour.script";

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What the game did, as any backend must make it happen: scenes, store,
// sound. (Dumps hold text sizes, which the shell measures with its fonts
// and the template estimates.)
std::vector<json> gameSteps(const std::vector<json>& events) {
    std::vector<json> out;
    for (const json& e : events) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene" || ev == "store" || ev == "music" || ev == "sfx") out.push_back(e);
    }
    return out;
}

struct TemplateRun {
    int exitCode = -1;
    std::vector<json> events;
    long framesDrawn = 0;
    std::size_t lastQuads = 0;
};

// The tour in this process, started as a port starts the game.
TemplateRun runTourThroughTheTemplate() {
    TemplateRun run;
    TraceCapture trace(TraceCapture::Stderr::Quiet);
    engine::setAndroidDebugLogToStderr(false);
    engine::setAssetFolder(bundledAssets());
    engine::template_backend::TemplateHost host;
    engine::template_backend::TemplatePlatform platform({{1024, 768}, makeTempDir(), {}, &host});
    engine::installPlatform(&platform);
    EXPECT_TRUE(engine::runStartupHook());
    EXPECT_TRUE(engine::startApplication());
    const engine::script::Script script = engine::script::parseScript(fileText(kTourScript));
    run.exitCode = engine::template_backend::runScript(script, platform);
    run.framesDrawn = platform.framesDrawn();
    run.lastQuads = platform.lastQuadCount();
    run.events = trace.events();
    engine::installPlatform(nullptr);
    return run;
}

TEST(TemplateBackend, RunsTheMenusTourAsTheHeadlessShellDoes) {
    const TemplateRun run = runTourThroughTheTemplate();
    ASSERT_EQ(run.exitCode, 0);
    // The shell's host "none" has no methods either: the same answers.
    RunOptions options;
    options.host = "none";
    const RunResult shell = runHeadless(fileText(kTourScript), options);
    ASSERT_EQ(shell.exitCode, 0) << shell.stderrText;

    const std::vector<json> steps = gameSteps(run.events);
    const std::vector<json> expected = gameSteps(shell.events);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(steps, expected);

    // Every frame reached the platform's draw, and the last had quads.
    EXPECT_GT(run.framesDrawn, 11 * engine::template_backend::kFramesPerSecond);
    EXPECT_GT(run.lastQuads, 0u);

    // The requests reached the template's host, in the tour's order.
    std::vector<std::string> calls;
    for (const json& e : run.events)
        if (e.value("ev", "") == "host") calls.push_back(e.value("method", ""));
    const std::vector<std::string> inOrder = {"moreGames", "showFullAd", "rateUs"};
    auto at = calls.begin();
    for (const std::string& method : inOrder) {
        at = std::find(at, calls.end(), method);
        EXPECT_NE(at, calls.end()) << method << " did not reach the host in order";
    }
}

}  // namespace
}  // namespace tovimo::test::backends
