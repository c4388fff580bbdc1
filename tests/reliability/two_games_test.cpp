// Two real game processes on one data folder (a double-click opens two
// windows): a window runs while a second game, headless or in a window,
// presses rate in the rate-us popup. Whichever closes first, the unlock is in
// the file afterwards and the next launch shows level 2 open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <thread>

#include "engine/store/settings_store.h"
#include "tests/reliability/bad_input_support.h"

namespace tovimo::test {
namespace {

namespace fs = std::filesystem;

std::string shellPath() {
    return (fs::read_symlink("/proc/self/exe").parent_path() / "tovimo").string();
}

// A game in a window under Xvfb, started in the background; its script runs
// in real time and the window closes (with its close flush) when it ends.
class WindowGame {
public:
    WindowGame(const std::string& work, const std::string& name, const std::string& data,
               const std::string& host, const std::string& script,
               const std::string& audioDriver = "dummy") {
        const std::string scriptFile = work + "/" + name + ".script";
        std::ofstream(scriptFile) << script;
        const std::string cmd = "SDL_AUDIODRIVER=" + audioDriver +
                                " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 "
                                "exec timeout 240 xvfb-run -a -s '-screen 0 1024x768x24' '" +
                                shellPath() + "' --host " + host + " --assets '" + bundledAssets() +
                                "' --data '" + data + "' --trace '" + work + "/" + name +
                                ".trace' --script '" + scriptFile + "' >'" + work + "/" + name +
                                ".out' 2>'" + work + "/" + name + ".err'";
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        errFile_ = work + "/" + name + ".err";
    }
    ~WindowGame() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool running() {
        if (ended_) return false;
        if (waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return !ended_;
    }
    // Waits for the end; the exit code, or -1.
    int wait() {
        if (!ended_) waitpid(pid_, &status_, 0);
        ended_ = true;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    std::string errors() const { return readBytes(errFile_); }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string errFile_;
};

std::map<std::string, int> storeFile(const std::string& data) {
    std::map<std::string, int> values;
    const std::string text = readBytes(data + "/settings.xml");
    EXPECT_TRUE(engine::SettingsStore::parse(text, values)) << "settings.xml: " << text;
    return values;
}

// Waits (up to a minute) until the running game has written its first-run
// mark, that is, until it has opened the store.
bool waitForFirstRunMark(const std::string& data, WindowGame& game) {
    for (int i = 0; i < 600; ++i) {
        if (fs::exists(data + "/settings.xml")) return true;
        if (!game.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct Order {
    const char* name;
    bool presserInWindow;    // the second game: headless, or a window
    bool firstClosesBefore;  // the first window closes before the rate tap
};
// Test names and failure messages show the case by its name.
void PrintTo(const Order& c, std::ostream* os) {
    *os << c.name;
}

const Order kOrders[] = {
    {"HeadlessRateWhileTheWindowRuns", false, false},
    {"HeadlessRateAfterTheWindowClosed", false, true},
    {"WindowRateWhileTheWindowRuns", true, false},
    {"WindowRateAfterTheWindowClosed", true, true},
};

class TwoGamesOneFolder : public ::testing::TestWithParam<Order> {};

TEST_P(TwoGamesOneFolder, TheUnlockSurvives) {
    if (std::system("command -v xvfb-run >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run is needed (scripts/setup installs xvfb)";
    const Order& order = GetParam();
    const std::string work = makeTempDir();
    const std::string data = work + "/data";

    // The first window outlives the second game unless it is to close first.
    const int firstSeconds = order.firstClosesBefore ? 1 : (order.presserInWindow ? 45 : 25);
    WindowGame first(work, "first", data, "none", "wait " + std::to_string(firstSeconds) + "\n");
    ASSERT_TRUE(waitForFirstRunMark(data, first)) << first.errors();
    if (order.firstClosesBefore) {
        ASSERT_EQ(first.wait(), 0) << first.errors();
    }

    if (order.presserInWindow) {
        WindowGame second(work, "second", data, "scripted", kUnlockLevelTwo);
        EXPECT_EQ(second.wait(), 0) << second.errors();
    } else {
        RunOptions opt;
        opt.dataDir = data;
        const RunResult r = runHeadless(kUnlockLevelTwo, opt);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_EQ(r.lastDump().value("scene", ""), "Phase_2") << "the rate tap did not unlock";
    }
    EXPECT_EQ(storeFile(data)["chack_lock_level"], 2) << "the second game did not save";
    if (!order.firstClosesBefore) {
        ASSERT_TRUE(first.running()) << "the first window closed too early for this order";
        EXPECT_EQ(first.wait(), 0) << first.errors();
    }

    // The first window's close flush left the unlock alone...
    const auto values = storeFile(data);
    EXPECT_EQ(values.count("chack_lock_level") ? values.at("chack_lock_level") : 0, 2);
    EXPECT_EQ(values.count("temp") ? values.at("temp") : 0, 1);
    // ...and the next launch shows level 2 open (255; locked would be 180).
    RunOptions next;
    next.dataDir = data;
    const RunResult r = runHeadless("wait 11.5\ntap 400 250\nwait 2\ndump\n", next);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(findNode(r.lastDump(), "image", "Choose_Level2.png").value("opacity", -1), 255);
}

INSTANTIATE_TEST_SUITE_P(Orders, TwoGamesOneFolder, ::testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

int linesWith(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + 1))
        ++n;
    return n;
}

// In a window the log is hidden; a save that fails still reaches standard
// error. And without a sound device the device is tried, and reported, once.
TEST(WindowGameMessages, AFailedSaveAndAMissingSoundDeviceAreSaidOnStandardError) {
    if (std::system("command -v xvfb-run >/dev/null") != 0)
        GTEST_SKIP() << "xvfb-run is needed (scripts/setup installs xvfb)";
    const std::string work = makeTempDir();
    writeBytes(work + "/plain", "a file where a folder should be");
    WindowGame game(work, "game", work + "/plain/data", "none", "wait 0.5\n", "no_such_driver");
    ASSERT_EQ(game.wait(), 0) << game.errors();
    const std::string err = game.errors();
    EXPECT_GE(linesWith(err, "cannot write"), 1) << err;
    EXPECT_NE(err.find("values kept in memory"), std::string::npos) << err;
    // The trace holds every log line, those after the log left standard error too.
    EXPECT_EQ(linesWith(readBytes(work + "/game.trace"), "no sound device"), 1) << err;
}

}  // namespace
}  // namespace tovimo::test
