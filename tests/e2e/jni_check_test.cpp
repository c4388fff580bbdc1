// tests/e2e/jni_check_test.cpp - the menus tour under the JVM's JNI checks.
//
// With -Xcheck:jni the VM prints a warning (on standard output) for every JNI
// call that leaves an exception unchecked, and stops the run on a misuse. The
// tour must print nothing with each Java host: the recording one, one without
// any method (nor the native declaration the game registers), and one whose
// methods all throw.
#include "tests/e2e/tour_steps.h"

namespace tovimo::test::e2e::jni_check {
namespace {

const char* const kTourScript = "tests/screens/data/tour.script";

class JniChecks : public ::testing::TestWithParam<const char*> {};

TEST_P(JniChecks, TheTourPrintsNoWarning) {
    RunOptions options;
    options.host = GetParam();
    options.extraEnv = {"JAVA_TOOL_OPTIONS=-Xcheck:jni"};
    RunResult run = runOk(sourceFile(kTourScript), options);
    // The VM confirms that it took the option, so the checks did run.
    EXPECT_NE(run.stderrText.find("-Xcheck:jni"), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stdoutText, "");
    EXPECT_EQ(run.stderrText.find("WARNING"), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("FATAL ERROR"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(run.all("dump").empty());
}

INSTANTIATE_TEST_SUITE_P(Hosts, JniChecks, ::testing::Values("scripted", "empty", "throwing"));

}  // namespace
}  // namespace tovimo::test::e2e::jni_check
