// Output that cannot be written: a trace on a full disk fails the run
// loudly, with one line and its own exit code, and the game still plays to
// the end.
#include <gtest/gtest.h>

#include <string>

#include "tests/reliability/bad_input_support.h"

namespace tovimo::test {
namespace {

TEST(TraceOnAFullDisk, FailsTheRunWithOneLineAndExitCode3) {
    RunOptions opt;
    opt.extraArgs = {"--trace", "/dev/full"};  // the last --trace wins
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    EXPECT_EQ(r.exitCode, 3) << r.stderrText;
    // One line (a sanitizer build may add its own summary below it).
    const std::size_t at = r.stderrText.find("/dev/full");
    ASSERT_NE(at, std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("/dev/full", at + 1), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stderrText.rfind("trace: cannot write to /dev/full", 0), 0u) << r.stderrText;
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
