// tests/screens/startup_test.cpp - start-up, lifecycle and the loading screen.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/screens/screen_steps.h"

namespace tovimo::test::screens {
namespace {

TEST(StartUp, FirstRunStartsMusicMarksTheStoreAndRunsTheLoadingScreen) {
    RunResult run = runOk("frames 2\n");

    std::vector<json> android = run.all("android_log");
    ASSERT_EQ(android.size(), 1u);
    EXPECT_EQ(android[0]["prio"], "D");
    EXPECT_EQ(android[0]["tag"], "main");
    EXPECT_NE(android[0]["text"].get<std::string>().find("tovimo_android_app_init"),
              std::string::npos);

    // Music, then its volume, then the effects volume, then the store, then the scene.
    auto at = [&](const json& fields, const std::string& ev, long from) {
        // Matches on a subset: the event may carry more fields than asked for, but each listed one
        // must be present and equal. The result is an index into the run's events, or -1 when
        // nothing matches.
        return indexOf(
            run,
            [&](const json& e) {
                if (e["ev"] != ev) return false;
                for (auto it = fields.begin(); it != fields.end(); ++it) {
                    // The key is checked first because e is const, and reading a missing key of a
                    // const json object is not allowed.
                    if (!e.contains(it.key()) || e[it.key()] != it.value()) return false;
                }
                return true;
            },
            from);
    };
    long music = at({{"op", "play"}, {"file", "Baby_care.mp3"}, {"loop", true}}, "music", 0);
    // Each search starts at the index the previous one found, so it can only find events that come
    // later in the trace. The same kind of event earlier in the run does not count.
    long musicVolume = at({{"channel", "music"}, {"value", 0.5}}, "volume", music);
    long sfxVolume = at({{"channel", "sfx"}, {"value", 1.0}}, "volume", musicVolume);
    long mark = at({{"op", "set"}, {"key", "temp"}, {"value", 1}}, "store", sfxVolume);
    long flush = at({{"op", "flush"}}, "store", mark);
    long scene = at({{"op", "run"}, {"scene", "Loading_Screen"}}, "scene", flush);
    // Index 0 is a valid place for the music event, so this check is "at least 0". The ones below
    // are strict, and a step that was not found gives -1 and fails them.
    EXPECT_GE(music, 0);
    EXPECT_GT(musicVolume, music);
    EXPECT_GT(sfxVolume, musicVolume);
    EXPECT_GT(mark, sfxVolume);
    EXPECT_GT(flush, mark);
    EXPECT_GT(scene, flush);
}

TEST(StartUp, LaterRunFindsTheMarkAndWritesNothing) {
    RunResult first = runOk("frames 1\n");
    RunOptions again;
    // Sharing the first run's data directory is what makes this a later run: the mark stored there
    // is found again.
    again.dataDir = first.dataDir;
    RunResult second = runOk("frames 1\n", again);
    // Without a field filter this counts each store event, so neither a set nor a flush may
    // appear.
    EXPECT_EQ(countWhere(second, "store"), 0u);
    EXPECT_EQ(countWhere(second, "music", {{"op", "play"}}), 1u);
    EXPECT_EQ(countWhere(second, "scene", {{"op", "run"}, {"scene", "Loading_Screen"}}), 1u);
}

TEST(StartUp, BackgroundPausesAndForegroundResumesEverything) {
    RunResult run = runOk("frames 2\nbackground\nframes 2\nforeground\nframes 2\n");
    EXPECT_EQ(countWhere(run, "director", {{"op", "pause"}}), 1u);
    EXPECT_EQ(countWhere(run, "music", {{"op", "pause"}}), 1u);
    EXPECT_EQ(countWhere(run, "sfx_all", {{"op", "pause"}}), 1u);
    EXPECT_EQ(countWhere(run, "director", {{"op", "resume"}}), 1u);
    EXPECT_EQ(countWhere(run, "music", {{"op", "resume"}}), 1u);
    EXPECT_EQ(countWhere(run, "sfx_all", {{"op", "resume"}}), 1u);
    // Resuming sets no volume: the music comes back at the volume it had.
    EXPECT_EQ(countWhere(run, "volume"), 2u);
}

TEST(LoadingScreen, LeavesForTheMainScreenWithAFadeAtTenSeconds) {
    // The dumps fall at about 2.9 s and 3.6 s, on either side of the 3 s mark, and the last wait
    // runs to about 10.6 s, just past the scene change at 10 s.
    RunResult run = runOk("wait 2.9\ndump\nwait 0.7\ndump\nwait 7\n");
    std::vector<json> replaces = eventsWhere(run, "scene", {{"op", "replace"}});
    ASSERT_EQ(replaces.size(), 1u);
    EXPECT_EQ(replaces[0]["scene"], "Main_Screen");
    EXPECT_EQ(replaces[0]["transition"], "fade");
    EXPECT_DOUBLE_EQ(replaces[0]["duration"].get<double>(), 1.0);
    EXPECT_TRUE(nearTime(replaces[0]["t"].get<double>(), 10.0));

    // The loading indicator (cycling through its frames) is invisible for 3 s, then grows.
    auto indicator = [](const json& dump) {
        for (const json& n : dump["nodes"]) {
            // Found by its position, since the image shown changes as the frames cycle.
            if (n["pos"] == json::array({512.0, 360.0})) return n;
        }
        // ADD_FAILURE records the failure and carries on; an ASSERT would not compile in a lambda
        // that returns a value.
        ADD_FAILURE() << "no loading indicator";
        return json();
    };
    EXPECT_EQ(indicator(run.dump(0))["scale"], json::array({0.0, 0.0}));
    EXPECT_GT(indicator(run.dump(1))["scale"][0].get<double>(), 0.0);
}

TEST(LoadingScreen, TapsOnlyLogAndBackAsksForTheExitDialog) {
    RunResult run = runOk("frames 2\ntap 100 200\nkey back\nkey menu\nframes 2\n");
    EXPECT_EQ(logTimes(run, "x= 100.000000  y = 200.000000").size(), 1u);
    EXPECT_EQ(countWhere(run, "sfx"), 0u);
    EXPECT_EQ(logTimes(run, "You pressed back button").size(), 1u);
    EXPECT_EQ(countWhere(run, "host", {{"method", "extiDialog"}}), 1u);
}

// --help lists only the hosts that can start where the shell is: a copy
// of the shell and its library with no host jars beside it (as the package
// installs it) offers no Java test host; --version says which version runs.
std::string shellOutput(const std::string& command) {
    std::string out;
    // popen runs the command through sh, which is why a command may begin with a variable
    // assignment. Only standard output is read. If popen fails, the result is an empty string,
    // which the usage check below rejects.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST(ShellHelp, ListsTheTestHostsOnlyWhereTheirJarsAre) {
    namespace fs = std::filesystem;
    const fs::path build = TOVIMO_BUILD_DIR;
    const fs::path copy = makeTempDir();
    // Keeps the bin and lib layout of the build tree, so that the missing jars are what differs.
    fs::create_directories(copy / "bin");
    fs::create_directories(copy / "lib");
    fs::copy_file(build / "bin" / "tovimo", copy / "bin" / "tovimo");
    fs::copy_file(build / "lib" / "libtovimo.so", copy / "lib" / "libtovimo.so");
    struct Case {
        const char* where;
        std::string command;
        bool testHosts;
    } const cases[] = {
        {"the build tree", (build / "bin" / "tovimo").string() + " --help", true},
        {"a copy without jars",
         "LD_LIBRARY_PATH=" + (copy / "lib").string() + " " + (copy / "bin" / "tovimo").string() +
             " --help",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const std::string help = shellOutput(c.command);
        // Stops here on empty output, which would otherwise satisfy the two "not listed" checks
        // for the copy.
        ASSERT_NE(help.find("usage: tovimo"), std::string::npos) << help;
        // Compares presence with the expectation, so the test fails both when a test host is
        // missing from the build tree's help and when one shows up in the copy's.
        EXPECT_EQ(help.find("scripted") != std::string::npos, c.testHosts) << help;
        EXPECT_EQ(help.find("--host-scale") != std::string::npos, c.testHosts) << help;
        EXPECT_NE(help.find("desktop"), std::string::npos) << help;
        EXPECT_NE(help.find("--version"), std::string::npos) << help;
        EXPECT_NE(help.find("headless.md"), std::string::npos) << help;
    }
    const std::string version = shellOutput((build / "bin" / "tovimo").string() + " --version");
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(version.rfind("tovimo ", 0), 0u) << version;
    // The bare name, space and newline are 8 characters, so at least one more must be printed:
    // "tovimo 1\n" has 9 and passes.
    EXPECT_GT(version.size(), std::string("tovimo \n").size()) << version;
}

}  // namespace
}  // namespace tovimo::test::screens
