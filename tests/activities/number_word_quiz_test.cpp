// tests/activities/number_word_quiz_test.cpp - the number quiz (level 5) end to
// end: the first question, right and wrong taps with their sound timings,
// the word's turn over, and how the shared cursor phas_2_Value advances,
// wraps and carries over between visits and activities.
#include <gtest/gtest.h>

#include <functional>

#include "tests/activities/activity_session.h"

namespace activities_b::number_quiz {
namespace {

using tovimo::test::findNode;
using tovimo::test::findNodes;

constexpr int kLevel = 5;
constexpr int kCount = 10;
const char* const kWords[kCount] = {"One", "Two",   "Three", "Four", "Five",
                                    "Six", "Seven", "Eight", "Nine", "Ten"};
// Where the keys of 1 to 10 stand.
const Point kKeyPositions[kCount] = {{220, 286}, {368, 286}, {520, 285}, {678, 288}, {826, 286},
                                     {192, 203}, {348, 206}, {509, 203}, {671, 205}, {830, 210}};

std::string restKey(int n) {
    return "big_main_number_" + std::to_string(n) + ".png";
}
std::string pressedKey(int n) {
    return "big_main_number__down_" + std::to_string(n) + ".png";
}
std::string voice(int n) {
    return "Number_name_" + std::to_string(n) + ".mp3";
}

// The quiz's word label (the only 150-point label of the scene).
json wordLabel(const json& dump) {
    return labelOfSize(dump, 150.0);
}
std::string wordOn(const json& dump) {
    return wordLabel(dump).value("text", std::string());
}

// A session standing in the number quiz. `order` is the order the visit
// drew (from the log), `keys` a dump to find the keys in.
struct Quiz {
    Session session;
    std::vector<int> order;
    json keys;

    // Opens the quiz; `before` may first walk elsewhere and come back.
    explicit Quiz(const std::function<void(Session&)>& before = {}, RunOptions options = {})
        : session(std::move(options)) {
        if (before) {
            before(session);
            openActivity(session, kLevel, true);
        } else {
            openActivity(session, kLevel);
        }
        learn();
    }
    // Reads this visit's order and the keys from a run of the script so far.
    void learn() {
        const int d = session.dump();
        const RunResult run = session.run();
        const std::vector<std::vector<int>> orders = loggedOrders(run, "Phase_5", kCount);
        ASSERT_FALSE(orders.empty());
        order = orders.back();
        keys = run.dump(static_cast<std::size_t>(d));
    }
    Point key(int n) const { return middle(findNode(keys, "image", restKey(n))); }
    // The key of the question at position `position` of the order.
    Point rightKey(int position) const { return key(order[position % kCount] + 1); }
    // A key that is wrong for that question.
    Point wrongKey(int position) const { return key((order[position % kCount] + 1) % kCount + 1); }
};

TEST(NumberQuiz, OpensOnTheFirstEntryOfAFreshOrderSilently) {
    Quiz quiz;
    const RunResult run = quiz.session.run();
    const std::vector<double> starts = sceneStarts(run, "Phase_5");
    ASSERT_EQ(starts.size(), 1u);

    // Nothing drew from the phone's rand before: the order is its first shuffle.
    PhoneRand rng;
    EXPECT_EQ(quiz.order, drawOrder(rng, kCount));
    const json dump = run.lastDump();
    const json label = wordLabel(dump);
    EXPECT_EQ(label.value("text", std::string()), kWords[quiz.order[0]]) << "phas_2_Value is 0";
    EXPECT_EQ(label["pos"], json::array({525, 591}));
    EXPECT_EQ(label["color"], json::array({0, 0, 0}));
    EXPECT_GE(label.value("actions", 0), 1) << "the word pulses";
    for (int n = 1; n <= kCount; ++n) {
        SCOPED_TRACE(n);
        const json key = findNode(dump, "image", restKey(n));
        EXPECT_DOUBLE_EQ(key["pos"][0].get<double>(), kKeyPositions[n - 1].first);
        EXPECT_DOUBLE_EQ(key["pos"][1].get<double>(), kKeyPositions[n - 1].second);
        EXPECT_NEAR(scaleX(key), 0.95, 1e-6);
    }
    EXPECT_TRUE(soundsFrom(run, starts[0]).empty()) << "the first question is only shown";
}

// Burst and "Correct.mp3" at once; 0.71 s later the next number is spoken and
// the word turns over (0.3 s to its mirror image, new text, 0.3 s back).
TEST(NumberQuiz, RightTapSpeaksTheNextNumberAndTurnsTheWord) {
    Quiz quiz;
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.rightKey(0));
    std::vector<std::pair<double, int>> dumps;  // time after the tap, dump index
    for (double at : {0.1, 0.3, 0.65, 0.9, 1.1, 1.5}) {
        quiz.session.frames(framesFor(tap + at - quiz.session.now()));
        dumps.push_back({at, quiz.session.dump()});
    }
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, tap - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds), (std::vector<std::string>{"particle 1.mp3", "Correct.mp3",
                                                            voice(quiz.order[1] + 1)}));
    EXPECT_NEAR(sounds[1].t, sounds[0].t, 1e-6);
    EXPECT_NEAR(sounds[2].t - sounds[1].t, 0.71, kTimeSlack) << "the next number is spoken";

    const std::string oldWord = kWords[quiz.order[0]];
    const std::string newWord = kWords[quiz.order[1]];
    const int pressed = quiz.order[0] + 1;
    for (auto [at, index] : dumps) {
        SCOPED_TRACE("at +" + std::to_string(at) + " s");
        const json dump = run.dump(static_cast<std::size_t>(index));
        const json label = wordLabel(dump);
        const double sx = scaleX(label);
        EXPECT_EQ(findNodes(dump, "image", pressedKey(pressed)).size(), at < 0.2 ? 1u : 0u);
        if (at < 0.7) {
            EXPECT_EQ(wordOn(dump), oldWord);
            EXPECT_GT(sx, 0.85) << "still pulsing";
        } else if (at < 1.0) {
            EXPECT_EQ(wordOn(dump), oldWord);
            EXPECT_LT(sx, 0.5) << "turning over";
        } else if (at < 1.3) {
            EXPECT_EQ(wordOn(dump), newWord) << "set while mirrored";
            EXPECT_LT(sx, 0.0);
        } else {
            EXPECT_EQ(wordOn(dump), newWord);
            EXPECT_GT(sx, 0.85) << "reads normally again and pulses";
        }
    }
}

// A wrong tap flashes the key and plays "TryAgain.mp3"; the question, the
// word and the cursor stay. The quiz never locks: the next tap counts.
TEST(NumberQuiz, WrongTapKeepsTheQuestionAndLocksNothing) {
    Quiz quiz;
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.wrongKey(0)).frames(framesFor(0.1));
    const int during = quiz.session.dump();
    quiz.session.tap(quiz.rightKey(0)).wait(1.5);
    const int after = quiz.session.dump();
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, tap - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds),
              (std::vector<std::string>{"TryAgain.mp3", "particle 1.mp3", "Correct.mp3",
                                        voice(quiz.order[1] + 1)}));
    EXPECT_NEAR(sounds[1].t - sounds[0].t, 0.1, kTimeSlack) << "the right tap right after counts";
    const int wrong = (quiz.order[0] + 1) % kCount + 1;
    const json d1 = run.dump(static_cast<std::size_t>(during));
    EXPECT_EQ(wordOn(d1), kWords[quiz.order[0]]);
    EXPECT_EQ(findNodes(d1, "image", pressedKey(wrong)).size(), 1u);
    const json d2 = run.dump(static_cast<std::size_t>(after));
    EXPECT_EQ(findNodes(d2, "image", pressedKey(wrong)).size(), 0u);
    EXPECT_EQ(wordOn(d2), kWords[quiz.order[1]]) << "the wrong tap did not move the cursor";
}

// Each right tap schedules its own advance: two quick taps move on twice.
TEST(NumberQuiz, TwoQuickRightTapsAdvanceTwice) {
    Quiz quiz;
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.rightKey(0)).frames(framesFor(0.2)).tap(quiz.rightKey(0)).wait(1.6);
    quiz.session.dump();
    const RunResult run = quiz.session.run();

    EXPECT_EQ(countSounds(run, "Correct.mp3", tap - kTimeSlack), 2);
    const Sound first = firstSound(run, voice(quiz.order[1] + 1), tap);
    const Sound second = firstSound(run, voice(quiz.order[2] + 1), tap);
    EXPECT_NEAR(first.t - tap, 0.71, 2 * kTimeSlack);
    EXPECT_NEAR(second.t - first.t, 0.2, kTimeSlack);
    EXPECT_EQ(wordOn(run.lastDump()), kWords[quiz.order[2]]);
}

// Ten right answers walk the whole order; the eleventh question is the first.
TEST(NumberQuiz, TenRightAnswersWrapToTheSameOrder) {
    Quiz quiz;
    const double start = quiz.session.now();
    for (int i = 0; i < kCount; ++i)
        quiz.session.tap(quiz.rightKey(i)).wait(i + 1 < kCount ? 1.0 : 1.4);
    quiz.session.dump();
    quiz.session.tap(quiz.rightKey(kCount)).wait(1.0);
    const RunResult run = quiz.session.run();

    std::vector<std::string> spoken, expected;
    for (const Sound& s : soundsFrom(run, start)) {
        if (s.file.rfind("Number_name_", 0) == 0) spoken.push_back(s.file);
    }
    for (int i = 1; i <= kCount + 1; ++i) expected.push_back(voice(quiz.order[i % kCount] + 1));
    EXPECT_EQ(spoken, expected);
    EXPECT_EQ(countSounds(run, "Correct.mp3", start), kCount + 1);
    EXPECT_EQ(countSounds(run, "TryAgain.mp3", start), 0);
    const json afterTen = run.lastDump();
    EXPECT_EQ(wordOn(afterTen), kWords[quiz.order[0]]) << "position 9 wraps to 0";
}

// Entering never advances the cursor; it only wraps a value of 10 or more
// to 0. The cursor is shared with the other quizzes and outlives a visit.
TEST(NumberQuiz, StartsWhereTheSharedCursorWasLeft) {
    struct Case {
        const char* name;
        std::function<void(Session&)> before;  // ends on the level screen
        int position;                          // where the new visit starts
    };
    const Case cases[] = {
        {"three right answers on an earlier visit",
         [](Session& s) {
             Quiz first;
             s = first.session;
             for (int i = 0; i < 3; ++i) s.tap(first.rightKey(i)).wait(1.0);
             backToLevelScreen(s);
         },
         3},
        {"twelve right answers in the picture quiz",
         [](Session& s) {
             RunOptions options;
             options.arc4random = "0";  // the picture quiz's right button stays put
             s = Session(options);
             openActivity(s, 3);
             // Its right answer is always on the button image numbered 1.
             const Point right = s.where("image", "Used_button_1.png");
             for (int i = 0; i < 12; ++i) s.tap(right).wait(2.0);
             backToLevelScreen(s);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session before;
        c.before(before);
        Quiz quiz([&](Session& s) { s = before; }, before.options());
        if (c.position == 0) {
            const RunResult earlier = quiz.session.run();
            ASSERT_EQ(countSounds(earlier, "Correct.mp3", 0.0), 12) << "the cursor reached 12";
        }
        const double tap = quiz.session.now();
        quiz.session.tap(quiz.rightKey(c.position)).wait(1.4);
        quiz.session.dump();
        const RunResult run = quiz.session.run();

        const std::vector<std::vector<int>> orders = loggedOrders(run, "Phase_5", kCount);
        ASSERT_FALSE(orders.empty());
        EXPECT_EQ(orders.back(), quiz.order);
        EXPECT_EQ(countSounds(run, "Correct.mp3", tap - kTimeSlack), 1) << "right on arrival";
        std::vector<std::string> spoken;
        for (const Sound& s : soundsFrom(run, tap)) {
            if (s.file.rfind("Number_name_", 0) == 0) spoken.push_back(s.file);
        }
        EXPECT_EQ(spoken, std::vector<std::string>{voice(quiz.order[c.position + 1] + 1)})
            << "the cursor moved on from where the visit started";
        EXPECT_EQ(wordOn(run.lastDump()), kWords[quiz.order[c.position + 1]]);
    }
}

}  // namespace
}  // namespace activities_b::number_quiz
