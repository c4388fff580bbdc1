// A Java VM that does not start: one line on standard error, nothing on
// standard output (the headless trace's stream), exit code 1; and the
// options of TOVIMO_JVM_OPTIONS reach the VM.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/support/headless_run.h"

namespace tovimo::test {
namespace {

struct BadVm {
    const char* name;
    const char* options;  // TOVIMO_JVM_OPTIONS
    const char* why;      // what the line says of the cause
};

const BadVm kBadVms[] = {
    {"UnknownOption", "-XX:+NoSuchOptionAnywhere", "NoSuchOptionAnywhere"},
    {"HeapLargerThanItsLimit", "-Xms64m -Xmx16m", "heap size"},
    {"NoRoomForClasses", "-XX:CompressedClassSpaceSize=1k", "CompressedClassSpaceSize"},
};

void PrintTo(const BadVm& c, std::ostream* os) {
    *os << c.name;
}

class VmStart : public ::testing::TestWithParam<BadVm> {};

TEST_P(VmStart, AFailedStartIsOneLineOnStandardErrorAndNothingElse) {
    RunOptions options;
    options.extraEnv = {std::string("TOVIMO_JVM_OPTIONS=") + GetParam().options};
    const RunResult r = runHeadless("wait 0.1\n", options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stdoutText, "");
    const std::string& err = r.stderrText;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("tovimo: cannot start the Java VM: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().why), std::string::npos) << err;
    EXPECT_TRUE(r.all("host").empty());
}

INSTANTIATE_TEST_SUITE_P(Options, VmStart, ::testing::ValuesIn(kBadVms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VmStartOptions, TheEnvironmentsOptionsReachTheVm) {
    // A VM that logs its collector: what it says at start goes to standard
    // error, never into the trace's stream.
    RunOptions options;
    options.extraEnv = {"TOVIMO_JVM_OPTIONS=-Xmx32m -Xlog:gc*=info:stderr"};
    const RunResult r = runHeadless("wait 0.1\n", options);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("Using G1"), std::string::npos) << r.stderrText;
    EXPECT_EQ(r.stdoutText, "");
    EXPECT_FALSE(r.all("scene").empty()) << "the game ran";
}

}  // namespace
}  // namespace tovimo::test
