// A windowed game under the leak checker leaves nothing behind: SDL is told
// to free what it keeps for the threads it did not start, and the one
// allocation of a third-party library that is never freed is suppressed by
// name (host/shell/jvm_sanitizer_defaults.h). Only the sanitizer build
// checks leaks; the other builds skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/headless_run.h"

#if defined(__SANITIZE_ADDRESS__)
#define TOVIMO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIMO_LEAK_CHECKED 1
#endif
#endif

namespace tovimo::test {
namespace {

TEST(CleanExit, AWindowedRunEndsWithoutALeakReport) {
#ifndef TOVIMO_LEAK_CHECKED
    GTEST_SKIP() << "leaks are checked in the sanitizer build only";
#else
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
    const std::string dir = makeTempDir();
    std::ofstream(dir + "/script.txt") << "wait 3\ntap 400 250\nwait 2\n";
    const std::string shell =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tovimo").string();
    // The window's own start thread and its image decoding threads run, and
    // the desktop host's VM; the shell's default sanitizer settings apply.
    const std::string cmd =
        "cd '" + dir +
        "' && env -u ASAN_OPTIONS -u LSAN_OPTIONS SDL_AUDIODRIVER=dummy "
        "SDL_VIDEODRIVER=x11 timeout 240 xvfb-run -a -s '-screen 0 1024x768x24' '" +
        shell + "' --assets '" + bundledAssets() + "' --data '" + dir +
        "/data' --script script.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    std::ifstream in(dir + "/err.txt");
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err.str();
    EXPECT_EQ(err.str().find("LeakSanitizer"), std::string::npos) << err.str();
#endif
}

}  // namespace
}  // namespace tovimo::test
