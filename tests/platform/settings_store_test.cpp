// The settings store: loading, corrupt, partly bad, unreadable and planted
// files, the merge between processes that share a folder, the file format,
// and flushes that survive being killed at any moment.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "engine/store/data_folder.h"
#include "engine/system/atomic_file.h"
#include "engine/system/log.h"
#include "tests/support/trace_capture.h"

namespace {

namespace fs = std::filesystem;
using engine::SettingsStore;
using tovimo::test::makeTempDir;
using tovimo::test::TraceCapture;

// The stream is a temporary that closes at the end of the statement, so the bytes can be read back
// right after the call. It does not create folders: with the folder missing nothing is written and
// no error shows, which is why callers create it first.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that is missing or cannot be opened gives an empty string, so callers compare the result
// with the full expected text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The store is a singleton, so each test starts and ends with a reset. The folder is a path inside
// a fresh temporary directory and does not exist yet, which leaves open() to create it. Tests that
// need a file in place beforehand create the folder themselves.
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
    // The second argument replaces the default of 0 for a key with no value. Reading with a
    // default does not store it.
    EXPECT_EQ(store->getIntegerForKey("temp", 5), 5);

    store->setIntegerForKey("temp", 1);
    store->setIntegerForKey("chack_lock_level", 2);
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);  // reads come from memory
    ASSERT_TRUE(store->flush());

    // The reset drops the values in memory, so what is read after the second open can only come
    // from the file.
    store->reset();
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
    EXPECT_FALSE(fs::exists(file() + ".tmp"));
}

TEST_F(SettingsStoreTest, KeysNotWrittenThisRunKeepTheirLoadedValues) {
    fs::create_directories(folder);
    // The other process's file is made with the store's own serialize(), so the test does not
    // depend on the exact layout.
    writeFile(file(), SettingsStore::serialize({{"chack_lock_level", 2}, {"other", -7}}));
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store->flush());
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    // Comparing the whole map proves both that the old keys survived and that nothing else was
    // added.
    EXPECT_EQ(onDisk,
              (std::map<std::string, int>{{"chack_lock_level", 2}, {"other", -7}, {"temp", 1}}));
}

TEST_F(SettingsStoreTest, CorruptFileGivesDefaultsOneLogLineAndIsKeptAside) {
    fs::create_directories(folder);
    const std::string garbage = "<settings><int key=\"temp\" value=\"1\"";  // cut short
    writeFile(file(), garbage);
    // The capture has to exist before open(), since that is where the corrupt file is noticed and
    // logged.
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
    // This replaces the folder chosen in SetUp, so file() now also points below the plain file.
    folder = blocker + "/data";
    TraceCapture capture;
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    bool logged = false;
    // Opening may log about the folder as well, so the lines are searched for the message instead
    // of counted.
    for (const auto& e : capture.events("log"))
        logged |= e["text"].get<std::string>().find("cannot write") != std::string::npos;
    EXPECT_TRUE(logged);
}

// SetUp has just reset the store, so it has no folder to write to. The value must still be kept in
// memory.
TEST_F(SettingsStoreTest, FlushBeforeOpenFailsWithoutCrashing) {
    store->setIntegerForKey("temp", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
}

TEST_F(SettingsStoreTest, SetsAndFlushesAreTracedWithTheFlushResult) {
    TraceCapture capture;
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    store->flush();
    fs::remove_all(folder);
    writeFile(folder, "a file where the folder was");  // the next flush must fail
    store->setIntegerForKey("temp", 2);
    store->flush();
    const auto events = capture.events("store");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(
        events[0],
        (tovimo::test::json{
            {"t", events[0]["t"]}, {"ev", "store"}, {"op", "set"}, {"key", "temp"}, {"value", 1}}));
    EXPECT_EQ(events[1]["op"], "flush");
    EXPECT_EQ(events[1]["ok"], true);
    EXPECT_FALSE(events[1].contains("key"));
    EXPECT_FALSE(events[1].contains("error"));
    EXPECT_EQ(events[3]["op"], "flush");
    EXPECT_EQ(events[3]["ok"], false);
    EXPECT_FALSE(events[3].value("error", "").empty());
    EXPECT_EQ(events[4]["op"], "save_failed");
    EXPECT_EQ(events[4]["error"], events[3]["error"]);
    EXPECT_EQ(events[4]["unsaved"], 1);
}

// A disk whose sync fails (EIO) for the listed flushes: each failure is a
// "save_failed" event with what is kept in memory only, the first success
// after failures one "saved_again", and a success after a success nothing;
// what the failed saves could not write goes with the next one.
TEST_F(SettingsStoreTest, FailedAndRecoveredSavesAreTraced) {
    static bool diskFails = false;
    engine::atomic_file::setSync([](int fd) {
        if (!diskFails) return ::fsync(fd);
        errno = EIO;
        return -1;
    });
    struct Step {
        bool fails;
        const char* expected;  // the store events after the flush's own
    };
    const Step steps[] = {{false, ""},
                          {true, "save_failed"},
                          {true, "save_failed"},
                          {false, "saved_again"},
                          {false, ""}};
    TraceCapture capture;
    store->open(folder);
    int value = 0;
    for (const Step& step : steps) {
        diskFails = step.fails;
        const std::size_t before = capture.events("store").size();
        store->setIntegerForKey("temp", ++value);
        store->setIntegerForKey("step." + std::to_string(value), 1);
        EXPECT_EQ(store->flush(), !step.fails);
        EXPECT_EQ(store->lastSaveFailed(), step.fails);
        const auto events = capture.events("store");
        std::string after;
        for (std::size_t i = before; i < events.size(); ++i) {
            const std::string op = events[i].value("op", "");
            if (op != "set" && op != "flush") after += (after.empty() ? "" : " ") + op;
            if (op == "save_failed") {
                EXPECT_NE(events[i].value("error", "").find("write"), std::string::npos);
                EXPECT_GE(events[i].value("unsaved", 0), 1) << "step " << value;
            }
        }
        EXPECT_EQ(after, step.expected) << "step " << value;
    }
    engine::atomic_file::setSync(nullptr);
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    // The changes of the failed saves went with the next one.
    EXPECT_EQ(onDisk, (std::map<std::string, int>{{"step.1", 1},
                                                  {"step.2", 1},
                                                  {"step.3", 1},
                                                  {"step.4", 1},
                                                  {"step.5", 1},
                                                  {"temp", 5}}));
}

// The disk of the writer tests: each sync from the store's writer waits
// until the test lets it go; one from the game's thread is counted (the
// frame would have waited for the disk) and returns at once.
struct HeldDisk {
    std::mutex m;
    std::condition_variable cv;
    std::thread::id game = std::this_thread::get_id();
    bool held = true;
    int writerSyncs = 0;
    int gameSyncs = 0;
    std::vector<std::string> order;
    void note(const std::string& what) {
        std::lock_guard<std::mutex> hold(m);
        order.push_back(what);
        cv.notify_all();
    }
    void release() {
        std::lock_guard<std::mutex> hold(m);
        held = false;
        cv.notify_all();
    }
    // True once the writer syncs; false when the game's thread did instead.
    bool waitForWriterSync() {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return writerSyncs > 0 || gameSyncs > 0; });
        return writerSyncs > 0;
    }
    static HeldDisk*& current() {
        static HeldDisk* d = nullptr;
        return d;
    }
    static int sync(int fd) {
        HeldDisk& d = *current();
        std::unique_lock<std::mutex> hold(d.m);
        if (std::this_thread::get_id() == d.game) {
            ++d.gameSyncs;
            d.cv.notify_all();
        } else {
            ++d.writerSyncs;
            d.cv.notify_all();
            d.cv.wait(hold, [&] { return !d.held; });
        }
        hold.unlock();
        return ::fsync(fd);
    }
};

class SettingsWriterTest : public SettingsStoreTest {
protected:
    void SetUp() override {
        SettingsStoreTest::SetUp();
        HeldDisk::current() = &disk;
        engine::atomic_file::setSync(&HeldDisk::sync);
    }
    void TearDown() override {
        disk.release();
        store->reset();  // joins the writer before the disk goes
        engine::atomic_file::setSync(nullptr);
        HeldDisk::current() = nullptr;
        SettingsStoreTest::TearDown();
    }
    HeldDisk disk;
};

// Two seconds of frames on the game clock (1/60 s each) with a toggle saved
// in the first: the disk holds that save's sync through every frame, and no
// frame syncs; once the disk is let go the toggle is in the file, and its
// "flush" event is told on the game's thread at the next poll.
TEST_F(SettingsWriterTest, FramesRunWhileASlowDiskHoldsTheSave) {
    TraceCapture capture;
    store->open(folder);
    store->startWriter();
    constexpr double kFrame = 1.0 / 60;
    int frames = 0;
    for (double clock = 0; clock < 2.0; clock += kFrame, ++frames) {
        engine::trace::setClock(clock);
        if (frames == 0) {
            store->setIntegerForKey("family_read_aloud", 1);
            store->save();
        }
        store->poll();
        EXPECT_EQ(store->getIntegerForKey("family_read_aloud"), 1);
    }
    ASSERT_EQ(disk.gameSyncs, 0) << "a frame waited for the disk";
    ASSERT_TRUE(disk.waitForWriterSync());
    EXPECT_FALSE(fs::exists(file())) << "the save finished while the disk held it";
    EXPECT_GE(frames, 120);

    disk.release();
    store->waitForSaves();
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk["family_read_aloud"], 1);
    const auto events = capture.events("store");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["op"], "flush");
    EXPECT_EQ(events.back()["ok"], true);
}

// Keys set while a save is on the disk stay in memory and go with the next
// save; the first save's merge does not take them back.
TEST_F(SettingsWriterTest, KeysSetDuringASaveGoWithTheNext) {
    store->open(folder);
    store->startWriter();
    store->setIntegerForKey("temp", 1);
    store->save();
    ASSERT_TRUE(disk.waitForWriterSync()) << "the save was written on the game's thread";
    store->setIntegerForKey("family_colour_marks", 1);
    store->setIntegerForKey("temp", 2);
    store->save();
    EXPECT_EQ(store->getIntegerForKey("temp"), 2);
    disk.release();
    store->waitForSaves();
    EXPECT_EQ(store->getIntegerForKey("temp"), 2);
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk, (std::map<std::string, int>{{"family_colour_marks", 1}, {"temp", 2}}));
}

// The quit paths wait for the save the disk still holds: the file read right
// after waitForSaves() has the toggle. The disk is let go once the file has
// been read, or after a while when nobody reads it (the wait is blocked, as
// it should be); a wait that returned early reads the old file.
TEST_F(SettingsWriterTest, WaitingForSavesFinishesThePendingOne) {
    store->open(folder);
    store->startWriter();
    store->setIntegerForKey("chack_lock_level", 2);
    store->save();
    ASSERT_TRUE(disk.waitForWriterSync()) << "the save was written on the game's thread";
    std::thread letGo([this] {
        std::unique_lock<std::mutex> hold(disk.m);
        disk.cv.wait_for(hold, std::chrono::milliseconds(300),
                         [this] { return !disk.order.empty(); });
        hold.unlock();
        disk.release();
    });
    store->waitForSaves();
    const std::string text = readFile(file());
    disk.note("read");
    letGo.join();
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(text, onDisk)) << "no whole file after the wait: " << text;
    EXPECT_EQ(onDisk["chack_lock_level"], 2);
}

TEST_F(SettingsStoreTest, ADataFolderDeletedWhileRunningIsMadeAgainByTheNextFlush) {
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store->flush());
    fs::remove_all(folder);
    store->setIntegerForKey("chack_lock_level", 2);
    ASSERT_TRUE(store->flush());
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    // The second flush has to write "temp" too, although it was already saved before the folder
    // went. Writing only the key changed since then would lose it.
    EXPECT_EQ(onDisk, (std::map<std::string, int>{{"chack_lock_level", 2}, {"temp", 1}}));
}

TEST_F(SettingsStoreTest, AFailedFlushReachesTheFailureSinkAndIsRetriedLater) {
    const std::string blocker = makeTempDir() + "/plain-file";
    writeFile(blocker, "x");
    folder = blocker + "/data";
    std::vector<std::string> reported;
    // The sink refers to a local vector while the store lives on after the test, so it has to be
    // taken out before the function ends.
    store->setFailureSink([&](const std::string& line) { reported.push_back(line); });
    store->open(folder);
    store->setIntegerForKey("chack_lock_level", 2);
    EXPECT_FALSE(store->flush());
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("cannot write"), std::string::npos) << reported[0];
    EXPECT_NE(reported[0].find("values kept in memory"), std::string::npos) << reported[0];

    // Once the folder can be made, the change that failed is saved.
    fs::remove(blocker);
    EXPECT_TRUE(store->flush());
    store->setFailureSink(nullptr);
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk["chack_lock_level"], 2);
}

// Files written by the store of earlier versions load as they are.
TEST_F(SettingsStoreTest, FilesOfEarlierVersionsLoad) {
    fs::create_directories(folder);
    writeFile(file(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings>\n"
              "  <int key=\"chack_lock_level\" value=\"2\" />\n"
              "  <int key=\"temp\" value=\"1\" />\n"
              "  <int key=\"low\" value=\"-2147483648\" />\n</settings>\n");
    TraceCapture capture;
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    // The lowest int is written as a subtraction because 2147483648 does not fit in an int, and
    // the minus sign is applied only after the literal.
    EXPECT_EQ(store->getIntegerForKey("low"), -2147483647 - 1);
    // An empty log shows that the declaration, the line breaks and the space before each "/>"
    // count as a normal file and not as a repaired one.
    EXPECT_TRUE(capture.events("log").empty());
}

// Each file holds the unlock and the first-run mark, and one bad entry.
TEST_F(SettingsStoreTest, APartlyBadFileKeepsItsGoodEntriesAndACopyOfTheOriginal) {
    // Numbers are read strictly: a plus sign, a leading space, a decimal point, a value too large
    // for an int and an empty value are each refused. A missing attribute or another element name
    // is refused too.
    const char* badEntries[] = {
        "<int key=\"x\" value=\"+2\"/>",
        "<int key=\"x\" value=\" 2\"/>",
        "<int key=\"x\" value=\"2.0\"/>",
        "<int key=\"x\" value=\"99999999999999\"/>",
        "<int key=\"x\" value=\"\"/>",
        "<int key=\"x\"/>",
        "<int value=\"3\"/>",
        "<string key=\"x\" value=\"hello\"/>",
        "<int key=\"temp\" value=\"7\"/>",  // a second "temp": the first one holds
    };
    for (const char* bad : badEntries) {
        SCOPED_TRACE(bad);
        // Each round needs an empty folder. A copy left by the round before would push the next
        // one to ".corrupt.2", and the comparison below would read the wrong file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The bad entry sits between two good ones, so finding the second shows that loading
        // carries on past it.
        const std::string original = std::string("<settings><int key=\"temp\" value=\"1\"/>") +
                                     bad + "<int key=\"chack_lock_level\" value=\"2\"/></settings>";
        writeFile(file(), original);
        TraceCapture capture;
        store->reset();
        store->open(folder);
        EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
        EXPECT_EQ(store->getIntegerForKey("temp"), 1);
        // The default of -1 is not a value of any bad entry, so it shows that nothing was stored
        // for "x".
        EXPECT_EQ(store->getIntegerForKey("x", -1), -1);
        int ignored = 0;
        for (const auto& e : capture.events("log"))
            ignored += e["text"].get<std::string>().find("entry ignored") != std::string::npos;
        EXPECT_EQ(ignored, 1);
        EXPECT_EQ(readFile(file() + ".corrupt"), original);
        std::map<std::string, int> onDisk;
        // No flush was called, so opening alone has already replaced the damaged file with one
        // that parses strictly.
        ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk)) << readFile(file());
        EXPECT_EQ(onDisk, (std::map<std::string, int>{{"chack_lock_level", 2}, {"temp", 1}}));
    }
}

TEST_F(SettingsStoreTest, EveryCorruptFileGetsACopyOfItsOwn) {
    fs::create_directories(folder);
    const std::string first = "first garbage", second = "<other/>", third = "third garbage";
    for (const std::string& garbage : {first, second, third}) {
        writeFile(file(), garbage);
        // The reset makes the store load the new garbage from disk as a fresh start would.
        store->reset();
        store->open(folder);
    }
    // The first copy gets the bare name and the numbering starts at 2. An existing copy is not
    // overwritten while free names remain.
    EXPECT_EQ(readFile(file() + ".corrupt"), first);
    EXPECT_EQ(readFile(file() + ".corrupt.2"), second);
    EXPECT_EQ(readFile(file() + ".corrupt.3"), third);
}

TEST_F(SettingsStoreTest, AFileTooLargeToBeOursIsKeptAsideUnread) {
    fs::create_directories(folder);
    std::string huge = "<settings>";
    while (huge.size() <= SettingsStore::kMaxFileSize) huge += "<int key=\"k\" value=\"1\"/>";
    writeFile(file(), huge);
    TraceCapture capture;
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("k", -1), -1);
    // Comparing sizes is enough to show that the whole file was kept, and a failure does not print
    // its full text. The entries themselves are well formed, so size is the one reason to refuse
    // it.
    EXPECT_EQ(readFile(file() + ".corrupt").size(), huge.size());
    ASSERT_FALSE(capture.events("log").empty());
    EXPECT_NE(capture.events("log")[0]["text"].get<std::string>().find("larger than"),
              std::string::npos);
}

// Runs `body` in a child process and returns its exit code. As root, the
// child first becomes an unprivileged user, for whom mode 000 does stop
// reads; the folder is then opened to everyone so that it can still write.
int asUnprivilegedChild(const std::string& folder, const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (geteuid() == 0) {
            // Both modes are changed while the child is still root. Afterwards it needs to write
            // in the folder and to pass through its parent.
            chmod(folder.c_str(), 0777);
            chmod(fs::path(folder).parent_path().c_str(), 0755);
            // The group has to change first: once the user id is given up, the process may no
            // longer change its group. Code 90 marks a failure here and must not be used by a
            // body.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
        }
        // _exit ends the child without running the exit handlers and stream flushes it inherited
        // from the parent. It also keeps the child from going on with the rest of the tests.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code, so it is reported as -1, like a failed fork.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadIsLeftUntouchedAndTheGameRunsOnDefaults) {
    fs::create_directories(folder);
    const std::string valid = SettingsStore::serialize({{"chack_lock_level", 2}, {"temp", 1}});
    writeFile(file(), valid);
    chmod(file().c_str(), 0);
    // Exit codes: 0 all as expected, 1 the unlock was read anyway (the read
    // did not fail: nothing to test), 2 a flush claimed to succeed.
    const int code = asUnprivilegedChild(folder, [this] {
        engine::setLogToStderr(false);
        // The child works on its own copy of the store's memory, so the parent's store is not
        // affected by this reset or the open.
        store->reset();
        store->open(folder);
        if (store->getIntegerForKey("chack_lock_level") == 2) return 1;
        store->setIntegerForKey("temp", 1);
        return store->flush() ? 2 : 0;
    });
    // Gives the file back its permissions so that the parent can compare its contents and open it
    // below.
    chmod(file().c_str(), 0644);
    // The two special codes are checked first, because they mean that the situation could not be
    // set up. Only then does code 0 say something about the store.
    ASSERT_NE(code, 90) << "could not become an unprivileged user";
    ASSERT_NE(code, 1) << "the unreadable file was read";
    EXPECT_EQ(code, 0) << "a flush wrote over a file it could not read";
    // Nothing was moved, replaced or set aside: fixing the permissions
    // brings the unlock back.
    EXPECT_EQ(readFile(file()), valid);
    EXPECT_FALSE(fs::exists(file() + ".corrupt"));
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
}

// Something other than a plain file at one of the store's names.
struct Planted {
    const char* what;
    std::function<void(const std::string& at, const std::string& victim)> plant;
};

// The planted folder is not empty, so neither a plain directory removal nor a rename over it can
// succeed.
const Planted kPlanted[] = {
    {"a symlink to another file",
     [](const std::string& at, const std::string& victim) { fs::create_symlink(victim, at); }},
    {"a symlink to /dev/zero",
     [](const std::string& at, const std::string&) { fs::create_symlink("/dev/zero", at); }},
    {"a dangling symlink",
     [](const std::string& at, const std::string& victim) {
         // No file has this name, so the link leads nowhere. A write that followed it would create
         // one.
         fs::create_symlink(victim + ".nothing", at);
     }},
    {"a FIFO", [](const std::string& at, const std::string&) { mkfifo(at.c_str(), 0644); }},
    {"a folder",
     [](const std::string& at, const std::string&) { fs::create_directories(at + "/inside"); }},
};

// What is at `path` now, without following a link.
fs::file_type typeAt(const std::string& path) {
    // symlink_status reports on the link itself, where status would report on its target.
    return fs::symlink_status(path).type();
}

TEST_F(SettingsStoreTest, PlantedThingsAtTheStoreFilesNameAreRefusedAndLeftAlone) {
    for (const Planted& p : kPlanted) {
        SCOPED_TRACE(p.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string victim = makeTempDir() + "/victim.txt";
        // The victim is a valid store file holding 2. If the store followed the link, the read
        // below would give 2 instead of the default 0.
        writeFile(victim, SettingsStore::serialize({{"chack_lock_level", 2}}));
        p.plant(file(), victim);
        // The type is taken from what was planted, so the same check fits links, FIFOs and
        // folders.
        const fs::file_type before = typeAt(file());
        TraceCapture capture;
        store->reset();
        store->open(folder);  // must neither hang (FIFO) nor read forever (/dev/zero)
        EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 0);
        const auto logs = capture.events("log");
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(logs[0]["text"].get<std::string>().find("not a regular file"), std::string::npos);
        store->setIntegerForKey("temp", 1);
        // Renaming a new file over a planted link or FIFO would work and quietly replace it, so
        // the flush has to look at what is there and refuse.
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(typeAt(file()), before);
        EXPECT_EQ(readFile(victim), SettingsStore::serialize({{"chack_lock_level", 2}}));
    }
}

TEST_F(SettingsStoreTest, PlantedThingsAtTheTemporaryAndLockNamesChangeNothing) {
    // One plain temporary name, one with a six-character suffix as real temporary files have, and
    // the lock. Unlike an object at the settings name itself, none of these may stop a save.
    for (const char* name : {"settings.xml.tmp", "settings.xml.tmp.AAAAAA", "settings.xml.lock"}) {
        for (const Planted& p : kPlanted) {
            SCOPED_TRACE(std::string(name) + ": " + p.what);
            fs::remove_all(folder);
            fs::create_directories(folder);
            const std::string victim = makeTempDir() + "/victim.txt";
            writeFile(victim, "precious");
            const std::string at = folder + "/" + name;
            p.plant(at, victim);
            const fs::file_type before = typeAt(at);
            store->reset();
            store->open(folder);
            store->setIntegerForKey("chack_lock_level", 2);
            ASSERT_TRUE(store->flush());
            // The second flush runs with a settings file already in place, so replacing a file is
            // tried as well as creating one.
            store->setIntegerForKey("temp", 1);
            ASSERT_TRUE(store->flush());
            std::map<std::string, int> onDisk;
            ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
            EXPECT_EQ(onDisk, (std::map<std::string, int>{{"chack_lock_level", 2}, {"temp", 1}}));
            EXPECT_EQ(typeAt(at), before);
            EXPECT_EQ(readFile(victim), "precious");
        }
    }
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesOfThisStoreAreRemoved) {
    fs::create_directories(folder);
    // Both files are cut short, as a process stopped in the middle of writing would leave them.
    for (const char* name : {"settings.xml.tmp", "settings.xml.tmp.q3ZkP1"})
        writeFile(folder + "/" + name, "<settings><int key=\"temp\" val");
    // The suffix "notours" has seven characters and the store's own have six, so this file must be
    // taken for someone else's and stay.
    writeFile(folder + "/settings.xml.tmp.notours", "someone else's file");
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    ASSERT_TRUE(store->flush());
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(folder)) left.push_back(e.path().filename());
    // The order of a directory listing is not specified, so the names are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    // The lock file stays behind after a flush, while the temporary file used for the write does
    // not.
    EXPECT_EQ(left, (std::vector<std::string>{"settings.xml", "settings.xml.lock",
                                              "settings.xml.tmp.notours"}));
}

// Saves committed later (the browser's transactions): each save asks once
// and is traced as a "flush" at once; a transaction that fails, before its
// merge or at its commit, counts for nothing (storage is put back as it was,
// as the browser's is, and the change goes with the next save, which still
// wins over what this store had seen), and the failure and the recovery are
// told without a second flush.
TEST_F(SettingsStoreTest, DeferredSavesCountOnlyOnceCommitted) {
    fs::create_directories(folder);
    const std::string before = SettingsStore::serialize({{"shared", 1}});
    writeFile(file(), before);
    TraceCapture capture;
    store->open(folder);
    int asked = 0;
    store->deferCommits([&] { ++asked; });
    const auto ops = [&](std::size_t from) {
        std::string out;
        const auto events = capture.events("store");
        for (std::size_t i = from; i < events.size(); ++i) {
            const std::string op = events[i].value("op", "");
            if (op != "set") out += (out.empty() ? "" : " ") + op;
        }
        return out;
    };
    struct Round {
        bool merges;       // the transaction got as far as the merge
        bool commits;      // and committed
        const char* told;  // the store events of the save, in order
    };
    const Round rounds[] = {{false, false, "flush save_failed"},
                            {true, false, "flush save_failed"},
                            {true, true, "flush saved_again"}};
    int n = 0;
    for (const Round& round : rounds) {
        ++n;
        const std::size_t from = capture.events("store").size();
        store->setIntegerForKey("shared", 4);
        store->setIntegerForKey("round." + std::to_string(n), 1);
        store->save();
        EXPECT_EQ(asked, n);
        if (round.merges) {
            ASSERT_TRUE(store->beginSave()) << "round " << n;
            EXPECT_EQ(store->getIntegerForKey("shared"), 4);
            // The merge is in the folder; storage takes it or not.
            if (!round.commits) writeFile(file(), before);
        }
        store->endSave(round.commits, "QuotaExceededError");
        EXPECT_EQ(store->lastSaveFailed(), !round.commits) << "round " << n;
        EXPECT_EQ(ops(from), round.told) << "round " << n;
    }
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk, (std::map<std::string, int>{
                          {"round.1", 1}, {"round.2", 1}, {"round.3", 1}, {"shared", 4}}));
    const auto events = capture.events("store");
    const auto failed = std::find_if(events.begin(), events.end(), [](const auto& e) {
        return e.value("op", "") == "save_failed";
    });
    ASSERT_NE(failed, events.end());
    EXPECT_NE(failed->value("error", "").find("QuotaExceededError"), std::string::npos);
    EXPECT_EQ(failed->value("unsaved", 0), 2);
}

// Another process shares the folder: what it saved survives this one's
// flushes, and a key this process set wins only over what it had seen.
TEST_F(SettingsStoreTest, FlushesMergeWithWhatAnotherProcessSaved) {
    fs::create_directories(folder);
    writeFile(file(), SettingsStore::serialize({{"shared", 1}, {"temp", 1}}));
    store->open(folder);  // this process sees shared = 1
    // Plays the second process with a fork. The child inherits this process's loaded values, so it
    // resets and opens again to see the file as a new process would. The exit status tells the
    // parent whether its flush succeeded. The parent waits for it, so the two never write at the
    // same time.
    const auto otherProcess = [&](const std::map<std::string, int>& writes) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::setLogToStderr(false);
            store->reset();
            store->open(folder);
            for (const auto& [k, v] : writes) store->setIntegerForKey(k, v);
            _exit(store->flush() ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    otherProcess({{"chack_lock_level", 2}, {"shared", 5}});

    store->setIntegerForKey("mine", 3);
    store->setIntegerForKey("shared", 4);  // changed elsewhere since: the other value stays
    ASSERT_TRUE(store->flush());
    ASSERT_TRUE(store->flush());  // nothing left to write: the file is not rewritten
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    // "chack_lock_level" comes from the child, "mine" from this process, and "temp" is unchanged
    // since loading. For "shared" this process had seen 1, the child saved 5, and so the 4 set
    // here gives way to 5.
    EXPECT_EQ(onDisk, (std::map<std::string, int>{
                          {"chack_lock_level", 2}, {"mine", 3}, {"shared", 5}, {"temp", 1}}));
    // This process now reads what the file holds.
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
    EXPECT_EQ(store->getIntegerForKey("shared"), 5);

    // Having seen 5, this process may change it.
    store->setIntegerForKey("shared", 6);
    ASSERT_TRUE(store->flush());
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk["shared"], 6);
}

// A real file cut at every length: each entry that is whole in what is left
// is kept, and the original is kept aside whenever something was salvaged.
TEST_F(SettingsStoreTest, EveryTruncationKeepsTheEntriesThatAreWholeInIt) {
    const std::map<std::string, int> values = {{"chack_lock_level", 2}, {"other", -7}, {"temp", 1}};
    const std::string real = SettingsStore::serialize(values);
    // The two counts are compared after the loop. EXPECT does not stop a test, so the final line
    // sums up how many cuts went wrong beside the single failures.
    int holding = 0, kept = 0;
    // The full length is left out: each round gets a real cut, from the empty text to the file
    // without its last byte.
    for (std::size_t length = 0; length < real.size(); ++length) {
        const std::string cut = real.substr(0, length);
        std::map<std::string, int> whole;
        for (const auto& [key, value] : values) {
            // `at` is where the quoted key stands. The first "/>" after it, plus its 2 characters,
            // is where the entry ends, and the entry is whole if that end lies within the cut.
            const std::size_t at = real.find("\"" + key + "\"");
            if (real.find("/>", at) + 2 <= length) whole[key] = value;
        }
        // With no whole entry in it, the cut has nothing to salvage and says nothing about keeping
        // entries.
        if (whole.empty()) continue;
        ++holding;
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(file(), cut);
        store->reset();
        store->open(folder);
        std::map<std::string, int> loaded;
        for (const auto& [key, value] : values) {
            // 99 is not among the saved values, so getting it back means that the key was not
            // loaded.
            const int v = store->getIntegerForKey(key, 99);
            if (v != 99) loaded[key] = v;
        }
        EXPECT_EQ(loaded, whole) << "cut at " << length << ": " << cut;
        if (loaded == whole) ++kept;
        // A cut after </settings> leaves a whole document: nothing to keep aside.
        std::map<std::string, int> clean;
        // The strict parse decides whether a copy is expected: it refuses a cut document even when
        // each of its entries can be saved.
        EXPECT_EQ(fs::exists(file() + ".corrupt"), !SettingsStore::parse(cut, clean));
    }
    EXPECT_EQ(kept, holding) << "prefixes holding a whole entry that kept them all";
}

// Damage that is not a cut: what comes before it is kept, and the original
// is kept aside.
TEST_F(SettingsStoreTest, DamageKeepsEveryCompleteEntryBeforeIt) {
    const std::string a = "<int key=\"temp\" value=\"1\"/>";
    const std::string b = "<int key=\"chack_lock_level\" value=\"2\"/>";
    struct Case {
        const char* what;
        // A std::string and not a char pointer, because one of the cases holds a NUL byte that
        // would end a C string.
        std::string text;
        std::map<std::string, int> kept;
    };
    // Being well formed is not enough for an entry to be kept. In the second and fourth cases the
    // unlock entry is intact but comes after the root has closed or inside an element that is
    // never closed, so it is lost and only "temp" is expected.
    const Case cases[] = {
        {"garbage after the root",
         "<settings>" + a + b + "</settings>GARBAGE<<",
         {{"temp", 1}, {"chack_lock_level", 2}}},
        {"an element after the root", "<settings>" + a + "</settings>" + b, {{"temp", 1}}},
        {"a NUL byte", "<settings>" + a + std::string(1, '\0') + b + "</settings>", {{"temp", 1}}},
        {"an unclosed element", "<settings>" + a + "<note>" + b + "</settings>", {{"temp", 1}}},
        {"a cut in an attribute",
         "<settings>" + a + b + "<int key=\"x\" va",
         {{"temp", 1}, {"chack_lock_level", 2}}},
    };
    // Each case gets an empty folder, so its copy has the bare ".corrupt" name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(file(), c.text);
        store->reset();
        store->open(folder);
        // Turns the expected map into the value to read: 1 for "temp" and 2 for the unlock if they
        // are kept, otherwise the default 99, which no entry holds.
        EXPECT_EQ(store->getIntegerForKey("temp", 99), c.kept.count("temp") ? 1 : 99);
        EXPECT_EQ(store->getIntegerForKey("chack_lock_level", 99),
                  c.kept.count("chack_lock_level") ? 2 : 99);
        EXPECT_EQ(readFile(file() + ".corrupt"), c.text);
        std::map<std::string, int> onDisk;
        // The salvaged entries were written back by open() itself, as no flush runs here.
        EXPECT_TRUE(SettingsStore::parse(readFile(file()), onDisk)) << readFile(file());
        EXPECT_EQ(onDisk, c.kept);
    }
}

// A store file of exactly `size` bytes of <int> entries of keys this game
// does not use ("foreign0", "foreign1", ...).
std::string foreignFile(std::size_t size) {
    std::string text = "<settings>";
    const std::string end = "</settings>";
    for (int i = 0;; ++i) {
        std::string entry = "<int key=\"foreign" + std::to_string(i) + "\" value=\"1\"/>";
        const std::size_t room = size - text.size() - end.size();
        // A plain entry is added only while there is room for two, which leaves the last one to
        // take up the rest. With 50 bytes left and an entry of 31, the key gets 19 extra
        // characters and the entry is exactly 50 long.
        if (room < 2 * entry.size()) {
            // The last entry takes up the rest with a longer key.
            entry = "<int key=\"foreign" + std::to_string(i) +
                    std::string(room - entry.size(), 'x') + "\" value=\"1\"/>";
            text += entry;
            break;
        }
        text += entry;
    }
    return text + end;
}

TEST_F(SettingsStoreTest, AFlushNeverWritesAFileTooLargeToBeReadBack) {
    fs::create_directories(folder);
    // This size is still small enough to be read, but too large once the unlock is added and the
    // file is written out again, so the flush has to drop entries to fit.
    const std::string big = foreignFile(64469);
    ASSERT_EQ(big.size(), 64469u);
    writeFile(file(), big);
    // Registering marks a key as the game's own, which protects it when entries have to go. The
    // foreign keys are not registered.
    store->registerKey("chack_lock_level", SettingsStore::MergeRule::Largest);
    store->registerKey("temp");
    TraceCapture capture;
    store->open(folder);
    ASSERT_EQ(store->getIntegerForKey("foreign0"), 1);  // it is read whole
    store->setIntegerForKey("chack_lock_level", 2);
    EXPECT_TRUE(store->flush());
    const std::string written = readFile(file());
    EXPECT_LE(written.size(), SettingsStore::kMaxFileSize)
        << "a flush wrote a file the store refuses";
    // Only foreign entries went, each named once in the log.
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(written, onDisk));
    EXPECT_EQ(onDisk["chack_lock_level"], 2);
    std::map<std::string, int> before;
    ASSERT_TRUE(SettingsStore::parse(big, before));
    int dropped = 0;
    // Goes through what the file held before and, for each key that is gone, counts the log lines
    // that name it. A dropped entry has to be named once, neither silently lost nor repeated.
    for (const auto& [key, value] : before) {
        if (onDisk.count(key)) continue;
        ++dropped;
        int named = 0;
        // The quotes around the key matter: without them "foreign1" would also be found in the
        // line for "foreign10".
        for (const std::string& line : capture.logs())
            named += line.find("\"" + key + "\"") != std::string::npos;
        EXPECT_EQ(named, 1) << key;
    }
    // Without a dropped entry the loop above would check nothing, so this makes sure that the
    // limit was really hit.
    EXPECT_GT(dropped, 0);
    // The next start reads it back, unlock and all.
    store->reset();
    store->open(folder);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
    store->reset();
}

TEST_F(SettingsStoreTest, TheGamesOwnKeysAreNeverDroppedToFitTheLimit) {
    // Every key is the game's: nothing may go, so the flush fails instead
    // of writing a file the store would refuse to read.
    fs::create_directories(folder);
    store->open(folder);
    // None of these keys was registered: setting a key in this run is enough to make it the game's
    // own.
    for (int i = 0; i < 3000; ++i) store->setIntegerForKey("key" + std::to_string(i), i);
    EXPECT_FALSE(store->flush());
    // The refusal must come before anything is put under the settings name. The values stay
    // readable in memory all the same.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(store->getIntegerForKey("key2999"), 2999);
}

// The unlock key resolves to its largest value however it was written.
TEST_F(SettingsStoreTest, ALargestWinsKeyKeepsItsLargestValue) {
    store->registerKey("chack_lock_level", SettingsStore::MergeRule::Largest);
    struct Case {
        const char* what;
        std::string entries;
        int expected;
    };
    // An expected value of 0 marks the row without an unlock entry, where "other" is checked
    // instead. Its entries 1 and 2 give 1, while the same order under the unlock key gives 2.
    const Case cases[] = {
        {"unlocked first",
         "<int key=\"chack_lock_level\" value=\"2\"/><int key=\"chack_lock_level\" value=\"1\"/>",
         2},
        {"unlocked last",
         "<int key=\"chack_lock_level\" value=\"1\"/><int key=\"chack_lock_level\" value=\"2\"/>",
         2},
        {"the same twice",
         "<int key=\"chack_lock_level\" value=\"2\"/><int key=\"chack_lock_level\" value=\"2\"/>",
         2},
        // Other keys: the first entry holds.
        {"another key", "<int key=\"other\" value=\"1\"/><int key=\"other\" value=\"2\"/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(file(), "<settings>" + c.entries + "</settings>");
        store->reset();
        // The key is registered again after each reset and before open(), so that the rule is in
        // place when the duplicate entries are loaded.
        store->registerKey("chack_lock_level", SettingsStore::MergeRule::Largest);
        store->open(folder);
        EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(store->getIntegerForKey("other"), 1);
        }
        std::map<std::string, int> onDisk;
        ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
        // The count is checked first so that a missing key compares as 0. The file read here is
        // the one open() wrote back, already without duplicates.
        EXPECT_EQ(onDisk.count("chack_lock_level") ? onDisk["chack_lock_level"] : 0, c.expected);
    }
    // Between processes: a lower value set here never replaces the file's.
    writeFile(file(), SettingsStore::serialize({{"chack_lock_level", 2}}));
    // The store is still open from the last case and has not seen the 2 just written behind its
    // back. The flush merges 1 with 2, the larger one stays in the file, and the value in memory
    // follows it.
    store->setIntegerForKey("chack_lock_level", 1);
    ASSERT_TRUE(store->flush());
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(SettingsStore::parse(readFile(file()), onDisk));
    EXPECT_EQ(onDisk["chack_lock_level"], 2);
    EXPECT_EQ(store->getIntegerForKey("chack_lock_level"), 2);
}

TEST_F(SettingsStoreTest, CopiesKeptAsideAreBoundedAndNeverStopASave) {
    fs::create_directories(folder);
    // Earlier versions kept up to 1,000 copies.
    for (int n = 1; n <= 1000; ++n) {
        // The first copy has no number, and the others run from ".corrupt.2" to ".corrupt.1000".
        const std::string name = file() + ".corrupt" + (n == 1 ? "" : "." + std::to_string(n));
        writeFile(name, "old copy " + std::to_string(n));
    }
    // .corrupt.4 is the oldest of the first ten.
    const auto now = fs::file_time_type::clock::now();
    for (int n = 1; n <= 10; ++n) {
        const std::string name = file() + ".corrupt" + (n == 1 ? "" : "." + std::to_string(n));
        // The ages are set after all files are written, since writing renews them. Copy 4 is 100
        // hours old and the others are 1 + n hours, so copy 10 with 11 hours is the next oldest.
        // The copies above 10 keep their fresh times.
        fs::last_write_time(name, now - std::chrono::hours(n == 4 ? 100 : 1 + n));
    }
    writeFile(file(), "garbage");
    store->open(folder);
    store->setIntegerForKey("temp", 1);
    EXPECT_TRUE(store->flush());
    // The oldest copy made way for the new one under its own name, and its neighbour was left
    // alone.
    EXPECT_EQ(readFile(file() + ".corrupt.4"), "garbage");
    EXPECT_EQ(readFile(file() + ".corrupt.5"), "old copy 5");
    // A partly bad file's copy replaces the next oldest.
    writeFile(file(), "<settings><int key=\"temp\" value=\"1\"/><int key=\"x\"/></settings>");
    store->reset();
    store->open(folder);
    // Copy 4 was just rewritten and is now new, so copy 10 is the oldest of the first ten and is
    // the one to be replaced.
    EXPECT_EQ(readFile(file() + ".corrupt.10"),
              "<settings><int key=\"temp\" value=\"1\"/><int key=\"x\"/></settings>");
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
}

TEST_F(SettingsStoreTest, AStoreWithoutAFolderRunsInMemoryAndSaysWhy) {
    std::vector<std::string> reported;
    store->setFailureSink([&](const std::string& line) { reported.push_back(line); });
    store->openInMemory("no home folder");
    store->setIntegerForKey("temp", 1);
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("temp"), 1);
    store->setFailureSink(nullptr);
    // The missing folder is reported once, although both the opening and the failed flush could
    // have done so.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("no home folder"), std::string::npos) << reported[0];
}

// Setting a damaged file aside never replaces what is at the new name and
// never loses the file: by a no-replace rename, and by the exclusive-create
// copy that file systems without hard links (the browser's) fall back to.
TEST(SetAside, BothWaysNeverReplaceAndNeverLose) {
    struct Case {
        const char* name;
        std::string original;  // at "from"; "" with planted == "link" means a link there
        const char* planted;   // what is at "to" first: "", "file", "link", "folder"
        int error;             // what the call returns
    };
    const Case cases[] = {
        {"a free name", "hello", "", 0},
        {"an empty file", "", "", 0},
        {"3 MB", std::string(std::size_t{3} << 20, 'x'), "", 0},
        {"bytes of every value",
         [] {
             std::string all;
             for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
             return all + all;
         }(),
         "", 0},
        {"a name taken by a file", "hello", "file", EEXIST},
        {"a name taken by a link", "hello", "link", EEXIST},
        {"a name taken by a folder", "hello", "folder", EEXIST},
    };
    using Move = int (*)(int, const char*, const char*);
    const std::pair<const char*, Move> ways[] = {{"move", engine::atomic_file::moveNoReplace},
                                                 {"copy", engine::atomic_file::copyNoReplace}};
    for (const auto& [way, call] : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way) + ": " + c.name);
            const std::string dir = makeTempDir();
            const std::string elsewhere = makeTempDir() + "/target";
            writeFile(dir + "/from", c.original);
            ::chmod((dir + "/from").c_str(), 0640);
            const std::string planted = c.planted;
            if (planted == "file") writeFile(dir + "/to", "already here");
            if (planted == "link") {
                writeFile(elsewhere, "not to be touched");
                fs::create_symlink(elsewhere, dir + "/to");
            }
            if (planted == "folder") fs::create_directory(dir + "/to");
            const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(call(fd, "from", "to"), c.error);
            ::close(fd);
            if (c.error == 0) {
                EXPECT_FALSE(fs::exists(dir + "/from"));
                EXPECT_EQ(readFile(dir + "/to"), c.original);
                EXPECT_EQ(fs::status(dir + "/to").permissions() & fs::perms::owner_read,
                          fs::perms::owner_read);
            } else {
                EXPECT_EQ(readFile(dir + "/from"), c.original);
                if (planted == "file") {
                    EXPECT_EQ(readFile(dir + "/to"), "already here");
                }
                if (planted == "link") {
                    EXPECT_TRUE(fs::is_symlink(dir + "/to"));
                    EXPECT_EQ(readFile(elsewhere), "not to be touched");
                }
                if (planted == "folder") {
                    EXPECT_TRUE(fs::is_empty(dir + "/to"));
                }
            }
            // Nothing else is left in the folder.
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++entries;
            EXPECT_EQ(entries, c.error == 0 ? 1u : 2u);
        }
    }
}

TEST(SetAside, TheCopyRefusesWhatIsNotAPlainFile) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/real", "kept");
    fs::create_symlink(dir + "/real", dir + "/link");
    fs::create_directory(dir + "/folder");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(engine::atomic_file::copyNoReplace(fd, "link", "to"), ELOOP);
    EXPECT_EQ(engine::atomic_file::copyNoReplace(fd, "folder", "to"), EINVAL);
    EXPECT_EQ(engine::atomic_file::copyNoReplace(fd, "fifo", "to"), EINVAL);
    EXPECT_EQ(engine::atomic_file::copyNoReplace(fd, "missing", "to"), ENOENT);
    ::close(fd);
    EXPECT_FALSE(fs::exists(dir + "/to"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link"));
    EXPECT_EQ(readFile(dir + "/real"), "kept");
}

TEST(DataFolder, OnlyAbsolutePathsAreUsedAndNeverTheCurrentFolder) {
    struct Case {
        const char* xdg;
        const char* home;
        // No value means that the user has no entry, and an empty string means an entry without a
        // folder. Neither gives a path.
        std::optional<std::string> passwd;
        std::string path;  // "" = none
        std::size_t notes;
    };
    const std::optional<std::string> none;
    // The choice goes from the XDG folder to HOME to the password database, taking the first
    // absolute path. Only the two home folders get "/.local/share" added. A relative XDG value is
    // skipped with a note, while an empty one counts as unset. A relative HOME is skipped without
    // a note.
    const Case cases[] = {
        {"/x/data", "/home/a", "/home/p", "/x/data/game", 0},
        {nullptr, "/home/a", "/home/p", "/home/a/.local/share/game", 0},
        {"", "/home/a", "/home/p", "/home/a/.local/share/game", 0},
        {"rel/data", "/home/a", "/home/p", "/home/a/.local/share/game", 1},
        {".", "/home/a", "/home/p", "/home/a/.local/share/game", 1},
        {nullptr, nullptr, "/home/p", "/home/p/.local/share/game", 0},
        {nullptr, "", "/home/p", "/home/p/.local/share/game", 0},
        {nullptr, "relative", "/home/p", "/home/p/.local/share/game", 0},
        {nullptr, nullptr, none, "", 0},
        {nullptr, nullptr, std::string(""), "", 0},
        {nullptr, nullptr, std::string("not/absolute"), "", 0},
        {"rel", "", none, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        const engine::DataFolder f = engine::chooseDataFolder("game", c.xdg, c.home, c.passwd);
        EXPECT_EQ(f.path, c.path);
        // A problem text is expected exactly when no folder was found.
        EXPECT_EQ(f.problem.empty(), !c.path.empty()) << f.problem;
        EXPECT_EQ(f.notes.size(), c.notes);
    }
}

TEST(DataFolder, WithoutHomeTheUsersHomeComesFromThePasswordDatabase) {
    const char* saved = std::getenv("HOME");
    // The value is copied because the pointer from getenv may no longer be valid once the
    // environment is changed.
    const std::string home = saved ? saved : "";
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const engine::DataFolder f = engine::defaultDataFolder("game");
    // The environment is put back before any check can leave the test early. A variable that was
    // not set before stays unset.
    if (saved) setenv("HOME", home.c_str(), 1);
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    const std::optional<std::string> passwd = engine::passwdHomeFolder();
    ASSERT_TRUE(passwd.has_value()) << "this user has no password database entry";
    EXPECT_EQ(f.path, *passwd + "/.local/share/game");
}

TEST(SettingsFormat, ParseAcceptsOnlyWellFormedStoreDocuments) {
    struct Case {
        const char* text;
        bool ok;
        std::map<std::string, int> values;
    };
    // One bad entry is enough to refuse the whole document here. This is stricter than opening a
    // store, which keeps the good entries of such a file.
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
        // The map starts with an entry of its own. On success it must be gone, since the result
        // replaces the map, and on failure it must be the only thing there, since nothing
        // half-read may leak out.
        std::map<std::string, int> out{{"untouched", 9}};
        EXPECT_EQ(SettingsStore::parse(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.values) << c.text;
        } else {
            EXPECT_EQ(out, (std::map<std::string, int>{{"untouched", 9}})) << c.text;
        }
    }
}

TEST(SettingsFormat, ParseEntriesSalvagesTheGoodEntriesOfADocument) {
    const auto p = SettingsStore::parseEntries(
        "<settings><int key=\"a\" value=\"1\"/><int key=\"b\" value=\"x\"/>"
        "<bool key=\"c\"/><int key=\"d\" value=\"-4\"/></settings>");
    EXPECT_TRUE(p.document);
    EXPECT_EQ(p.values, (std::map<std::string, int>{{"a", 1}, {"d", -4}}));
    // One problem for the value of "b" and one for the <bool> element. The entry after both is
    // still read.
    EXPECT_EQ(p.problems.size(), 2u);
    // Not a store document at all: nothing to salvage.
    for (const char* text : {"", "<other><int key=\"a\" value=\"1\"/></other>", "<settings>"}) {
        const auto q = SettingsStore::parseEntries(text);
        // "<settings>" has the right root but is cut short and holds no whole entry, so it counts
        // as no document, like a foreign root.
        EXPECT_FALSE(q.document) << text;
        EXPECT_TRUE(q.values.empty()) << text;
        EXPECT_EQ(q.problems.size(), 1u) << text;
    }
    // A problem line stays short however long the bad value is.
    const auto r = SettingsStore::parseEntries("<settings><int key=\"k\" value=\"" +
                                               std::string(200000, '9') + "\"/></settings>");
    ASSERT_EQ(r.problems.size(), 1u);
    // The value has 200000 digits, so the line must shorten it and not quote it in full.
    EXPECT_LT(r.problems[0].size(), 300u);
}

TEST(SettingsFormat, SerializeRoundTripsAwkwardKeys) {
    // The keys hold characters that XML has to escape, an empty name and a UTF-8 letter given as
    // bytes, and the values include both ends of the int range.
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
    // Set before the first fork, so that the children inherit it.
    engine::setLogToStderr(false);
    const std::string folder = makeTempDir() + "/data";
    // The fixed seed gives the same delays on each run, though where in a flush the kill lands
    // still depends on scheduling.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    // All rounds share one folder, so after the first file exists the children replace it, which
    // is where an old or a new version can be left behind.
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SettingsStore* store = SettingsStore::instance();
            store->open(folder);
            // The child goes on from the number that the previous round left, so each pair it sets
            // differs from the saved one and there is always something to write.
            const int start = store->getIntegerForKey("a");
            // The loop has no end of its own. The child runs until the parent kills it, so it
            // never gets back into the test code.
            for (int i = start + 1;; ++i) {
                // A kill between the two sets does no harm: the mismatch is in memory, and the
                // flush comes after both.
                store->setIntegerForKey("a", i);
                store->setIntegerForKey("b", i);
                store->flush();
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // The wait does more than collect the child: once it returns, the child is gone and can no
        // longer change the file being checked.
        waitpid(pid, &status, 0);

        const std::string file = folder + "/settings.xml";
        if (!fs::exists(file)) continue;  // killed before the first flush finished
        std::map<std::string, int> values;
        // The parent uses the strict parse and does not open the store, because opening would
        // repair a damaged file and hide the damage.
        ASSERT_TRUE(SettingsStore::parse(readFile(file), values)) << "round " << round;
        EXPECT_EQ(values["a"], values["b"]) << "round " << round;
        EXPECT_FALSE(fs::exists(file + ".corrupt"));
    }
}

}  // namespace
