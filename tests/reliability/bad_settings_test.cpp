// A corrupt, unreadable or unwritable settings file, end to end: the game
// starts on defaults, says what happened, keeps the damaged file aside, and
// never crashes or loses what it can still save.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "engine/store/settings_store.h"
#include "tests/reliability/bad_input_support.h"

namespace tovimo::test {
namespace {

namespace fs = std::filesystem;

// Opens the level screen and dumps it: button 2's opacity shows whether the
// store said "chack_lock_level" = 2 (255) or not (180).
const char* kOpenLevelScreen =
    "wait 11.5\n"
    "tap 400 250\n"
    "wait 2\n"
    "dump\n";

int levelTwoOpacity(const RunResult& r) {
    return findNode(r.lastDump(), "image", "Choose_Level2.png").value("opacity", -1);
}

std::map<std::string, int> storeFile(const std::string& dataDir) {
    std::map<std::string, int> values;
    const std::string text = readBytes(dataDir + "/settings.xml");
    EXPECT_TRUE(engine::SettingsStore::parse(text, values)) << "settings.xml: " << text;
    return values;
}

struct CorruptFile {
    const char* name;
    std::string contents;
};
// Test names and failure messages show the case by its name.
void PrintTo(const CorruptFile& c, std::ostream* os) {
    *os << c.name;
}

const CorruptFile kCorruptFiles[] = {
    {"NotXml", "this is not a settings file \x01\x02\x03"},
    {"CutMidElement", "<?xml version=\"1.0\"?>\n<settings><int key=\"chack_lock_level\" val"},
    {"WrongRoot", "<preferences><int key=\"chack_lock_level\" value=\"2\"/></preferences>"},
    {"BinaryJunk", std::string("\x00\x00\x00\x00\xff\xfe", 6)},
};

class CorruptSettingsFile : public ::testing::TestWithParam<CorruptFile> {};

TEST_P(CorruptSettingsFile, StartsOnDefaultsAndKeepsTheFileAside) {
    RunOptions opt;
    opt.dataDir = makeTempDir();
    writeBytes(opt.dataDir + "/settings.xml", GetParam().contents);

    const RunResult r = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(levelTwoOpacity(r), 180);  // a damaged file unlocks nothing
    EXPECT_FALSE(logsMentioning(r, "settings.xml").empty()) << "no log line names the file";

    // The damaged bytes are kept for inspection, not overwritten...
    bool keptAside = false;
    for (const auto& entry : fs::directory_iterator(opt.dataDir)) {
        if (entry.path().filename().string().find(".corrupt") != std::string::npos &&
            readBytes(entry.path().string()) == GetParam().contents) {
            keptAside = true;
        }
    }
    EXPECT_TRUE(keptAside);
    // ...and start-up wrote a fresh, valid store with its first-run mark.
    EXPECT_EQ(storeFile(opt.dataDir)["temp"], 1);

    // The next start-up reads the fresh file without complaint.
    const RunResult again = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(logsMentioning(again, "corrupt").empty());
}

INSTANTIATE_TEST_SUITE_P(Files, CorruptSettingsFile, ::testing::ValuesIn(kCorruptFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Values a valid file may hold that the game must read safely.
struct OddValue {
    const char* name;
    std::string value;
    int expectedOpacity;
};
// Test names and failure messages show the case by its name.
void PrintTo(const OddValue& c, std::ostream* os) {
    *os << c.name;
}

const OddValue kOddValues[] = {
    {"TheUnlockMark", "2", 255},  // the control case: this file does unlock
    {"NotANumber", "two", 180},  {"TooLargeForAnInt", "99999999999999999999", 180},
    {"Negative", "-2", 180},     {"Empty", "", 180},
};

class OddSettingsValue : public ::testing::TestWithParam<OddValue> {};

TEST_P(OddSettingsValue, IsReadWithoutHarm) {
    RunOptions opt;
    opt.dataDir = makeTempDir();
    writeBytes(opt.dataDir + "/settings.xml",
               "<settings><int key=\"temp\" value=\"1\"/><int key=\"chack_lock_level\" value=\"" +
                   GetParam().value + "\"/></settings>");
    const RunResult r = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(levelTwoOpacity(r), GetParam().expectedOpacity);
}

INSTANTIATE_TEST_SUITE_P(Values, OddSettingsValue, ::testing::ValuesIn(kOddValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Damaged or doubled files that still hold the unlock: the game keeps it.
struct UnlockedFile {
    const char* name;
    std::string contents;
};
// Test names and failure messages show the case by its name.
void PrintTo(const UnlockedFile& c, std::ostream* os) {
    *os << c.name;
}

const std::string kTemp = "<int key=\"temp\" value=\"1\"/>";
const std::string kLocked = "<int key=\"chack_lock_level\" value=\"1\"/>";
const std::string kUnlocked = "<int key=\"chack_lock_level\" value=\"2\"/>";
const UnlockedFile kUnlockedFiles[] = {
    {"UnlockThenLock", "<settings>" + kTemp + kUnlocked + kLocked + "</settings>"},
    {"LockThenUnlock", "<settings>" + kTemp + kLocked + kUnlocked + "</settings>"},
    {"CutAfterTheUnlock", "<?xml version=\"1.0\"?>\n<settings>" + kTemp + kUnlocked + "\n<int ke"},
    {"NulAfterTheUnlock", "<settings>" + kTemp + kUnlocked + std::string(4, '\0')},
    {"GarbageAfterTheRoot", "<settings>" + kTemp + kUnlocked + "</settings>\x01\x02<oops"},
};

class UnlockedSettingsFile : public ::testing::TestWithParam<UnlockedFile> {};

TEST_P(UnlockedSettingsFile, KeepsLevelTwoOpen) {
    RunOptions opt;
    opt.dataDir = makeTempDir();
    writeBytes(opt.dataDir + "/settings.xml", GetParam().contents);
    const RunResult r = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(levelTwoOpacity(r), 255);
    // And so does the next start, from the file this one rewrote.
    const RunResult again = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(levelTwoOpacity(again), 255);
    EXPECT_EQ(storeFile(opt.dataDir)["chack_lock_level"], 2);
}

INSTANTIATE_TEST_SUITE_P(Files, UnlockedSettingsFile, ::testing::ValuesIn(kUnlockedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A valid file just under the size limit, full of other games' entries:
// the unlock's flush makes room instead of writing a file that the next
// start would refuse (and so lock level 2 again).
TEST(OversizedSettings, TheUnlockIsSavedWithinTheSizeLimit) {
    RunOptions opt;
    opt.dataDir = makeTempDir();
    std::string text = "<settings>";
    for (int i = 0; text.size() < 64400; ++i)
        text += "<int key=\"other_game_" + std::to_string(i) + "\" value=\"1\"/>";
    text += "</settings>";
    ASSERT_LE(text.size(), engine::SettingsStore::kMaxFileSize);
    writeBytes(opt.dataDir + "/settings.xml", text);
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
    EXPECT_LE(readBytes(opt.dataDir + "/settings.xml").size(), engine::SettingsStore::kMaxFileSize);
    EXPECT_FALSE(logsMentioning(r, "a key this game does not use").empty());
    const RunResult again = runHeadless(kOpenLevelScreen, opt);
    EXPECT_EQ(levelTwoOpacity(again), 255);
    EXPECT_TRUE(logsMentioning(again, "larger than").empty());
}

// The unlock's flush cannot reach the disk; the game must carry on.
struct Unwritable {
    const char* name;
    // Prepares a data folder (the returned path) that cannot be written.
    std::function<std::string()> prepare;
};
// Test names and failure messages show the case by its name.
void PrintTo(const Unwritable& c, std::ostream* os) {
    *os << c.name;
}

const Unwritable kUnwritable[] = {
    {"DataFolderIsAFile",
     [] {
         std::string file = makeTempDir() + "/data";
         writeBytes(file, "a file where the data folder should be");
         return file;
     }},
    {"StoreFileIsAFolder",
     [] {
         std::string dir = makeTempDir();
         fs::create_directories(dir + "/settings.xml/inside");
         return dir;
     }},
    {"DataFolderBelowAFile",
     [] {
         const std::string file = makeTempDir() + "/plain";
         writeBytes(file, "x");
         return file + "/data";
     }},
};

class UnwritableStore : public ::testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableStore, TheGameRunsOnAndTheFailureIsLogged) {
    RunOptions opt;
    opt.dataDir = GetParam().prepare();
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("AddressSanitizer"), std::string::npos) << r.stderrText;
    // The unlock holds in memory for this run even though it was not saved.
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
    // The store's writes were attempted and their failure reported.
    EXPECT_FALSE(r.all("store").empty());
    EXPECT_FALSE(logsMentioning(r, "settings").empty()) << "no log line about the store";
}

INSTANTIATE_TEST_SUITE_P(Folders, UnwritableStore, ::testing::ValuesIn(kUnwritable),
                         [](const auto& info) { return std::string(info.param.name); });

// The user id the game runs under when a test, run as root, needs an
// ordinary user (root writes to read-only folders); "nobody" on Debian.
constexpr int kNobody = 65534;

TEST(UnwritableStore, AReadOnlyFolderIsSurvivedToo) {
    RunOptions opt;
    opt.dataDir = makeTempDir();
    if (geteuid() == 0) {
        opt.asUser = kNobody;
        ASSERT_EQ(chown(opt.dataDir.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(opt.dataDir, fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    fs::permissions(opt.dataDir, fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
    // Nothing could be saved, and the game said so.
    EXPECT_FALSE(fs::exists(opt.dataDir + "/settings.xml"));
    bool failed = false;
    for (const json& e : r.all("store"))
        failed |= e.value("op", "") == "flush" && !e.value("ok", true);
    EXPECT_TRUE(failed) << "no flush reported its failure";
    EXPECT_NE(r.stderrText.find("cannot write"), std::string::npos) << r.stderrText;
}

// No HOME, and a user the password database does not know: the game finds
// no data folder, says so, and plays on with its settings in memory; it
// writes nothing into the folder it was started from.
TEST(UnwritableStore, WithoutAnyHomeTheGameRunsInMemory) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run as a user the password database does not know";
    RunOptions opt;
    opt.asUser = 54321;  // in no Debian password database
    opt.noDataArg = true;
    opt.unsetEnv = {"HOME", "XDG_DATA_HOME"};
    opt.workingDir = makeTempDir();
    fs::permissions(opt.workingDir, fs::perms::all);
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
    EXPECT_NE(r.stderrText.find("no data folder"), std::string::npos) << r.stderrText;
    EXPECT_TRUE(fs::is_empty(opt.workingDir)) << "the game wrote into the current folder";
}

// A disk that fails reads (EIO, from a FUSE file system made for this):
// a read error is not corruption. The game runs on defaults in memory and
// says so; nothing in the folder is moved, replaced or written.
TEST(UnreadableStore, AReadErrorMovesAndWritesNothing) {
#ifndef TOVIMO_EIO_FS
    GTEST_SKIP() << "built without libfuse3: no file system that fails reads";
#else
    const std::string mount = makeTempDir(), log = makeTempDir() + "/attempts.txt";
    const pid_t fs = fork();
    ASSERT_GE(fs, 0);
    if (fs == 0) {
        execl(TOVIMO_EIO_FS, TOVIMO_EIO_FS, log.c_str(), mount.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    bool mounted = false;
    for (int i = 0; i < 500 && !mounted; ++i) {
        mounted = fs::is_regular_file(mount + "/settings.xml");
        if (!mounted) usleep(10000);
    }
    if (!mounted) {
        kill(fs, SIGTERM);
        waitpid(fs, nullptr, 0);
        GTEST_SKIP() << "FUSE cannot mount here (no /dev/fuse, or not allowed)";
    }
    RunOptions opt;
    opt.dataDir = mount;
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    umount2(mount.c_str(), MNT_DETACH);
    kill(fs, SIGTERM);
    waitpid(fs, nullptr, 0);

    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");  // the unlock holds in memory
    EXPECT_FALSE(logsMentioning(r, "Input/output error").empty());
    EXPECT_TRUE(logsMentioning(r, "corrupt").empty());
    bool failed = false;
    for (const json& e : r.all("store"))
        failed |= e.value("op", "") == "flush" && !e.value("ok", true);
    EXPECT_TRUE(failed) << "a flush claimed to have saved over an unreadable file";
    // The only thing tried was making the lock file beside it.
    std::istringstream attempts(readBytes(log));
    for (std::string line; std::getline(attempts, line);)
        EXPECT_EQ(line, "create /settings.xml.lock");
#endif
}

}  // namespace
}  // namespace tovimo::test
