// Whole headless runs of the shell: the Java host variants, the command line,
// the trace and dump contract, and a corrupt settings file at start-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/store/settings_store.h"
#include "tests/support/headless_run.h"

namespace {

namespace fs = std::filesystem;
using tovimo::test::json;
using tovimo::test::runHeadless;
using tovimo::test::RunOptions;

// Matches a fragment anywhere in a log text, unlike contains, which needs a whole entry to be
// equal.
bool anyLogContains(const tovimo::test::RunResult& r, const std::string& fragment) {
    for (const std::string& text : r.logs())
        if (text.find(fragment) != std::string::npos) return true;
    return false;
}

// The back key on the loading screen asks the host for its exit dialog.
constexpr const char* kBackKeyScript = "wait 0.5\nkey back\nwait 0.5\ndump\n";

TEST(HeadlessHosts, StartUpRunsThroughTheLibraryLoadHookWithEveryHost) {
    for (const char* host : {"scripted", "empty", "throwing", "none"}) {
        RunOptions options;
        options.host = host;
        const auto r = runHeadless("frames 1\n", options);
        EXPECT_EQ(r.exitCode, 0) << host << "\n" << r.stderrText;
        const auto hooks = r.all("android_log");
        // A fatal check, since hooks[0] is read next and an empty list has no first element.
        ASSERT_FALSE(hooks.empty()) << host;
        EXPECT_EQ(hooks[0]["tag"], "main");
        EXPECT_EQ(hooks[0]["prio"], "D");
        // Start-up happens once, whichever path loaded the library.
        EXPECT_EQ(r.all("android_log").size(), 1u) << host;
        EXPECT_FALSE(r.all("scene").empty()) << host;
    }
}

TEST(HeadlessHosts, ScriptedHostRecordsEachCallWithItsSignature) {
    // Default options are enough here, as they give a host that records its calls. The tests for
    // the other hosts name theirs in options.host.
    const auto r = runHeadless(kBackKeyScript);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const auto calls = r.all("host");
    ASSERT_FALSE(calls.empty());
    bool exitDialog = false;
    for (const json& c : calls) {
        // Other host calls may come before or after the dialog request, so the flag gathers over
        // the whole list instead of relying on a position.
        exitDialog |= c["method"] == "extiDialog";
        // These are JNI signatures: "()F" takes nothing and returns a float, "()V" takes nothing
        // and returns nothing. Only the scale query has an answer to give back.
        EXPECT_EQ(c["sig"], c["method"] == "getScaleLevel" ? "()F" : "()V") << c.dump();
    }
    EXPECT_TRUE(exitDialog);
}

// A host without methods, one that throws and none at all:
// tests/reliability/bad_host_test.cpp, one table.

// The shell opens the VM's library only for a host: a run without one never
// maps it. The dynamic linker's own report of the files it loads tells. (A
// sanitizer build links the library, for the leak checker's sake.)
TEST(HeadlessHosts, OnlyARunWithAHostLoadsTheJavaVm) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr bool kLinked = true;
#else
    constexpr bool kLinked = false;
#endif
    // Each pair holds a host and whether the VM library should be loaded. With the address
    // sanitizer both expect true; otherwise only the scripted host does.
    for (const auto& [host, loads] : {std::pair{"scripted", true}, std::pair{"none", kLinked}}) {
        RunOptions options;
        options.host = host;
        // With this variable set, glibc's dynamic linker reports the files it handles on stderr,
        // so the library's name can be looked for in stderrText.
        options.extraEnv = {"LD_DEBUG=files"};
        const auto r = runHeadless("frames 1\n", options);
        ASSERT_EQ(r.exitCode, 0) << host << "\n" << r.stderrText;
        // Comparing with the expected flag checks both directions: a library missing when a host
        // needs it fails just as one loaded without need.
        EXPECT_EQ(r.stderrText.find("libjvm.so") != std::string::npos, loads) << host;
    }
}

TEST(HeadlessTrace, ClockCountsFramesAndDumpDescribesTheTree) {
    // The clock advances 1/60 second a frame. Three frames put the first dump at 3/60 = 0.05, and
    // "wait 1" adds 60 more, so the second is at 63/60 = 1.05.
    const auto r = runHeadless("frames 3\ndump\nwait 1\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    for (const json& e : r.events) {
        ASSERT_TRUE(e.contains("t") && e["t"].is_number()) << e.dump();
        ASSERT_TRUE(e.contains("ev") && e["ev"].is_string()) << e.dump();
    }
    const json first = r.dump(0);
    const json second = r.dump(1);
    ASSERT_FALSE(first.is_null());
    ASSERT_FALSE(second.is_null());
    EXPECT_NEAR(first["t"].get<double>(), 3.0 / 60, 1e-9);
    EXPECT_NEAR(second["t"].get<double>(), 63.0 / 60, 1e-9);

    const json& nodes = first["nodes"];
    ASSERT_FALSE(nodes.empty());
    EXPECT_EQ(nodes[0]["type"], "Scene");
    // The root's path is the empty string, which the parent lookup below relies on for top-level
    // children.
    EXPECT_EQ(nodes[0]["path"], "");
    for (const char* field : {"path", "type", "pos", "anchor", "scale", "rotation", "opacity",
                              "visible", "z", "tag", "color", "actions", "box"}) {
        for (const json& n : nodes) ASSERT_TRUE(n.contains(field)) << field << " in " << n.dump();
    }
    // Paths are dotted child indexes, parents before children.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        const std::string path = nodes[i]["path"];
        const auto dot = path.rfind('.');
        // Cutting at the last dot gives the parent: "0.2.1" belongs to "0.2", while "3" has no dot
        // and belongs to the root, "".
        const std::string parent = dot == std::string::npos ? "" : path.substr(0, dot);
        bool parentSeen = false;
        // Only nodes listed before this one are searched, so a parent that exists but comes after
        // its child also fails.
        for (std::size_t k = 0; k < i; ++k) parentSeen |= nodes[k]["path"] == parent;
        EXPECT_TRUE(parentSeen) << path;
    }
    // The scene is named after its layer's class.
    ASSERT_TRUE(first["scene"].is_string());
    EXPECT_FALSE(first["scene"].get<std::string>().empty());
    EXPECT_FALSE(tovimo::test::findNodes(first, "class", first["scene"]).empty());
}

TEST(HeadlessCommandLine, ScriptErrorsExitTwoNamingTheLine) {
    const auto r = runHeadless("frames 1\nfly away\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.stderrText.find("line 2: unknown command 'fly'"), std::string::npos)
        << r.stderrText;
}

TEST(HeadlessCommandLine, OptionErrorsExitTwoWithOneLine) {
    const std::vector<std::vector<std::string>> bad = {
        {"--frame", "big"},           {"--host", "phone"},        {"--host-scale", "x"},
        {"--host-scale-after", "-1"}, {"--arc4random", "1,,2"},   {"--no-such-option"},
        {"--screen-inches", "0"},     {"--screen-inches", "6in"}, {"--screen-mm", "140"},
        {"--screen-mm", "140x-3"},
    };
    for (const auto& args : bad) {
        RunOptions options;
        options.extraArgs = args;
        const auto r = runHeadless("frames 1\n", options);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_EQ(std::count(r.stderrText.begin(), r.stderrText.end(), '\n'), 1) << r.stderrText;
    }
}

TEST(HeadlessSettings, CorruptStoreFileIsLoggedKeptAsideAndReplaced) {
    const std::string data = tovimo::test::makeTempDir();
    const std::string garbage = "\x01\x02 definitely not settings";
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the run starts.
    std::ofstream(data + "/settings.xml", std::ios::binary) << garbage;
    RunOptions options;
    options.dataDir = data;
    const auto r = runHeadless("frames 2\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(anyLogContains(r, "corrupt"));
    std::ifstream kept(data + "/settings.xml.corrupt", std::ios::binary);
    // The copy set aside must match byte for byte, hence binary mode on both the write and the
    // read.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), garbage);
    // Start-up found no mark and wrote a fresh, valid file.
    std::ifstream fresh(data + "/settings.xml", std::ios::binary);
    std::map<std::string, int> values;
    EXPECT_TRUE(engine::SettingsStore::parse(std::string(std::istreambuf_iterator<char>(fresh), {}),
                                             values));
}

TEST(HeadlessSettings, SecondRunFindsTheFirstRunsMark) {
    const std::string data = tovimo::test::makeTempDir();
    RunOptions options;
    // Both runs share this directory, and it is what carries the mark from the first to the
    // second.
    options.dataDir = data;
    const auto first = runHeadless("frames 1\n", options);
    const auto second = runHeadless("frames 1\n", options);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(first.all("store").size(), 2u);  // set "temp" and flush
    // Finding the mark, the second start-up has nothing to store, so not even a flush is traced.
    EXPECT_TRUE(second.all("store").empty());
}

}  // namespace
