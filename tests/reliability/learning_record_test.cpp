// The learning record under the store's bad days: a hostile value or file,
// two processes answering at once, a writer killed at any moment, and Start
// over against a second process that still holds the unlock.
#include "app/learning_record.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/level_unlock.h"
#include "engine/director/director.h"
#include "engine/store/settings_store.h"
#include "engine/system/log.h"
#include "tests/reliability/bad_input_support.h"
#include "tests/support/trace_capture.h"

namespace learning_record_reliability {
namespace {

namespace fs = std::filesystem;
using learning::Activity;
using tovimo::test::makeTempDir;
using tovimo::test::readBytes;
using tovimo::test::writeBytes;

engine::SettingsStore* store() {
    return engine::SettingsStore::instance();
}

// The store reopened on `dir`, as a new start of the game reads it.
void reopen(const std::string& dir) {
    store()->reset();
    store()->open(dir);
    learning::resetSession();
}

// One question of `activity` and its first answer, flushed.
void answer(Activity activity, int item, bool right) {
    learning::asked(activity, item, "test");
    learning::answered(activity, right);
}

// Files in `dir` set aside by the store.
int keptAside(const std::string& dir) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) ++n;
    return n;
}

class LearningRecordStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        learning::setDayClock([] { return 500; });
    }
    void TearDown() override {
        learning::setDayClock({});
        learning::resetSession();
        store()->reset();
    }
    std::string dir_;
};

// A value that cannot be a record reads as never asked, is said once, and
// the next answer writes a fresh record over it; the good item beside it
// keeps its state.
TEST_F(LearningRecordStore, AHostileValueReadsAsNeverAskedAndIsWrittenOver) {
    const int good = learning::encode({480, true, 4, 3, 9});
    struct Case {
        const char* name;
        int value;
    };
    const Case cases[] = {
        {"negative", -5},
        {"a strength and no count", 3},
        {"a count and no day", 7 << 9},
        {"the largest int", 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir_ + "/settings.xml",
                   engine::SettingsStore::serialize(
                       {{"learn_colours_3", c.value}, {"learn_colours_4", good}}));
        reopen(dir_);
        tovimo::test::TraceCapture trace(tovimo::test::TraceCapture::Stderr::Quiet);
        for (int twice = 0; twice < 2; ++twice) {
            const learning::Item hostile = learning::item(Activity::Colours, 3);
            EXPECT_EQ(hostile.asked, 0);
            EXPECT_EQ(learning::known(hostile), learning::Known::NotYet);
        }
        int said = 0;
        for (const std::string& line : trace.logs())
            said += line.find("learn_colours_3") != std::string::npos ? 1 : 0;
        EXPECT_EQ(said, 1);
        EXPECT_EQ(learning::encode(learning::item(Activity::Colours, 4)), good);

        answer(Activity::Colours, 3, false);
        reopen(dir_);
        const learning::Item fresh = learning::item(Activity::Colours, 3);
        EXPECT_EQ(fresh.asked, 1);
        EXPECT_EQ(fresh.day, 500);
        EXPECT_FALSE(fresh.firstRight);
    }
}

// A file the store cannot use is set aside and the record starts fresh; a
// damaged one keeps the entries before the damage. Either way the next
// answer is saved in a clean file.
TEST_F(LearningRecordStore, AHostileFileIsSetAsideAndTheRecordGoesOn) {
    const std::string entry = "<int key=\"learn_letters_1\" value=\"" +
                              std::to_string(learning::encode({490, true, 2, 5, 12})) + "\"/>";
    struct Case {
        const char* name;
        std::string contents;
        int lettersOneAsked;  // what survives of the entry
    };
    const Case cases[] = {
        {"not a store file", std::string("\x00\xff junk <int", 11), 0},
        {"cut short after an entry", "<settings>" + entry + "<int key=\"learn_le", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = makeTempDir();
        writeBytes(dir + "/settings.xml", c.contents);
        engine::setLogToStderr(false);
        reopen(dir);
        engine::setLogToStderr(true);
        EXPECT_EQ(keptAside(dir), 1);
        EXPECT_EQ(learning::item(Activity::Letters, 1).asked, c.lettersOneAsked);
        answer(Activity::Letters, 2, true);
        std::map<std::string, int> onDisk;
        EXPECT_TRUE(engine::SettingsStore::parse(readBytes(dir + "/settings.xml"), onDisk));
        learning::Item saved;
        EXPECT_TRUE(learning::decode(onDisk["learn_letters_2"], saved));
        EXPECT_EQ(saved.asked, 1);
    }
}

// Writes `value` to `fd`; false when the pipe is gone.
bool tell(int fd, std::int64_t value) {
    return write(fd, &value, sizeof value) == sizeof value;
}
bool hear(int fd, std::int64_t& value) {
    return read(fd, &value, sizeof value) == sizeof value;
}

// Two games answer at the same time, each flushing every answer: one on
// colours 0-4, the other on colours 5-9, both on letter 0. No answer to a
// colour is lost; letter 0 holds at least one game's every answer.
TEST_F(LearningRecordStore, TwoProcessesAnsweringAtOnceLoseNoItem) {
    constexpr int kRounds = 60;
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < 2; ++g) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            engine::setLogToStderr(false);
            reopen(dir_);
            std::int64_t start = 0;
            if (!hear(go[0], start)) _exit(2);
            for (int r = 0; r < kRounds; ++r) {
                answer(Activity::Colours, g * 5 + r % 5, r % 2 == 0);
                answer(Activity::Letters, 0, true);
            }
            _exit(0);
        }
        games.push_back(pid);
    }
    close(go[0]);
    for (int g = 0; g < 2; ++g) ASSERT_TRUE(tell(go[1], 1));
    close(go[1]);
    for (const pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    reopen(dir_);
    for (int item = 0; item < 10; ++item) {
        const learning::Item got = learning::item(Activity::Colours, item);
        EXPECT_EQ(got.asked, kRounds / 5) << "colour " << item;
    }
    const int letter = learning::item(Activity::Letters, 0).asked;
    EXPECT_GE(letter, kRounds);
    EXPECT_LE(letter, 2 * kRounds);
}

// A game answering question after question is killed at moments spread
// over its writes: the file always parses, nothing is set aside, and the
// record holds every answer reported saved (and at most the one after it).
TEST_F(LearningRecordStore, AKilledWriterLeavesAWholeRecord) {
    constexpr int kKills = 24;
    for (int run = 0; run < kKills; ++run) {
        SCOPED_TRACE("kill " + std::to_string(run));
        reopen(dir_);
        std::int64_t before = 0;
        for (int item = 0; item < 10; ++item)
            before += learning::item(Activity::Counts, item).asked;
        store()->reset();

        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(report[0]);
            engine::setLogToStderr(false);
            reopen(dir_);
            for (std::int64_t n = 1;; ++n) {
                answer(Activity::Counts, static_cast<int>(n % 10), n % 3 != 0);
                if (!tell(report[1], n)) _exit(3);
            }
        }
        close(report[1]);
        std::int64_t saved = 0;
        for (int k = 0; k < run % 4; ++k) ASSERT_TRUE(hear(report[0], saved));
        usleep(static_cast<useconds_t>((run * 397) % 3000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::int64_t last = saved;
        while (hear(report[0], last)) saved = last;
        close(report[0]);

        // Killed before its first save, a game leaves no file at all.
        std::map<std::string, int> onDisk;
        if (fs::exists(dir_ + "/settings.xml"))
            EXPECT_TRUE(engine::SettingsStore::parse(readBytes(dir_ + "/settings.xml"), onDisk));
        else
            EXPECT_EQ(saved, 0);
        EXPECT_EQ(keptAside(dir_), 0);
        reopen(dir_);
        std::int64_t after = 0;
        for (int item = 0; item < 10; ++item) {
            learning::Item got;
            EXPECT_TRUE(learning::decode(onDisk["learn_counts_" + std::to_string(item)], got));
            after += learning::item(Activity::Counts, item).asked;
        }
        EXPECT_GE(after - before, saved);
        EXPECT_LE(after - before, saved + 1);
    }
}

// The record's bound: every item asked the most and every day played all
// day still makes a small store file, far inside the store's limit.
TEST_F(LearningRecordStore, AFullRecordStaysUnderFiveKiB) {
    reopen(dir_);
    // Days late in the day field's range, so that every value has its most
    // digits.
    learning::setDayClock([] { return 16000; });
    for (const Activity activity : learning::kActivities) {
        for (int item = 0; item < learning::itemCount(activity); ++item)
            answer(activity, item, true);
    }
    for (int k = 0; k < 130; ++k) answer(Activity::Letters, 25, true);
    for (int day = 1; day <= learning::kDaysKept; ++day) {
        learning::setDayClock([day] { return 16000 + day; });
        engine::Director::instance().stepFrame(50.0);
        answer(Activity::Counts, 0, true);
    }
    const std::string text = readBytes(dir_ + "/settings.xml");
    std::map<std::string, int> onDisk;
    ASSERT_TRUE(engine::SettingsStore::parse(text, onDisk));
    EXPECT_EQ(onDisk.size(), 82u + learning::kDaysKept);
    EXPECT_LT(text.size(), 5u * 1024);
    EXPECT_EQ(learning::item(Activity::Letters, 25).asked, 127) << "the count stops";
}

// The unlock counts up: even and 2 or more is open.
TEST(LevelUnlock, OpensAndLocksByCountingUp) {
    struct Case {
        int value;
        bool open;
        int opened;
        int locked;
    };
    const Case cases[] = {
        {0, false, 2, 0}, {1, false, 2, 1},  {2, true, 2, 3},    {3, false, 4, 3},
        {4, true, 4, 5},  {9, false, 10, 9}, {-4, false, 2, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(level_unlock::isOpen(c.value), c.open);
        EXPECT_EQ(level_unlock::opened(c.value), c.opened);
        EXPECT_EQ(level_unlock::locked(c.value), c.locked);
    }
}

// Start over in one game while a second, started before it, runs on and
// saves: the record stays cleared and level 2 locked, the second game's own
// later answer is kept.
TEST_F(LearningRecordStore, StartOverHoldsAgainstASecondGame) {
    reopen(dir_);
    level_unlock::openLevels(*store());
    answer(Activity::Words, 5, true);
    answer(Activity::Words, 6, true);
    ASSERT_TRUE(store()->flush());

    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        engine::setLogToStderr(false);
        reopen(dir_);
        std::int64_t x = 0;
        if (!tell(ready[1], 1) || !hear(go[0], x)) _exit(2);
        answer(Activity::Numbers, 2, true);
        _exit(level_unlock::levelsOpen(*store()) ? 4 : 0);
    }
    std::int64_t x = 0;
    ASSERT_TRUE(hear(ready[0], x));
    learning::clearLearningRecord();
    ASSERT_TRUE(tell(go[1], 1));
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second game reads level 2 open after its save: " << status;

    reopen(dir_);
    EXPECT_FALSE(level_unlock::levelsOpen(*store()));
    EXPECT_EQ(learning::item(Activity::Words, 5).asked, 0);
    EXPECT_EQ(learning::item(Activity::Words, 6).asked, 0);
    EXPECT_EQ(learning::item(Activity::Numbers, 2).asked, 1);
    // And a parent who unlocks again later opens it for good.
    level_unlock::openLevels(*store());
    ASSERT_TRUE(store()->flush());
    reopen(dir_);
    EXPECT_TRUE(level_unlock::levelsOpen(*store()));
}

// The level screen reads the counted unlock: locked again after Start over
// (3), open after a second unlock (4).
TEST(LevelUnlock, TheLevelScreenShowsTheCountedUnlock) {
    struct Case {
        int value;
        int opacity;  // of level 2's button: 255 open, 180 locked
    };
    for (const Case& c : {Case{3, 180}, Case{4, 255}}) {
        SCOPED_TRACE(c.value);
        tovimo::test::RunOptions options;
        options.dataDir = makeTempDir();
        writeBytes(options.dataDir + "/settings.xml",
                   engine::SettingsStore::serialize({{"chack_lock_level", c.value}}));
        const tovimo::test::RunResult run = tovimo::test::runHeadless(
            "wait 11.5\n"
            "tap 400 250\n"  // play
            "wait 2\n"
            "dump\n",
            options);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_EQ(tovimo::test::findNode(run.lastDump(), "image", "Choose_Level2.png")
                      .value("opacity", -1),
                  c.opacity);
    }
}

}  // namespace
}  // namespace learning_record_reliability
