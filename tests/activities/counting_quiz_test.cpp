// tests/activities/counting_quiz_test.cpp - the counting quiz (level 6) end
// to end: the question a new scene poses (objects that fit the screen above
// the keys, smaller for larger counts, the three spoken parts), the 1 s locks, right and wrong
// taps, picture 24's fixed scale, and how every new question advances phas_2_Value and wraps it.
// The object picture comes from --arc4random: value v shows picture v % 26 + 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "tests/activities/activity_session.h"

namespace activities_b::counting {
namespace {

using tovimo::test::findNode;
using tovimo::test::findNodes;

constexpr int kLevel = 6;
constexpr int kCount = 10;

std::string objectImage(int picture) {
    return "AtoZ_Used_Main_img" + std::to_string(picture) + ".png";
}
std::string restKey(int n) {
    return "big_main_number_" + std::to_string(n) + ".png";
}
std::string pressedKey(int n) {
    return "big_main_number__down_" + std::to_string(n) + ".png";
}

RunOptions withPicture(int picture) {
    RunOptions options;
    options.arc4random = std::to_string(picture - 1);
    return options;
}

// A session standing in the counting quiz, taps free (its first question
// was built during the fade, 1.2 s ago).
struct Counting {
    Session session;
    json keys;

    explicit Counting(int picture) : session(withPicture(picture)) {
        openActivity(session, kLevel);
        keys = session.look();
    }
    Point key(int n) const { return middle(findNode(keys, "image", restKey(n))); }
};

// What the run says about the question of the q-th scene (0-based): its
// order, the count it asks for, when it was built.
struct Question {
    std::vector<int> order;
    int count = 0;
    double built = 0.0;
};
std::vector<Question> questions(const RunResult& run) {
    const std::vector<std::vector<int>> orders = loggedOrders(run, "Phase_6", kCount);
    const std::vector<double> starts = sceneStarts(run, "Phase_6");
    EXPECT_EQ(orders.size(), starts.size());
    std::vector<Question> qs;
    for (std::size_t q = 0; q < orders.size() && q < starts.size(); ++q) {
        if (orders[q].size() != static_cast<std::size_t>(kCount)) break;
        // From launch the cursor is 0; every scene first moves it on by one.
        const int position = static_cast<int>((q + 1) % kCount);
        qs.push_back({orders[q], orders[q][static_cast<std::size_t>(position)] + 1, starts[q]});
    }
    return qs;
}

// Checks what a child sees of the count in a dump: exactly `count` objects
// of the picture, all at one scale (0 < scale <= 1), each wholly on the
// screen and above the number keys, no two on the same spot. Returns the
// scale.
double expectObjects(const json& dump, int picture, int count) {
    const std::vector<json> objects = findNodes(dump, "image", objectImage(picture));
    EXPECT_EQ(objects.size(), static_cast<std::size_t>(count));
    if (objects.empty()) return 0.0;
    const double scale = scaleX(objects[0]);
    EXPECT_GT(scale, 0.0);
    EXPECT_LE(scale, 1.0);
    double keysTop = 0.0;
    for (int n = 1; n <= 10; ++n) {
        const json key = findNode(dump, "image", restKey(n));
        if (!key.is_null()) keysTop = std::max(keysTop, key["box"][1].get<double>() + 0.0);
    }
    for (std::size_t j = 0; j < objects.size(); ++j) {
        SCOPED_TRACE("object " + std::to_string(j));
        const json& box = objects[j]["box"];
        const double x = box[0], y = box[1], w = box[2], h = box[3];
        EXPECT_NEAR(scaleX(objects[j]), scale, 1e-5);
        EXPECT_NEAR(scaleY(objects[j]), scale, 1e-5);
        EXPECT_GE(x, 0.0);
        EXPECT_LE(x + w, 1024.0);
        EXPECT_LE(y + h, 768.0);
        EXPECT_GT(y + h / 2, keysTop) << "its middle is above the number keys";
        for (std::size_t k = 0; k < j; ++k) {
            const double dx =
                objects[k]["pos"][0].get<double>() - objects[j]["pos"][0].get<double>();
            const double dy =
                objects[k]["pos"][1].get<double>() - objects[j]["pos"][1].get<double>();
            EXPECT_GT(std::hypot(dx, dy), std::min(w, h) / 2) << "on the spot of object " << k;
        }
    }
    return scale;
}

// The first question: cursor 0 -> 1, so the count is order[1] + 1; the
// question is heard at 0 s, 0.78 s and 1.78 s after the scene is built.
TEST(CountingQuiz, PosesItsQuestionWithObjectsAndThreeSpokenParts) {
    Counting quiz(6);
    quiz.session.dump();
    quiz.session.wait(1.0);
    const RunResult run = quiz.session.run();

    const std::vector<Question> qs = questions(run);
    ASSERT_EQ(qs.size(), 1u);
    PhoneRand rng;
    EXPECT_EQ(qs[0].order, drawOrder(rng, kCount)) << "drawn from the phone's rand";
    expectObjects(run.dump(0), 6, qs[0].count);

    const double t0 = qs[0].built;
    const std::vector<Sound> sounds = soundsFrom(run, t0 - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds),
              (std::vector<std::string>{"How many.mp3", "Latter_name_6.mp3", "Do you See.mp3"}));
    EXPECT_NEAR(sounds[0].t, t0, kTimeSlack);
    EXPECT_NEAR(sounds[1].t - sounds[0].t, 0.78, kTimeSlack);
    EXPECT_NEAR(sounds[2].t - sounds[0].t, 1.78, kTimeSlack);
}

// Ten right answers in a row: each brings a new scene 0.2 s later, with no
// transition, no "Correct.mp3", the objects of its own count, and the cursor
// one further on; the tenth new question wraps to position 0.
TEST(CountingQuiz, EveryRightAnswerBuildsTheNextQuestionAndTheCursorWraps) {
    constexpr int kPicture = 3;
    Counting quiz(kPicture);
    std::vector<double> taps;
    std::vector<int> dumps;
    RunResult run;
    for (int q = 0; q <= kCount; ++q) {
        dumps.push_back(quiz.session.dump());
        run = quiz.session.run();
        const std::vector<Question> qs = questions(run);
        ASSERT_EQ(qs.size(), static_cast<std::size_t>(q + 1));
        if (q == kCount) break;
        taps.push_back(quiz.session.now());
        // The new scene comes 0.2 s after the tap, its lock ends 1 s later.
        quiz.session.tap(quiz.key(qs[q].count)).wait(1.3);
    }

    const std::vector<Question> qs = questions(run);
    std::map<int, double> scaleOf;  // by count
    for (int q = 0; q <= kCount; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        const int count = qs[q].count;
        // questions() takes the count at the cursor's position, 1 to 9 and
        // then 0 for the tenth new question (the wrap) and 1 again.
        scaleOf[count] =
            expectObjects(run.dump(static_cast<std::size_t>(dumps[q])), kPicture, count);
        if (q == 0) continue;
        EXPECT_NEAR(qs[q].built - taps[q - 1], 0.2, 2 * kTimeSlack);
    }
    // More objects are drawn smaller, never larger, so that they fit.
    for (auto it = scaleOf.begin(); it != scaleOf.end() && std::next(it) != scaleOf.end(); ++it)
        EXPECT_GE(it->second, std::next(it)->second)
            << it->first << " then " << std::next(it)->first;
    for (const json& e : run.all("scene")) {
        if (e.value("scene", std::string()) != "Phase_6" || e.value("t", 0.0) < taps[0]) continue;
        EXPECT_EQ(e.value("transition", std::string()), "none");
    }
    EXPECT_EQ(countSounds(run, "Correct.mp3", 0.0), 0) << "no praise sound in this activity";
    EXPECT_EQ(countSounds(run, "particle 1.mp3", taps[0] - kTimeSlack), kCount);
    EXPECT_EQ(countSounds(run, "TryAgain.mp3", 0.0), 0);
}

// Taps are ignored for 1 s after a right tap (the old scene) and for the
// first second of the new question; after that they are judged.
TEST(CountingQuiz, LocksTapsForASecondAfterARightTapAndWhenAsking) {
    Counting quiz(9);
    const RunResult first = quiz.session.run();
    const int count = questions(first).at(0).count;
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.key(count));
    // 0.1 s later, still on the old scene; 0.5 s into the new question.
    quiz.session.frames(framesFor(0.1)).tap(quiz.key(count));
    quiz.session.frames(framesFor(0.6)).tap(quiz.key(1)).frames(1).tap(quiz.key(2));
    quiz.session.frames(framesFor(0.6) - 1);
    const double late = quiz.session.now();
    const RunResult probe = quiz.session.run();
    const std::vector<Question> qs = questions(probe);
    ASSERT_EQ(qs.size(), 2u);
    const int wrong = qs[1].count % kCount + 1;
    quiz.session.tap(quiz.key(wrong)).wait(0.3);
    const RunResult run = quiz.session.run();

    EXPECT_EQ(countSounds(run, "particle 1.mp3", tap - kTimeSlack), 1);
    EXPECT_EQ(countSounds(run, "TryAgain.mp3", tap - kTimeSlack), 1);
    EXPECT_NEAR(firstSound(run, "TryAgain.mp3", tap).t, late, kTimeSlack);
    EXPECT_EQ(sceneStarts(run, "Phase_6").size(), 2u) << "one right answer, one new scene";
}

// A wrong tap plays "TryAgain.mp3" and flashes the key; the objects, the
// count and the scene stay, and no lock is set.
TEST(CountingQuiz, WrongTapKeepsTheQuestion) {
    Counting quiz(12);
    const RunResult first = quiz.session.run();
    const int count = questions(first).at(0).count;
    const int wrong = count % kCount + 1;
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.key(wrong)).frames(framesFor(0.1));
    const int during = quiz.session.dump();
    quiz.session.tap(quiz.key(wrong)).frames(framesFor(0.3));
    const int after = quiz.session.dump();
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, tap - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds), (std::vector<std::string>{"TryAgain.mp3", "TryAgain.mp3"}));
    EXPECT_NEAR(sounds[1].t - sounds[0].t, 0.1, kTimeSlack) << "no lock after a wrong tap";
    const json d1 = run.dump(static_cast<std::size_t>(during));
    EXPECT_EQ(findNodes(d1, "image", pressedKey(wrong)).size(), 1u);
    const json d2 = run.dump(static_cast<std::size_t>(after));
    EXPECT_EQ(findNodes(d2, "image", pressedKey(wrong)).size(), 0u);
    expectObjects(d2, 12, count);
    EXPECT_EQ(sceneStarts(run, "Phase_6").size(), 1u);
}

// Objects grow from 0 through a mirrored turn to the count's scale; those
// of picture 24 grow straight to 0.5 and stay there whatever the count.
TEST(CountingQuiz, PictureTwentyFourIsAlwaysShownAtHalfScale) {
    struct Case {
        int picture;
        bool mirroredWhileGrowing;
        bool fixedHalfScale;
    };
    for (const Case c : {Case{24, false, true}, Case{7, true, false}}) {
        SCOPED_TRACE("picture " + std::to_string(c.picture));
        Counting quiz(c.picture);
        std::vector<int> growing, grown;
        RunResult run;
        for (int q = 0; q < 3; ++q) {
            run = quiz.session.run();
            const std::vector<Question> qs = questions(run);
            ASSERT_EQ(qs.size(), static_cast<std::size_t>(q + 1));
            // The next scene is built 0.2 s after the tap; look 0.15 s into
            // its growth and again once it has grown.
            quiz.session.tap(quiz.key(qs[q].count)).frames(framesFor(0.35));
            growing.push_back(quiz.session.dump());
            quiz.session.wait(0.95);
            grown.push_back(quiz.session.dump());
        }
        run = quiz.session.run();
        const std::vector<Question> qs = questions(run);
        ASSERT_EQ(qs.size(), 4u);
        for (int q = 1; q <= 3; ++q) {
            SCOPED_TRACE("question " + std::to_string(q));
            const int count = qs[q].count;
            const double grownScale =
                expectObjects(run.dump(static_cast<std::size_t>(grown[q - 1])), c.picture, count);
            if (c.fixedHalfScale) {
                EXPECT_NEAR(grownScale, 0.5, 1e-5);
            }
            const double target = grownScale;
            for (const json& object : findNodes(run.dump(static_cast<std::size_t>(growing[q - 1])),
                                                "image", objectImage(c.picture))) {
                EXPECT_EQ(scaleX(object) < 0, c.mirroredWhileGrowing);
                EXPECT_GT(scaleY(object), 0.0);
                EXPECT_LT(scaleY(object), target);
            }
        }
    }
}

// The back key right after a right answer leads to the level screen: the
// counting quiz's pending move to its next question belongs to the scene the
// fade is taking away, and must not replace the level screen behind it.
TEST(CountingQuiz, BackRightAfterARightAnswerStillLeadsToTheLevelScreen) {
    Counting quiz(9);
    const RunResult first = quiz.session.run();
    const int count = questions(first).at(0).count;
    quiz.session.tap(quiz.key(count)).frames(3).key("back").wait(2.0);
    const int last = quiz.session.dump();
    const RunResult run = quiz.session.run();

    EXPECT_EQ(run.dump(static_cast<std::size_t>(last))["scene"], "Level_screen");
    EXPECT_EQ(sceneStarts(run, "Phase_6").size(), 1u) << "no second question after leaving";
}

}  // namespace
}  // namespace activities_b::counting
