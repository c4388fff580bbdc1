// Bad scripts and bad options: the run stops with exit code 2 and one line
// that names the offending script line, and the trace written up to then is
// still valid JSON Lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "tests/reliability/bad_input_support.h"

namespace tovimo::test {
namespace {

struct BadScript {
    const char* name;
    std::string script;
    int line;  // the line the message must name
};
// Test names and failure messages show the case by its name.
void PrintTo(const BadScript& c, std::ostream* os) {
    *os << c.name;
}

using namespace std::string_literals;  // "..."s keeps a NUL inside a script

const BadScript kBadScripts[] = {
    {"UnknownCommand", "frames 1\njump 3\n", 2},
    {"WaitWithoutSeconds", "wait\n", 1},
    {"WaitWithWords", "wait soon\n", 1},
    {"NegativeWait", "frames 2\nwait -1\n", 2},
    {"WaitNotANumber", "wait nan\n", 1},
    {"NegativeFrames", "# a comment\n\nframes -3\n", 3},
    {"FramesWithWords", "frames ten\n", 1},
    {"TapWithOneCoordinate", "tap 10\n", 1},
    {"TapWithWords", "wait 1\ntap left right\n", 2},
    {"KeyWithoutName", "key\n", 1},
    {"ShotWithoutFile", "frames 1\nshot\n", 2},
    {"BadLineAfterManyGoodOnes", "frames 1\nframes 1\nframes 1\ndump\nframes 1\nfrobnicate\n", 6},
    // A NUL would cut the line, and the message about it, short.
    {"NulInACommand", "frames 1\nwa\0it 1\n"s, 2},
    {"NulInAShotFileName", "shot a.png\0.txt\n"s, 1},
    // Huge tokens are quoted only in part: the message stays one short line.
    {"HugeUnknownCommand", std::string(std::size_t{200} * 1024, 'x') + "\n", 1},
    {"HugeWaitArgument", "wait " + std::string(std::size_t{200} * 1024, '7') + "x\n", 1},
    {"HugeShotFileName", "frames 1\nshot " + std::string(std::size_t{200} * 1024, 'p') + ".png\n",
     2},
    {"ControlBytesInAKeyName", "key \x01\x1b[2J\n", 1},
};

class BadScriptLine : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptLine, ExitsTwoNamingTheLine) {
    const RunResult r = runHeadless(GetParam().script);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    // One line names the script line ("tovimo: line 2: unknown command ...").
    const std::string mark = "line " + std::to_string(GetParam().line) + ":";
    int naming = 0;
    std::istringstream lines(r.stderrText);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(mark) != std::string::npos) ++naming;
    }
    EXPECT_EQ(naming, 1) << "expected one stderr line with \"" << mark << "\":\n"
                         << r.stderrText.substr(0, 2000);
    // Short, printable lines only, whatever the script held.
    EXPECT_LT(r.stderrText.size(), 1000u) << r.stderrText.substr(0, 2000);
    for (char c : r.stderrText) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << int(c);
    // Whatever was traced before the stop is whole: every line parsed.
    for (const json& e : r.events) {
        EXPECT_TRUE(e.contains("t") && e.contains("ev")) << e.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, BadScriptLine, ::testing::ValuesIn(kBadScripts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadScriptLine, CommentsAndBlankLinesAloneAreAValidScript) {
    const RunResult r = runHeadless("# nothing to do\n\n   \n# still nothing\n");
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
}

// A script file that is not one: a device that never ends, a folder, a
// FIFO, a file past the 16 MiB limit (sparse: nothing is written). Each is
// refused before the game starts, with one line and exit 2.
struct BadScriptFile {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // the path to pass
    const char* says;                                         // in the line
};
void PrintTo(const BadScriptFile& c, std::ostream* os) {
    *os << c.name;
}

constexpr std::uintmax_t kScriptLimit = std::uintmax_t{16} << 20;

const BadScriptFile kBadScriptFiles[] = {
    {"DevZero", [](const std::string&) { return std::string("/dev/zero"); }, "a device"},
    {"AFolder", [](const std::string& dir) { return dir; }, "a folder"},
    {"AFifo",
     [](const std::string& dir) {
         std::string fifo = dir + "/script.fifo";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
     },
     "a FIFO"},
    {"OneByteOverTheLimit",
     [](const std::string& dir) {
         std::string file = dir + "/huge.script";
         std::ofstream(file) << "frames 1\n";
         std::filesystem::resize_file(file, kScriptLimit + 1);
         return file;
     },
     "more than the 16 MiB"},
    {"Missing", [](const std::string& dir) { return dir + "/no-such.script"; }, "No such file"},
};

class BadScriptFileTest : public ::testing::TestWithParam<BadScriptFile> {};

TEST_P(BadScriptFileTest, IsRefusedWithOneLineAndExitTwo) {
    RunOptions opt;
    opt.extraArgs = {"--script", GetParam().make(makeTempDir())};
    const RunResult r = runHeadless("frames 1\n", opt);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("cannot read script"), std::string::npos) << r.stderrText;
    EXPECT_NE(r.stderrText.find(GetParam().says), std::string::npos) << r.stderrText;
    EXPECT_TRUE(r.all("scene").empty()) << "the game started";
}

INSTANTIATE_TEST_SUITE_P(Files, BadScriptFileTest, ::testing::ValuesIn(kBadScriptFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BadScriptFileTest, AScriptOfExactlyTheLimitRuns) {
    // A comment as long as the limit allows, then one command.
    const std::string last = "frames 1\n";
    const std::string script = "#" + std::string(kScriptLimit - last.size() - 2, ' ') + "\n" + last;
    ASSERT_EQ(script.size(), kScriptLimit);
    const RunResult r = runHeadless(script);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText.substr(0, 500);
}

struct BadOption {
    const char* name;
    std::vector<std::string> args;
};
// Test names and failure messages show the case by its name.
void PrintTo(const BadOption& c, std::ostream* os) {
    *os << c.name;
}

const BadOption kBadOptions[] = {
    {"ZeroFrame", {"--frame", "0x0"}},
    {"FrameWithoutHeight", {"--frame", "1024"}},
    {"UnknownHost", {"--host", "bogus"}},
    {"ScaleNotANumber", {"--host-scale", "abc"}},
    {"ScaleAfterNegative", {"--host-scale-after", "-5"}},
    {"RandomListWithWords", {"--arc4random", "1,two,3"}},
    {"UnknownOption", {"--no-such-option"}},
};

class BadCommandLine : public ::testing::TestWithParam<BadOption> {};

TEST_P(BadCommandLine, ExitsTwoWithOneLine) {
    RunOptions opt;
    opt.extraArgs = GetParam().args;
    const RunResult r = runHeadless("frames 1\n", opt);
    EXPECT_EQ(r.exitCode, 2) << r.stderrText;
    EXPECT_FALSE(r.stderrText.empty());
}

INSTANTIATE_TEST_SUITE_P(Options, BadCommandLine, ::testing::ValuesIn(kBadOptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimo::test
