// tests/activities/colour_quiz_test.cpp - the colour quiz (level 7, class
// Phase_8) end to end: the first question, the answer table, right and wrong
// answers with their timings and locks, the picture's turn to the next
// question, and how phas_2_Value advances on entry and per right answer.
#include <gtest/gtest.h>

#include <set>

#include "tests/activities/activity_session.h"

namespace activities_b {
namespace {

using tovimo::test::findNode;
using tovimo::test::findNodes;

constexpr int kLevel = 7;
constexpr int kCount = 10;
// The right button for each picture index 0 to 9.
const int kRightButton[kCount] = {3, 9, 7, 7, 9, 1, 4, 10, 4, 10};
// Buttons that answer no picture.
const int kNeverRight[] = {2, 5, 6, 8};
const Point kButtonPositions[kCount] = {{225, 275}, {380, 275}, {531, 276}, {688, 277}, {825, 280},
                                        {198, 201}, {362, 197}, {519, 195}, {682, 197}, {831, 199}};

std::string restButton(int b) {
    return "color_Btn_" + std::to_string(b) + ".png";
}
std::string pressedButton(int b) {
    return "color_Btn_Down_" + std::to_string(b) + ".png";
}
std::string pictureImage(int p) {
    return "img_color_Used_" + std::to_string(p + 1) + ".png";
}
std::string objectName(int p) {
    return "Color_L_" + std::to_string(p + 1) + ".mp3";
}
std::string colourName(int b) {
    return "Color_name_" + std::to_string(b) + ".mp3";
}

// The question picture: the sprite at (520, 588).
json questionPicture(const json& dump) {
    for (const json& node : findNodes(dump, "type", "Sprite")) {
        if (node["pos"] == json::array({520, 588})) return node;
    }
    ADD_FAILURE() << "no question picture";
    return json::object();
}

// A session standing in the colour quiz once its first question has been
// asked; `order` is the visit's order (from the log).
struct ColourQuiz {
    Session session;
    std::vector<int> order;
    json buttons;

    ColourQuiz() { enter(false); }
    // Opens the quiz (from the level screen when `again`) and learns its order.
    void enter(bool again) {
        openActivity(session, kLevel, again);
        // Let the first question be asked in full (its object is named 1.5 s
        // after the scene is built, which was 1.2 s ago).
        session.wait(0.5);
        const int d = session.dump();
        const RunResult run = session.run();
        const std::vector<std::vector<int>> orders = loggedOrders(run, "Phase_8", kCount);
        ASSERT_FALSE(orders.empty());
        order = orders.back();
        buttons = run.dump(static_cast<std::size_t>(d));
    }
    Point button(int b) const { return middle(findNode(buttons, "image", restButton(b))); }
    // The picture index asked at position `position` of the order.
    int picture(int position) const { return order[position % kCount]; }
    Point rightButton(int position) const { return button(kRightButton[picture(position)]); }
};

// On the first visit the cursor goes 0 -> 1: the question is order[1].
TEST(ColourQuiz, FirstVisitAsksTheSecondEntryOfItsOrder) {
    ColourQuiz quiz;
    const RunResult run = quiz.session.run();
    PhoneRand rng;
    EXPECT_EQ(quiz.order, drawOrder(rng, kCount)) << "drawn from the phone's rand";
    const int p = quiz.picture(1);

    const json dump = run.lastDump();
    const json picture = questionPicture(dump);
    EXPECT_EQ(picture.value("image", std::string()), pictureImage(p));
    EXPECT_EQ(picture.value("tag", 0), kRightButton[p]);
    EXPECT_GE(picture.value("actions", 0), 1) << "the picture pulses";
    for (int b = 1; b <= kCount; ++b) {
        SCOPED_TRACE(b);
        const json button = findNode(dump, "image", restButton(b));
        EXPECT_DOUBLE_EQ(button["pos"][0].get<double>(), kButtonPositions[b - 1].first);
        EXPECT_DOUBLE_EQ(button["pos"][1].get<double>(), kButtonPositions[b - 1].second);
        EXPECT_NEAR(scaleX(button), 0.9, 1e-6);
    }
    const std::vector<std::string> logs = run.logs();
    EXPECT_NE(
        std::find(logs.begin(), logs.end(), "Rand_No_Create[phas_2_Value] ==" + std::to_string(p)),
        logs.end());

    const double t0 = sceneStarts(run, "Phase_8").at(0);
    const std::vector<Sound> sounds = soundsFrom(run, t0 - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds),
              (std::vector<std::string>{"what color of the.mp3", objectName(p)}));
    EXPECT_NEAR(sounds[0].t, t0, kTimeSlack);
    EXPECT_NEAR(sounds[1].t - sounds[0].t, 1.5, kTimeSlack);
}

// A right answer: "Correct.mp3" at once, the colour's name at 0.71 s, the
// picture turns over at 1.5 s to the next question, which is asked at 2.1 s
// and named at 3.33 s; taps stay locked until 2.5 s.
TEST(ColourQuiz, RightAnswerNamesTheColourAndTurnsToTheNextPicture) {
    ColourQuiz quiz;
    const int p = quiz.picture(1), next = quiz.picture(2);
    const int b = kRightButton[p];
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.button(b));
    std::vector<std::pair<double, int>> dumps;
    for (double at : {0.1, 0.3, 1.4, 1.65, 1.9, 2.3}) {
        quiz.session.frames(framesFor(tap + at - quiz.session.now()));
        dumps.push_back({at, quiz.session.dump()});
    }
    quiz.session.tap(quiz.button(2)).frames(2);  // at 2.3 s: still locked
    const int ignored = quiz.session.dump();
    quiz.session.frames(framesFor(tap + 2.7 - quiz.session.now()));
    const double free = quiz.session.now();
    quiz.session.tap(quiz.button(2)).wait(1.0);  // at 2.7 s: judged
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, tap - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds),
              (std::vector<std::string>{"Correct.mp3", colourName(b), "what color of the.mp3",
                                        "TryAgain.mp3", objectName(next)}));
    EXPECT_NEAR(sounds[0].t, tap, kTimeSlack);
    EXPECT_NEAR(sounds[1].t - sounds[0].t, 0.71, kTimeSlack);
    EXPECT_NEAR(sounds[2].t - sounds[0].t, 2.1, 2 * kTimeSlack);
    EXPECT_NEAR(sounds[3].t, free, kTimeSlack) << "the tap at 2.3 s was ignored";
    EXPECT_NEAR(sounds[4].t - sounds[0].t, 3.33, 2 * kTimeSlack);

    const std::vector<std::string> logs = logsFrom(run, tap - kTimeSlack);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0], "mg_Main->getTag()=" + std::to_string(b));
    EXPECT_EQ(logs[1], "You Are Right");

    for (auto [at, index] : dumps) {
        SCOPED_TRACE("at +" + std::to_string(at) + " s");
        const json dump = run.dump(static_cast<std::size_t>(index));
        const json picture = questionPicture(dump);
        const double sx = scaleX(picture);
        EXPECT_EQ(findNodes(dump, "image", pressedButton(b)).size(), at < 0.2 ? 1u : 0u);
        if (at < 1.5) {
            EXPECT_EQ(picture.value("image", std::string()), pictureImage(p));
            EXPECT_EQ(picture.value("tag", 0), b) << "the tag changes only at the turn";
        } else if (at < 1.8) {
            EXPECT_EQ(picture.value("image", std::string()), pictureImage(p));
            EXPECT_LT(sx, 0.6) << "turning over";
        } else {
            EXPECT_EQ(picture.value("image", std::string()), pictureImage(next));
            EXPECT_EQ(picture.value("tag", 0), kRightButton[next]);
        }
        if (at > 1.85 && at < 2.1) {
            EXPECT_LT(sx, 1.0) << "turning back";
        }
        if (at > 2.2) {
            EXPECT_GT(sx, 0.85) << "pulsing again";
        }
    }
    EXPECT_TRUE(
        findNodes(run.dump(static_cast<std::size_t>(ignored)), "image", pressedButton(2)).empty())
        << "a locked tap shows no pressed image";
}

// A wrong answer: "TryAgain.mp3", a 0.5 s lock, the same picture; every
// button outside the answer table is always wrong.
TEST(ColourQuiz, WrongAnswersKeepTheQuestionAndLockHalfASecond) {
    ColourQuiz quiz;
    const int p = quiz.picture(1);
    const double tap = quiz.session.now();
    quiz.session.tap(quiz.button(2)).frames(framesFor(0.1));
    const int during = quiz.session.dump();
    quiz.session.frames(framesFor(0.3)).tap(quiz.button(5));  // at 0.4 s: locked
    quiz.session.frames(framesFor(0.2));
    const double second = quiz.session.now();
    for (int b : kNeverRight) quiz.session.tap(quiz.button(b)).wait(0.6);
    const int after = quiz.session.dump();
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, tap - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds),
              std::vector<std::string>(1 + std::size(kNeverRight), "TryAgain.mp3"));
    EXPECT_NEAR(sounds[1].t, second, kTimeSlack) << "the tap at 0.4 s was ignored";
    const std::vector<std::string> logs = logsFrom(run, tap - kTimeSlack);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "You Are Wrong"), 1 + 4);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "You Are Right"), 0);
    // Every ended touch is logged with a running count.
    EXPECT_EQ(logs[2].rfind("Img_key[0]->setPosition(Vec2(", 0), 0u) << logs[2];
    EXPECT_NE(std::find(logs.begin(), logs.end(),
                        "Img_key[5]->setPosition(Vec2(" + std::string("519,195)")),
              logs.end())
        << "the sixth tap, on button 8, is the ended touch number 5";

    const json d1 = run.dump(static_cast<std::size_t>(during));
    EXPECT_EQ(findNodes(d1, "image", pressedButton(2)).size(), 1u);
    const json d2 = run.dump(static_cast<std::size_t>(after));
    EXPECT_TRUE(findNodes(d2, "image", pressedButton(8)).empty());
    EXPECT_EQ(questionPicture(d2).value("image", std::string()), pictureImage(p));
    EXPECT_GE(questionPicture(d2).value("actions", 0), 1) << "still pulsing";
}

// A tap that misses every button is not judged and sets no lock: a wrong tap
// two frames later is judged at once. Its ended touch is still counted.
TEST(ColourQuiz, TapOutsideTheButtonsChangesNothing) {
    ColourQuiz quiz;
    const int p = quiz.picture(1);
    const double miss = quiz.session.now();
    quiz.session.tap({950, 60}).frames(2);
    const int afterMiss = quiz.session.dump();
    const double second = quiz.session.now();
    quiz.session.tap(quiz.button(2)).frames(2);
    const RunResult run = quiz.session.run();

    const std::vector<Sound> sounds = soundsFrom(run, miss - kTimeSlack);
    ASSERT_EQ(soundFiles(sounds), std::vector<std::string>{"TryAgain.mp3"});
    EXPECT_NEAR(sounds[0].t, second, kTimeSlack) << "the miss set no lock";
    const std::vector<std::string> logs = logsFrom(run, miss - kTimeSlack);
    EXPECT_EQ(logs,
              (std::vector<std::string>{"Img_key[0]->setPosition(Vec2(950, 60)",
                                        "mg_Main->getTag()=" + std::to_string(kRightButton[p]),
                                        "You Are Wrong", "Img_key[1]->setPosition(Vec2(380,275)"}));

    const json dump = run.dump(static_cast<std::size_t>(afterMiss));
    for (int b = 1; b <= kCount; ++b)
        EXPECT_TRUE(findNodes(dump, "image", pressedButton(b)).empty());
    EXPECT_EQ(questionPicture(dump).value("image", std::string()), pictureImage(p));
}

// Ten right answers, each by the table: all ten pictures are shown once and
// the eleventh question is the first one again.
TEST(ColourQuiz, TenRightAnswersShowEveryPictureThenRepeat) {
    ColourQuiz quiz;
    const double start = quiz.session.now();
    for (int i = 1; i <= kCount + 1; ++i) quiz.session.tap(quiz.rightButton(i)).wait(2.7);
    const RunResult run = quiz.session.run();

    const std::vector<std::string> logs = logsFrom(run, start);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "You Are Right"), kCount + 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "You Are Wrong"), 0);
    std::vector<std::string> named;
    for (const Sound& s : soundsFrom(run, start)) {
        if (s.file.rfind("Color_L_", 0) == 0) named.push_back(s.file);
    }
    // Each answer names the next picture 3.33 s later: those of positions 2
    // to 9, 0 and 1 are heard (the last answer's comes after the run).
    ASSERT_EQ(named.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()).size(),
              static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(named[i], objectName(quiz.picture(i + 2)));
    EXPECT_EQ(named[kCount - 1], objectName(quiz.picture(1))) << "position 9 wraps to 0, then 1";
}

// Entering moves the cursor on by one first: a cursor left at 9 wraps to 0.
TEST(ColourQuiz, EnteringWithTheCursorAtNineStartsAtPositionZero) {
    ColourQuiz quiz;
    for (int i = 1; i <= 8; ++i) quiz.session.tap(quiz.rightButton(i)).wait(2.7);
    backToLevelScreen(quiz.session);
    quiz.enter(true);
    const RunResult run = quiz.session.run();

    const std::vector<std::string> all = run.logs();
    EXPECT_EQ(std::count(all.begin(), all.end(), "You Are Right"), 8) << "cursor at 9";
    const int p = quiz.picture(0);
    const std::vector<std::string> logs =
        logsFrom(run, sceneStarts(run, "Phase_8").back() - kTimeSlack);
    EXPECT_NE(
        std::find(logs.begin(), logs.end(), "Rand_No_Create[phas_2_Value] ==" + std::to_string(p)),
        logs.end());
    EXPECT_EQ(questionPicture(run.lastDump()).value("image", std::string()), pictureImage(p));
    EXPECT_EQ(questionPicture(run.lastDump()).value("tag", 0), kRightButton[p]);
}

}  // namespace
}  // namespace activities_b
