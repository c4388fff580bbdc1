// tests/activities/adaptive_practice_test.cpp - adaptive practice in this
// process on the game clock: a simulated child plays the colour quiz, and
// every quiz's picker is played through the record by children who know
// some items and not others.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "activities/colour_quiz.h"
#include "activities/question_order.h"
#include "app/family_options.h"
#include "app/globals.h"
#include "app/learning_record.h"
#include "engine/audio/audio_engine.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "tests/engine/engine_fixture.h"

namespace adaptive_practice {
namespace {

constexpr int kDay = 400;

class OptionsHost final : public engine::Host {
public:
    explicit OptionsHost(bool adaptive) { defaults_.adaptive = adaptive; }
    engine::HostAnswer call(const engine::HostRequest& /*request*/) override { return {}; }
    engine::FamilyOptions familyDefaults() const override { return defaults_; }

private:
    engine::FamilyOptions defaults_;
};

class AdaptivePractice : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::setAssetFolder(TOVIMO_ASSETS_DIR);
        store()->reset();
        store()->open(tovimo::test::makeTempDir());
        engine::setHost(&host_);
        engine::AudioEngine::instance().reset();
        learning::resetSession();
        learning::setDayClock([] { return kDay; });
    }
    void TearDown() override {
        director().reset();
        engine::setHost(nullptr);
        learning::setDayClock({});
        learning::resetSession();
        store()->reset();
        EngineTest::TearDown();
    }
    static engine::SettingsStore* store() { return engine::SettingsStore::instance(); }

    OptionsHost host_{true};
};

// --- the colour quiz with a child who always misses three colours ----------------

// Every sprite under `node` whose image is `image`.
const engine::Sprite* spriteShowing(const engine::Node* node, const std::string& image) {
    const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
    if (sprite && sprite->image() == image) return sprite;
    for (const engine::NodePtr& child : node->children()) {
        if (const engine::Sprite* found = spriteShowing(child.get(), image)) return found;
    }
    return nullptr;
}

// The picture index the quiz shows now, or -1.
int shownPicture(const engine::Node* scene) {
    for (int p = 0; p < Phase_8::kQuestionCount; ++p) {
        if (spriteShowing(scene, "img_color_Used_" + std::to_string(p + 1) + ".png")) return p;
    }
    return -1;
}

class ColourChild : public AdaptivePractice {
protected:
    // Taps colour button b (1 to 10) where it stands.
    void tapButton(const engine::Node* scene, int b) {
        const engine::Sprite* button =
            spriteShowing(scene, "color_Btn_" + std::to_string(b) + ".png");
        ASSERT_NE(button, nullptr) << b;
        const engine::Rect box = button->worldBoundingBox();
        const engine::Vec2 at = director().view().designToView({box.midX(), box.midY()});
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Began, at);
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Ended, at);
    }
    // Plays `questions` questions: a colour in `missed` is first answered
    // with button 2 (which answers no picture), then right. Returns the
    // picture of each question, in order.
    std::vector<int> play(const std::set<int>& missed, int questions) {
        engine::Scene* scene = Phase_8::createScene();
        director().runWithScene(scene);
        frames(2 * 60);  // the fade in and the first question
        std::vector<int> shown;
        for (int q = 0; q < questions; ++q) {
            const int p = shownPicture(scene);
            if (p < 0) {
                ADD_FAILURE() << "no question picture at question " << q;
                break;
            }
            shown.push_back(p);
            const int right = Set_Tag[p];
            if (missed.count(right)) {
                tapButton(scene, 2);
                frames(40);  // past the wrong answer's lock
            }
            tapButton(scene, right);
            frames(3 * 60);  // the lock, the turn and the next question
        }
        return shown;
    }
};

// Colours 3, 1 and 9 are on pictures 0, 5, 1 and 4; the other six pictures
// show colours the child knows.
TEST_F(ColourChild, ThreeMissedColoursComeBackTwiceAsOftenAndNeverTwiceInARow) {
    enginetest::TraceCapture trace;
    const std::set<int> missedColours = {3, 1, 9};
    const std::vector<int> shown = play(missedColours, 50);
    ASSERT_EQ(shown.size(), 50u);

    std::map<int, int> asked;
    for (int p : shown) ++asked[p];
    int fewestMissed = 1000;
    int mostKnown = 0;
    for (int p = 0; p < Phase_8::kQuestionCount; ++p) {
        if (missedColours.count(Set_Tag[p]))
            fewestMissed = std::min(fewestMissed, asked[p]);
        else
            mostKnown = std::max(mostKnown, asked[p]);
    }
    EXPECT_GE(fewestMissed, 2 * mostKnown) << "a missed picture against the most asked known one";
    for (std::size_t q = 1; q < shown.size(); ++q)
        EXPECT_NE(shown[q], shown[q - 1]) << "question " << q;

    // Each question shown is the one the trace says was picked, and its
    // first answer is what the child gave.
    std::vector<int> picked;
    std::vector<bool> firstRight;
    for (const auto& e : trace.events("learn")) {
        if (e.value("op", "") == "picked") picked.push_back(e.value("item", -1));
        if (e.value("op", "") == "answered") firstRight.push_back(e.value("right", false));
    }
    ASSERT_GE(picked.size(), shown.size());
    EXPECT_EQ(std::vector<int>(picked.begin(), picked.begin() + 50), shown);
    ASSERT_EQ(firstRight.size(), shown.size());
    for (std::size_t q = 0; q < shown.size(); ++q)
        EXPECT_EQ(firstRight[q], !missedColours.count(Set_Tag[shown[q]])) << q;

    // The record: the missed pictures at strength 0, the known ones above.
    for (int p = 0; p < Phase_8::kQuestionCount; ++p) {
        const learning::Item item = learning::item(learning::Activity::Colours, p);
        EXPECT_EQ(item.asked, asked[p]) << p;
        EXPECT_EQ(item.day, kDay);
        const bool missed = missedColours.count(Set_Tag[p]) != 0;
        EXPECT_EQ(learning::known(item) == learning::Known::Missed, missed) << p;
    }
    // 50 questions of about three seconds each: two to three minutes today.
    const auto minutes = learning::minutesByDay();
    EXPECT_GE(minutes.back(), 2);
    EXPECT_LE(minutes.back(), 3);
}

// With the option off (the phone's and the scripted hosts) the quiz neither
// reads nor writes the record and traces nothing of it.
TEST_F(ColourChild, OffTheQuizKeepsNoRecord) {
    host_ = OptionsHost(false);
    enginetest::TraceCapture trace;
    play({3}, 5);
    EXPECT_TRUE(trace.events("learn").empty());
    for (int p = 0; p < Phase_8::kQuestionCount; ++p)
        EXPECT_EQ(store()->getIntegerForKey("learn_colours_" + std::to_string(p), -1), -1) << p;
}

// --- every quiz's picker, through the record ------------------------------------

// Asks `questions` questions of `activity` the way a quiz does (its order
// array, the cursor moving on) and answers each first time right unless
// `misses` says otherwise. Returns the items asked.
std::vector<int> drill(learning::Activity activity, int questions,
                       const std::function<bool(int)>& misses) {
    const int count = learning::itemCount(activity);
    int order[question_order::kOrderCapacity] = {};
    for (int i = 0; i < count; ++i) order[i] = i;
    std::vector<int> asked;
    for (int q = 0; q < questions; ++q) {
        const int cursor = q % count;
        question_order::adaptNext(activity, order, count, cursor);
        asked.push_back(order[cursor]);
        std::set<int> distinct(order, order + count);
        EXPECT_EQ(static_cast<int>(distinct.size()), count) << "the order stays a permutation";
        question_order::noteAnswer(activity, !misses(order[cursor]));
    }
    return asked;
}

// A child who knows everything meets every item within 30 questions (each
// quiz has at most 26), and no item comes twice in a row.
TEST_F(AdaptivePractice, AChildWhoKnowsEverythingMeetsEveryItemWithinThirtyQuestions) {
    for (learning::Activity activity : learning::kActivities) {
        SCOPED_TRACE(learning::name(activity));
        const std::vector<int> asked = drill(activity, 30, [](int) { return false; });
        const std::set<int> met(asked.begin(), asked.end());
        EXPECT_EQ(static_cast<int>(met.size()), learning::itemCount(activity));
        for (std::size_t q = 1; q < asked.size(); ++q) EXPECT_NE(asked[q], asked[q - 1]) << q;
    }
}

// Spacing: a known item comes back later and later; a missed one at once
// after one other question (the child here misses only item 0).
TEST_F(AdaptivePractice, KnownItemsComeBackLessOftenAndAMissedOneSoon) {
    const std::vector<int> asked =
        drill(learning::Activity::Numbers, 120, [](int item) { return item == 0; });
    std::map<int, std::vector<int>> at;
    for (int q = 0; q < static_cast<int>(asked.size()); ++q) at[asked[q]].push_back(q);
    // Item 0 comes back sooner and sooner, until it is every second question
    // (never twice in a row).
    const std::vector<int>& missed = at[0];
    ASSERT_GE(missed.size(), 20u);
    for (std::size_t k = 2; k < missed.size(); ++k)
        EXPECT_LE(missed[k] - missed[k - 1], missed[k - 1] - missed[k - 2]) << "visit " << k;
    for (std::size_t k = missed.size() - 10; k < missed.size(); ++k)
        EXPECT_EQ(missed[k] - missed[k - 1], 2) << "visit " << k;
    // Each known item's gaps never shrink.
    for (int item = 1; item < 10; ++item) {
        const std::vector<int>& q = at[item];
        ASSERT_GE(q.size(), 3u) << item;
        for (std::size_t k = 2; k < q.size(); ++k)
            EXPECT_GE(q[k] - q[k - 1], q[k - 1] - q[k - 2]) << "item " << item << " visit " << k;
    }
}

// A new process meets the stored record: what was missed comes first, then
// the weaker of the known items; what was never asked comes before both.
TEST_F(AdaptivePractice, ANewProcessStartsFromTheStoredRecord) {
    drill(learning::Activity::Counts, 40, [](int item) { return item == 4 || item == 7; });
    learning::resetSession();
    const std::vector<int> asked = drill(learning::Activity::Counts, 2, [](int) { return false; });
    EXPECT_EQ(std::set<int>(asked.begin(), asked.end()), (std::set<int>{4, 7}));

    learning::clearLearningRecord();
    store()->setIntegerForKey("learn_counts_2",
                              learning::encode({kDay, true, 3, learning::kMaxStrength, 20}));
    const std::vector<int> fresh = drill(learning::Activity::Counts, 9, [](int) { return false; });
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 2), 0) << "the nine never asked come first";
}

// A quiz that moves on twice before an answer (two right taps in the picture
// quiz's pause) has shown two items in a row: the next is neither, even when
// the first of them is the one most due (a missed one).
TEST_F(AdaptivePractice, AQuestionLeftOpenIsNotFollowedByTheOneBeforeIt) {
    for (const int count : {3, 10}) {
        SCOPED_TRACE(count);
        learning::clearLearningRecord();
        int order[question_order::kOrderCapacity] = {};
        for (int i = 0; i < count; ++i) order[i] = i;
        const auto next = [&] {
            question_order::adaptNext(learning::Activity::Counts, order, count, 0);
            return order[0];
        };
        // Twenty questions: the child misses count 1 (item 0), knows the rest.
        for (int round = 0; round < 20; ++round) {
            const int item = next();
            question_order::noteAnswer(learning::Activity::Counts, item != 0);
        }
        // On until item 0 is asked again; it is left unanswered.
        int first = next();
        for (int round = 0; round < 10 && first != 0; ++round) {
            question_order::noteAnswer(learning::Activity::Counts, true);
            first = next();
        }
        ASSERT_EQ(first, 0);
        const int second = next();  // item 0 still unanswered
        const int third = next();
        EXPECT_NE(third, second);
        EXPECT_NE(third, first);
    }
}

// The picker's reasons, as the trace shows them.
TEST(AdaptivePicker, SaysWhyItPicked) {
    using question_order::Candidate;
    struct Case {
        const char* name;
        std::vector<Candidate> items;
        int last;
        int item;
        const char* reason;
    };
    const Case cases[] = {
        {"never asked first", {{3, 4, true}, {0, -1, false}}, -1, 1, "new"},
        {"asked before this process", {{3, 4, true}, {2, -1, true}}, -1, 1, "review"},
        {"the last one is not asked again", {{0, 9, true}, {7, 1, true}}, 0, 1, "early"},
        {"missed and overdue", {{0, 2, true}, {2, 3, true}}, -1, 0, "missed"},
        {"due for its strength", {{1, 1, true}, {2, 5, true}}, 0, 1, "due"},
        {"one item", {{2, 1, true}}, 0, 0, "due"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const question_order::Choice choice = question_order::pickNext(c.items, c.last);
        EXPECT_EQ(choice.item, c.item);
        EXPECT_STREQ(choice.reason, c.reason);
    }
    EXPECT_EQ(question_order::pickNext({}, -1).item, -1);
}

}  // namespace
}  // namespace adaptive_practice
