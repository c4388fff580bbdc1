// A corrupt, unreadable or unwritable settings file, end to end: the game
// starts on defaults, says what happened, keeps the damaged file aside, and
// never crashes or loses what it can still save.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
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

TEST(UnwritableStore, AReadOnlyFolderIsSurvivedToo) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only folders";
    RunOptions opt;
    opt.dataDir = makeTempDir();
    fs::permissions(opt.dataDir, fs::perms::owner_read | fs::perms::owner_exec);
    const RunResult r = runHeadless(kUnlockLevelTwo, opt);
    fs::permissions(opt.dataDir, fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.lastDump().value("scene", ""), "Phase_2");
}

}  // namespace
}  // namespace tovimo::test
