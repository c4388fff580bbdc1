// The parents' corner's own pages, driven by taps on a family host with a
// store on disk: each switch (adaptive practice among them) writes its own
// key alone, Progress shows the stored record and comes back, and Start
// over clears the record and the unlock only once it is confirmed, down to
// the level screen of a headless run.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "app/family_options.h"
#include "app/learning_record.h"
#include "app/level_unlock.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "host/family/family_host.h"
#include "screens/progress_picture.h"
#include "tests/family/cards_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/trace_capture.h"

namespace corner_test {

using learning::Activity;
using tovimo::test::json;
using CardKind = tovimo::family::CardKind;
using Control = tovimo::family::Control;

constexpr int kDay = 120;

// Every option the corner switches, in the order of its switches.
std::vector<FamilyOptionRow> cornerRows() {
    std::vector<FamilyOptionRow> rows(std::begin(kFamilyOptionRows), std::end(kFamilyOptionRows));
    rows.push_back(kAdaptiveOptionRow);
    return rows;
}

Control switchOf(std::size_t row) {
    return static_cast<Control>(static_cast<int>(Control::Switch0) + static_cast<int>(row));
}

engine::SettingsStore* store() {
    return engine::SettingsStore::instance();
}

std::string itemKey(Activity activity, int item) {
    return std::string("learn_") + learning::name(activity) + "_" + std::to_string(item);
}

// A colour the child knows (3) and one they keep missing (0), and level 2 open.
void plantRecord() {
    learning::Item known;
    known.day = kDay;
    known.firstRight = true;
    known.strength = 5;
    known.asked = 6;
    learning::Item missed;
    missed.day = kDay;
    missed.strength = 0;
    missed.asked = 3;
    store()->setIntegerForKey(itemKey(Activity::Colours, 3), learning::encode(known));
    store()->setIntegerForKey(itemKey(Activity::Colours, 0), learning::encode(missed));
    level_unlock::openLevels(*store());
    ASSERT_TRUE(store()->flush());
}

const engine::Node* findTagged(const engine::Node* node, int tag) {
    if (node->tag() == tag) return node;
    for (const engine::NodePtr& child : node->children())
        if (const engine::Node* found = findTagged(child.get(), tag)) return found;
    return nullptr;
}

// How far the drawn tile of a colour is filled, or -1 with no such tile.
float colourTileFill(int item) {
    const engine::Node* tile =
        findTagged(engine::Director::instance().overlay(),
                   progress_picture::kTileTag + static_cast<int>(Activity::Colours) * 100 + item);
    if (!tile) return -1.0f;
    float fill = 0.0f;
    for (const engine::NodePtr& child : tile->children())
        if (std::string(child->typeName()) == "Box")
            fill = child->contentSize().height / tile->contentSize().height;
    return fill;
}

class Corner : public tovimo::test::Cards {
protected:
    void SetUp() override {
        Cards::SetUp();
        engine::setHost(&host_);
        dir_ = tovimo::test::makeTempDir();
        store()->reset();
        store()->open(dir_);
        learning::resetSession();
        learning::setDayClock([] { return kDay; });
    }
    void TearDown() override {
        learning::setDayClock({});
        learning::resetSession();
        store()->reset();
        engine::setHost(nullptr);
        Cards::TearDown();
    }
    void openCorner() {
        host_.openParentsCorner();
        answerRight();
        ASSERT_EQ(cards_->card(), CardKind::Corner);
    }
    // The store as the next start of the game reads it.
    void reopen() {
        store()->reset();
        store()->open(dir_);
    }
    // Taps `c`, or presses the back key for none.
    void press(Control c) {
        if (c == Control::None) {
            back();
        } else {
            tap(c);
        }
    }
    bool says(const std::string& words) const {
        for (const auto& t : cards_->texts())
            if (t.text == words) return true;
        return false;
    }
    static std::vector<json> cardEvents(tovimo::test::TraceCapture& capture) {
        std::vector<json> got;
        for (json ev : capture.events("card")) {
            ev.erase("t");
            got.push_back(ev);
        }
        return got;
    }

    tovimo::family::FamilyHost host_{false};
    std::string dir_;
};

// Each switch, adaptive practice too, flips its option, is saved, and
// writes its key alone: the others keep following the host's defaults.
TEST_F(Corner, EachSwitchFlipsItsOptionAndWritesOnlyItsKey) {
    const std::vector<FamilyOptionRow> rows = cornerRows();
    const engine::FamilyOptions defaults = host_.familyDefaults();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        dir_ = tovimo::test::makeTempDir();
        reopen();
        tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);
        openCorner();
        tap(switchOf(i));
        const bool on = !(defaults.*rows[i].field);
        EXPECT_EQ(familyOptions().*rows[i].field, on);
        tap(Control::Done);
        reopen();
        for (std::size_t j = 0; j < rows.size(); ++j) {
            EXPECT_EQ(store()->getIntegerForKey(rows[j].key, -1), j == i ? (on ? 1 : 0) : -1)
                << rows[j].key;
        }
        const std::vector<json> switched = capture.events("card");
        ASSERT_GE(switched.size(), 1u);
        EXPECT_TRUE(std::any_of(switched.begin(), switched.end(), [&](const json& ev) {
            return ev.value("op", "") == "switch" && ev.value("option", "") == rows[i].name &&
                   ev.value("on", !on) == on;
        }));
    }
}

// Progress shows the stored record (a known colour's tile full, a missed
// one's a third) with its key, over the covered game; Done and Back both
// bring the corner back, and the trace says each step.
TEST_F(Corner, ProgressShowsTheStoredRecordAndReturnsToTheCorner) {
    plantRecord();
    // The button tapped, or none for the back key.
    struct Case {
        const char* how;
        Control leave;
    };
    const Case cases[] = {{"done", Control::Done}, {"back", Control::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        covered_.clear();
        tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);
        openCorner();
        tap(Control::Progress);
        ASSERT_EQ(cards_->card(), CardKind::Progress);
        EXPECT_NEAR(colourTileFill(3), progress_picture::fillOf(learning::Known::Known), 1e-4);
        EXPECT_NEAR(colourTileFill(0), progress_picture::fillOf(learning::Known::Missed), 1e-4);
        EXPECT_NEAR(colourTileFill(5), 0.0f, 1e-4) << "a colour never asked";
        for (const char* key : {"Known", "Learning", "Missed", "Not yet"})
            EXPECT_TRUE(says(key)) << key;
        press(c.leave);
        ASSERT_EQ(cards_->card(), CardKind::Corner);
        EXPECT_LT(colourTileFill(3), 0.0f) << "the picture went with its card";
        tap(Control::Done);
        EXPECT_EQ(cards_->card(), CardKind::None);
        EXPECT_EQ(covered_, (std::vector<bool>{true, false})) << "covered from gate to Done";
        const std::vector<json> got = cardEvents(capture);
        const std::vector<json> tail(got.end() - 5, got.end());
        const std::vector<json> expected = {
            {{"ev", "card"}, {"op", "close"}, {"card", "parents_corner"}, {"how", "progress"}},
            {{"ev", "card"}, {"op", "show"}, {"card", "progress"}},
            {{"ev", "card"}, {"op", "close"}, {"card", "progress"}, {"how", c.how}},
            {{"ev", "card"}, {"op", "show"}, {"card", "parents_corner"}},
            {{"ev", "card"}, {"op", "close"}, {"card", "parents_corner"}, {"how", "done"}},
        };
        EXPECT_EQ(tail, expected);
    }
}

// Start over asks first, with its picture and words; only Yes clears the
// record and locks level 2 again (saved, and said in the trace), while No
// and Back keep both. The family options are not part of it.
TEST_F(Corner, StartOverClearsTheRecordAndTheUnlockOnlyWhenConfirmed) {
    struct Case {
        const char* how;
        Control answer;  // none: the back key
        bool clears;
    };
    const Case cases[] = {{"confirm", Control::ConfirmStartOver, true},
                          {"cancel", Control::KeepRecord, false},
                          {"cancel", Control::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        dir_ = tovimo::test::makeTempDir();
        reopen();
        plantRecord();
        get_rateus_item = 2;  // a level screen of this game has seen it open
        tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);
        openCorner();
        tap(switchOf(0));
        tap(Control::StartOver);
        ASSERT_EQ(cards_->card(), CardKind::StartOver);
        EXPECT_TRUE(says("Start over?"));
        EXPECT_TRUE(says("and locks level 2 again."));
        EXPECT_EQ(learning::item(Activity::Colours, 3).asked, 6) << "asking clears nothing";
        press(c.answer);
        ASSERT_EQ(cards_->card(), CardKind::Corner);
        tap(Control::Done);
        reopen();
        EXPECT_EQ(learning::item(Activity::Colours, 3).asked, c.clears ? 0 : 6);
        EXPECT_EQ(learning::item(Activity::Colours, 0).asked, c.clears ? 0 : 3);
        EXPECT_EQ(level_unlock::levelsOpen(*store()), !c.clears);
        EXPECT_EQ(get_rateus_item, c.clears ? 1 : 2);
        EXPECT_EQ(store()->getIntegerForKey(kFamilyOptionRows[0].key, -1), 0)
            << "the switched option stays switched";
        EXPECT_EQ(capture.events("learn").size(), c.clears ? 1u : 0u);
        const std::vector<json> got = cardEvents(capture);
        EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const json& ev) {
            return ev.value("card", "") == "start_over" && ev.value("op", "") == "close" &&
                   ev.value("how", "") == c.how;
        }));
    }
    get_rateus_item = 1;
}

// The whole way in a headless run of the game on the desktop's host: the
// level screen shows level 2 open, the corner (from an activity's panel)
// starts over, and the next level screen shows level 2 locked again.
TEST_F(Corner, AfterStartOverTheLevelScreenShowsLevelTwoLocked) {
    // Where the run's cards put their buttons: the same cards, and the same
    // first gate as the run's.
    cards_->seedGate(tovimo::family::kScriptedGateSeed);
    cards_->request("parents_corner");
    const std::string answer = std::to_string(cards_->gateTask().answer());
    const auto tapLine = [this](Control c) {
        const auto box = cards_->boxOf(c);
        EXPECT_TRUE(box);
        if (!box) return std::string();
        return "tap " + std::to_string(box->midX()) + " " + std::to_string(box->midY()) +
               "\nwait 0.3\n";
    };
    std::string script =
        "wait 11.2\ntap 400 250\nwait 2\ndump\n"                                // the level screen
        "tap 505 387\nwait 2.6\ntap 80 700\nwait 1.6\ntap 80 200\nwait 1.0\n";  // corner
    for (char d : answer)
        script += tapLine(static_cast<Control>(static_cast<int>(Control::Digit0) + (d - '0')));
    script += tapLine(Control::Ok);
    answerRight();
    script += tapLine(Control::StartOver);
    tap(Control::StartOver);
    script += tapLine(Control::ConfirmStartOver);
    tap(Control::ConfirmStartOver);
    script += tapLine(Control::Done) + "wait 0.5\nkey back\nwait 2\ndump\n";

    tovimo::test::RunOptions options;
    options.host = "desktop";
    options.dataDir = tovimo::test::makeTempDir();
    std::ofstream(options.dataDir + "/settings.xml")
        << engine::SettingsStore::serialize({{"chack_lock_level", 2}});
    const tovimo::test::RunResult run = tovimo::test::runHeadless(script, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(run.all("learn").size(), 1u);
    EXPECT_EQ(run.all("learn")[0].value("op", ""), "cleared");
    const auto level2 = [](const json& dump) {
        return tovimo::test::findNode(dump, "image", "Choose_Level2.png").value("opacity", -1);
    };
    EXPECT_EQ(level2(run.dump(0)), 255) << "open before Start over";
    EXPECT_EQ(level2(run.lastDump()), 180);
}

}  // namespace corner_test
