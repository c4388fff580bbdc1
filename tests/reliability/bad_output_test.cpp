// Output that cannot be written: a trace on a full disk fails the run
// loudly, with one line and its own exit code, and the game still plays to
// the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/reliability/bad_input_support.h"

namespace tovimo::test {
namespace {

TEST(TraceOnAFullDisk, FailsTheRunWithOneLineAndExitCode3) {
    RunOptions opt;
    opt.extraArgs = {"--trace", "/dev/full"};  // the last --trace wins
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("/dev/full"), std::string::npos) << r.stderrText;
    // The game ran on: its unlock was saved.
    EXPECT_NE(readBytes(r.dataDir + "/settings.xml").find("chack_lock_level"), std::string::npos);
}

TEST(TraceOnAFullDisk, AWorseFailureKeepsItsOwnExitCode) {
    RunOptions opt;
    opt.extraArgs = {"--trace", "/dev/full"};
    const RunResult r = runHeadless("wait 1\nbogus command\n", opt);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
}

}  // namespace
}  // namespace tovimo::test
