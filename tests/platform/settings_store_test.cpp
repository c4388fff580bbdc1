// The settings store: loading, corrupt and unwritable files, the file format,
// and flushes that survive being killed at any moment.
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/system/log.h"
#include "tests/platform/trace_capture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using tovimo::test::makeTempDir;
using tovimo::test::TraceCapture;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        store->reset();
        folder = makeTempDir() + "/data";
    }
    void TearDown() override { store->reset(); }
    std::string file() const { return folder + "/settings.xml"; }

    SettingsStore* store = SettingsStore::instance();
    std::string folder;
};

TEST_F(SettingsStoreTest, FirstRunStartsEmptyAndLaterRunsSeeWhatWasFlushed) {
    store->open(folder);
    EXPECT_TRUE(fs::is_directory(folder));  // created on open
    EXPECT_FALSE(fs::exists(file()));       // nothing written by reading
    EXPECT_EQ(store->getIntegerForKey("temp"), 0);
    EXPECT_EQ(store->getIntegerForKey("temp", 5), 5);

    store->setIntegerForKey("temp", 1);
    store->setIntegerForKey("chack_lock_level", 2);
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);  // reads come from memory
    ASSERT_TRUE(store->flush());

    store->reset();
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
    EXPECT_FALSE(fs::exists(file() + ".tmp"));
}

TEST_F(SettingsStoreTest, KeysNotWrittenThisRunKeepTheirLoadedValues) {
    fs::create_directories(folder);
    writeFile(file(), SettingsStore::serialize({{"chack_lock_level", 2}, {"other", -7}}));
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store->flush());
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk,
              (std::map<std::string, int>{{"chack_lock_level", 2}, {"other", -7}, {"temp", 1}}));
}

TEST_F(SettingsStoreTest, CorruptFileGivesDefaultsOneLogLineAndIsKeptAside) {
    fs::create_directories(folder);
    const std::string garbage = "<settings><int key=\"temp\" value=\"1\"";  // cut short
    writeFile(file(), garbage);
    TraceCapture capture;
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("temp"), 0);
    const auto logs = capture.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0]["text"].get<std::string>().find("corrupt"), std::string::npos);
    EXPECT_EQ(readFile(file() + ".corrupt"), garbage);

    // The next flush writes a fresh file and leaves the kept copy alone.
    store->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(readFile(file() + ".corrupt"), garbage);
    std::map<std::string, int> onDisk;
    EXPECT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
}

TEST_F(SettingsStoreTest, UnwritableFolderFailsTheFlushButKeepsValues) {
    // A folder below a plain file can never be created or written, even by root.
    const std::string blocker = makeTempDir() + "/plain-file";
    writeFile(blocker, "x");
    folder = blocker + "/data";
    TraceCapture capture;
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    bool logged = false;
    for (const auto& e : capture.events("log"))
        logged |= e["text"].get<std::string>().find("cannot write") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(SettingsStoreTest, FlushBeforeOpenFailsWithoutCrashing) {
    store->setIntegerForKey("temp", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
}

TEST_F(SettingsStoreTest, SetsAndFlushesAreTraced) {
    TraceCapture capture;
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    store->flush();
    const auto events = capture.events("store");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(
        events[0],
        (tovimo::test::json{
            {"t", events[0]["t"]}, {"ev", "store"}, {"op", "set"}, {"key", "temp"}, {"value", 1}}));
    EXPECT_EQ(events[1]["op"], "flush");
    EXPECT_FALSE(events[1].contains("key"));
}

TEST(SettingsFormat, ParseAcceptsOnlyWellFormedStoreDocuments) {
    struct Case {
        const char* text;
        bool ok;
        std::map<std::string, int> values;
    };
    const Case cases[] = {
        {"<settings/>", true, {}},
        {"<?xml version=\"1.0\"?><settings><int key=\"a\" value=\"-3\"/><int key=\"b\" "
         "value=\"7\"/></settings>",
         true,
         {{"a", -3}, {"b", 7}}},
        {"<settings><!-- note --><int key=\"a\" value=\"1\"/></settings>", true, {{"a", 1}}},
        {"", false, {}},
        {"not xml at all", false, {}},
        {"<other/>", false, {}},
        {"<settings><int key=\"a\"/></settings>", false, {}},
        {"<settings><int value=\"1\"/></settings>", false, {}},
        {"<settings><int key=\"a\" value=\"1.5\"/></settings>", false, {}},
        {"<settings><int key=\"a\" value=\"99999999999\"/></settings>", false, {}},
        {"<settings><int key=\"a\" value=\"\"/></settings>", false, {}},
        {"<settings><string key=\"a\" value=\"x\"/></settings>", false, {}},
        {"<settings><int key=\"a\" value=\"1\"/>", false, {}},
    };
    for (const Case& c : cases) {
        std::map<std::string, int> out{{"untouched", 9}};
        EXPECT_EQ(SettingsStore::parse(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.values) << c.text;
        } else {
            EXPECT_EQ(out, (std::map<std::string, int>{{"untouched", 9}})) << c.text;
        }
    }
}

TEST(SettingsFormat, SerializeRoundTripsAwkwardKeys) {
    const std::map<std::string, int> values = {
        {"temp", 1}, {"a<b>&\"c'", -2147483647 - 1}, {"", 2147483647}, {"caf\xC3\xA9", 0}};
    std::map<std::string, int> back;
    ASSERT_TRUE(SettingsStore::parse(SettingsStore::serialize(values), back));
    EXPECT_EQ(back, values);
}

// A child process flushes two keys that always agree, over and over; the
// parent kills it at a random moment. Whatever the moment, the file that is
// left loads, and holds a pair from one single flush.
TEST(SettingsCrashSafety, KillDuringRepeatedFlushesLeavesOldOrNewFile) {
    engine::setLogToStderr(false);
    const std::string folder = makeTempDir() + "/data";
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore* store = SettingsStore::instance();
            store->open(folder);
            const int start = store->getIntegerForKey("a");
            for (int i = start + 1;; ++i) {
                store->setIntegerForKey("a", i);
                store->setIntegerForKey("b", i);
                store->flush();
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        const std::string file = folder + "/settings.xml";
        if (!fs::exists(file)) continue;  // killed before the first flush finished
        std::map<std::string, int> values;
        ASSERT_TRUE(SettingsStore::parse(readFile(file), values)) << "round " << round;
        EXPECT_EQ(values["a"], values["b"]) << "round " << round;
        EXPECT_FALSE(fs::exists(file + ".corrupt"));
    }
}

}  // namespace
