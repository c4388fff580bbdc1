// Hosts that do not behave: one without any method, one whose every method
// throws, and none at all (no Java VM). The game must run its whole flow on
// each, with the bridge's log lines still written and nothing taken from a
// failed call. The one table of these three hosts: the tour, the rate-us
// unlock, and what the throwing host's exceptions leave in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/reliability/bad_input_support.h"
#include "tests/support/script_steps.h"

namespace tovimo::test {
namespace {

struct BadHost {
    const char* host;
    // True when the host's Java methods run and write "host" events.
    bool methodsRun;
};
// Test names and failure messages show the case by its name.
void PrintTo(const BadHost& c, std::ostream* os) {
    *os << c.host;
}

const BadHost kBadHosts[] = {
    {"empty", false},
    {"throwing", true},
    {"none", false},
};

class MisbehavingHost : public ::testing::TestWithParam<BadHost> {};

TEST_P(MisbehavingHost, TheTourRunsAndFailedCallsChangeNothing) {
    RunOptions opt;
    opt.host = GetParam().host;
    opt.hostScale = "0.75";  // what a working host would answer
    const RunResult r = runHeadless(tourScript() + "key back\nwait 1\n", opt);
    expectTourCompleted(r);

    // The bridge's own log lines do not depend on the host.
    EXPECT_EQ(logsMentioning(r, "Android full screen called").size(), 2u);
    // A scale call that failed or threw stores nothing: no scale is logged,
    // and every scene keeps its full height instead of collapsing to a
    // garbage factor.
    EXPECT_TRUE(logsMentioning(r, "Get Scale Height").empty());
    for (const json& d : r.all("dump")) {
        const json layer = findNode(d, "class", d.value("scene", ""));
        EXPECT_EQ(layer["scale"][0], 1) << d.value("scene", "");
        EXPECT_EQ(layer["scale"][1], 1) << d.value("scene", "");
    }
    // Polls that fail keep polling without end: the scene stays usable.
    EXPECT_EQ(r.lastDump().value("scene", ""), "Main_Screen");

    // A poll that got no answer is not taken for one of 1.0 either.
    for (const std::string& line : r.logs()) {
        EXPECT_EQ(line.rfind("not zero call=", 0), std::string::npos) << line;
    }
    if (!GetParam().methodsRun) {
        EXPECT_TRUE(r.all("host").empty());
        EXPECT_TRUE(r.hostCalls().empty());
    }
    // The empty host does not declare the native callCppMethod: skipped
    // silently, like the host methods it lacks.
    for (const std::string& line : r.logs()) {
        EXPECT_EQ(line.find("callCppMethod"), std::string::npos) << line;
        EXPECT_EQ(line.find("NoSuchMethodError"), std::string::npos) << line;
    }
}

// Rating from the locked level's popup unlocks level 2 whatever the host
// did with the rate-us call: the unlock is the game's, stored once.
TEST_P(MisbehavingHost, RatingStillUnlocksLevelTwo) {
    RunOptions opt;
    opt.host = GetParam().host;
    const RunResult r = runHeadless(kToLevel + kTapNext + "wait 1.1\n" + kTapLevel + "wait 0.5\n" +
                                        kTapRate + "wait 1.2\n" + kTapLevel + "wait 1.5\ndump\n",
                                    opt);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
    EXPECT_EQ(countWhere(r, "store", {{"key", "chack_lock_level"}}), 1u);
    const auto calls = r.hostCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "rateUs"), GetParam().methodsRun ? 1 : 0);
    EXPECT_EQ(logsMentioning(r, "Android full screen called").size(), 1u);
}

TEST(MisbehavingHost, EveryThrownExceptionIsReportedAndCleared) {
    RunOptions opt;
    opt.host = "throwing";
    const RunResult r = runHeadless(tourScript() + "key back\nwait 1\n", opt);
    expectTourCompleted(r);
    // The host ran its methods (and threw from each); the game named the
    // method and the exception each time and went on, so later calls still
    // reached the host, the exit dialog on the last back key included.
    const auto calls = r.hostCalls();
    ASSERT_FALSE(calls.empty());
    std::size_t exceptionLines = 0;
    for (const auto& line : r.logs()) {
        if (line.find("xception") != std::string::npos) ++exceptionLines;
    }
    EXPECT_EQ(exceptionLines, calls.size());
    for (const char* method : {"showFullAd", "moreGames", "getScaleLevel", "extiDialog"}) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), method), calls.end()) << method;
        bool named = false;
        for (const auto& line : logsMentioning(r, method)) {
            named = named || line.find("xception") != std::string::npos;
        }
        EXPECT_TRUE(named) << "no exception line names " << method;
    }
    // The lines name the Java exception, and the method first for a scale
    // call (whose failure counts as no answer).
    EXPECT_FALSE(logsMentioning(r, "RuntimeException").empty());
    bool scaleNamed = false;
    for (const auto& line : r.logs()) {
        scaleNamed = scaleNamed || line.rfind("JNI exception in getScaleLevel", 0) == 0;
    }
    EXPECT_TRUE(scaleNamed);
}

INSTANTIATE_TEST_SUITE_P(Hosts, MisbehavingHost, ::testing::ValuesIn(kBadHosts),
                         [](const auto& info) { return std::string(info.param.host); });

}  // namespace
}  // namespace tovimo::test
