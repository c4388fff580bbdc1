// Hosts that do not behave: one without any method, one whose every method
// throws, and none at all. The game must run its whole flow on each, with
// the bridge's log lines still written and nothing taken from a failed call.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/reliability/bad_input_support.h"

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

    if (!GetParam().methodsRun) {
        EXPECT_TRUE(r.all("host").empty());
    }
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
}

INSTANTIATE_TEST_SUITE_P(Hosts, MisbehavingHost, ::testing::ValuesIn(kBadHosts),
                         [](const auto& info) { return std::string(info.param.host); });

}  // namespace
}  // namespace tovimo::test
