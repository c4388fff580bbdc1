// tests/activities/picture_quiz_test.cpp - activity 3, the picture quiz.
#include "tests/activities/activity_steps.h"

namespace tovimo::test::activities {
namespace {

using Spot = std::pair<double, double>;
const Spot kSpots[4] = {{226, 262}, {415, 260}, {615, 261}, {822, 258}};

// arc4random 0 keeps the right button on S1 for every question.
constexpr const char* kRightOnS1 = "0";

std::string buttonImage(int k) {
    return "Used_button_" + std::to_string(k + 1) + ".png";
}
std::string pressedImage(int k) {
    return "Used_button_" + std::to_string(k + 1) + "_1.png";
}
std::string pictureImage(int word) {
    return "level3_img_1_small_" + std::to_string(word + 1) + ".png";
}

// The order of the first quiz scene of a fresh process.
std::vector<int> firstOrder() {
    PhoneRand rng;
    return drawOrder(rng, 26);
}
// The word index that picture k shows at cursor c of `order`.
int pictureWord(const std::vector<int>& order, int cursor, int k) {
    return order[static_cast<std::size_t>((cursor + k) % 26)];
}

// The image of the picture that is a child of button k.
std::string pictureOn(const json& dump, int k) {
    const std::string button = findNode(dump, "image", buttonImage(k))["path"].get<std::string>();
    for (const json& node : findNodes(dump, "type", "Sprite")) {
        const std::string path = node["path"].get<std::string>();
        if (path.rfind(button + ".", 0) == 0 &&
            path.find('.', button.size() + 1) == std::string::npos) {
            return node["image"].get<std::string>();
        }
    }
    ADD_FAILURE() << "no picture on button " << k;
    return {};
}
// The text of the word label.
std::string wordShown(const json& dump) {
    std::vector<json> labels = labelsInFont(dump, "Bobbleboddy.ttf");
    return labels.size() == 1 ? labels[0]["text"].get<std::string>() : "";
}

class PictureQuiz : public ::testing::Test {
protected:
    static const json& probe() { return probeDump(3, kRightOnS1); }
    static RunOptions options() {
        RunOptions o;
        o.arc4random = kRightOnS1;
        return o;
    }
    static std::string tapButton(int k) { return tapImage(probe(), buttonImage(k)); }
    static std::string enter() { return toActivity(3); }
    // n right answers, 1.6 s apart (the next question comes 1.5 s after each).
    static std::string answerRight(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += tapButton(0) + "wait 1.6\n";
        return s;
    }
};

TEST_F(PictureQuiz, TheDrawnNumberPutsTheRightButtonOnItsSpot) {
    struct Case {
        const char* arc4random;
        int spotOf[4];  // spot index of buttons 0..3
    };
    // k = (value mod 4) + 1: only the two lowest bits count.
    const Case cases[] = {{"0", {0, 1, 2, 3}}, {"1", {1, 0, 2, 3}}, {"2", {2, 1, 0, 3}},
                          {"3", {3, 1, 2, 0}}, {"6", {2, 1, 0, 3}}, {"4294967295", {3, 1, 2, 0}}};
    for (const Case& c : cases) {
        const json& dump = probeDump(3, c.arc4random);
        for (int k = 0; k < 4; ++k) {
            json button = findNode(dump, "image", buttonImage(k));
            EXPECT_EQ(pairOf(button, "pos"), kSpots[c.spotOf[k]])
                << "arc4random " << c.arc4random << ", button " << k;
            EXPECT_EQ(button["scale"], json::array({0.95, 0.95}));
        }
    }
}

TEST_F(PictureQuiz, OpensOnTheCursorItFindsWithTheNextThreeWordsAsWrongAnswers) {
    const json& dump = probe();
    std::vector<int> order = firstOrder();
    // At launch the cursor is 0 and the picture quiz does not advance it.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pictureOn(dump, k), pictureImage(pictureWord(order, 0, k))) << k;
    }
    json label = findNode(dump, "text", kWords[static_cast<std::size_t>(order[0])]);
    EXPECT_EQ(label["pos"], json::array({513.0, 596.0}));
    EXPECT_EQ(label["color"], json::array({0, 0, 0}));
    EXPECT_DOUBLE_EQ(label["font_size"].get<double>(), 110.0);
    EXPECT_EQ(label["actions"], 1);
    // Each picture stands in the middle of its button, 22 points up.
    json button = findNode(dump, "image", buttonImage(0));
    json picture = findNode(dump, "image", pictureOn(dump, 0));
    const double w = button["box"][2].get<double>() / 0.95,
                 h = button["box"][3].get<double>() / 0.95;
    EXPECT_NEAR(picture["pos"][0].get<double>(), w / 2, 0.01);
    EXPECT_NEAR(picture["pos"][1].get<double>(), h / 2 + 22, 0.01);
}

TEST_F(PictureQuiz, AsksByVoiceOnceASecondAfterItOpens) {
    RunResult run = runOk(enter() + answerRight(1) + "dump\n", options());
    std::vector<double> asked = timesOf(run, "sfx", {{"file", "Select The Right Image.mp3"}});
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(nearTime(asked[0], openedAt(run, "Phase_3") + 1.0, 3.0));
}

TEST_F(PictureQuiz, AWrongTapTriesAgainAndLeavesTheQuestion) {
    RunResult run = runOk(
        enter() + tapButton(2) + "frames 9\ndump\nframes 6\ndump\nwait 1.0\ndump\n", options());
    const double tapped = timesOf(run, "sfx", {{"file", "TryAgain.mp3"}}).at(0);
    EXPECT_EQ(sfxBetween(run, tapped, 1e9), (std::vector<std::string>{"TryAgain.mp3"}));
    EXPECT_EQ(findNodes(run.dump(0), "image", pressedImage(2)).size(), 1u);
    EXPECT_EQ(findNodes(run.dump(1), "image", buttonImage(2)).size(), 1u);
    json later = run.dump(2);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pictureOn(later, k), pictureOn(probe(), k));
        EXPECT_EQ(findNode(later, "image", buttonImage(k))["pos"],
                  findNode(probe(), "image", buttonImage(k))["pos"]);
    }
    EXPECT_EQ(wordShown(later), wordShown(probe()));
}

TEST_F(PictureQuiz, ARightTapCheersAndPutsTheNextQuestionInPlace) {
    std::vector<int> order = firstOrder();
    RunResult run =
        runOk(enter() + tapButton(0) + "frames 9\ndump\nwait 1.2\ndump\nframes 12\ndump\n" +
                  "wait 0.5\ndump\n",
              options());
    const double tapped = timesOf(run, "sfx", {{"file", "Correct.mp3"}}).at(0);
    EXPECT_EQ(firstTimeAfter(run, "sfx", {{"file", "particle 1.mp3"}}, tapped), tapped);
    const std::string wordSound = "Latter_name_" + std::to_string(order[0] + 1) + ".mp3";
    EXPECT_TRUE(nearTime(firstTimeAfter(run, "sfx", {{"file", wordSound}}, tapped), tapped + 0.71));
    EXPECT_EQ(findNodes(run.dump(0), "image", pressedImage(0)).size(), 1u);

    // Still the first question 1.35 s after the tap, the next one at 1.55 s.
    EXPECT_EQ(wordShown(run.dump(1)), kWords[static_cast<std::size_t>(order[0])]);
    json next = run.dump(2);
    EXPECT_EQ(wordShown(next), kWords[static_cast<std::size_t>(order[1])]);
    // The right word of the new question stood on button 1 before.
    EXPECT_EQ(pictureOn(next, 0), pictureOn(probe(), 1));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pictureOn(next, k), pictureImage(pictureWord(order, 1, k)));
    // The label grows from nothing over 0.5 s; the first question's pulse
    // was stopped for the new grow-and-pulse.
    const json nextLabel = labelsInFont(next, "Bobbleboddy.ttf")[0];
    EXPECT_LT(nextLabel["scale"][0].get<double>(), 0.5);
    EXPECT_EQ(nextLabel["actions"], 1);
    EXPECT_GT(labelsInFont(run.dump(3), "Bobbleboddy.ttf")[0]["scale"][0].get<double>(), 0.85);
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Select The Right Image.mp3"}}), 1u);
}

// Each question restarts the label's pulse. After 50 questions the label
// runs as many actions as after 1, the scene as many in all, and at the same
// moment of a question the label has the same scale: stopping the old pulses
// changed nothing that is seen.
TEST_F(PictureQuiz, TheLabelKeepsOnePulseHoweverManyQuestionsAreAsked) {
    // Each dump is taken 0.1 s into a question's grow, then 0.9 s into it
    // (in the pulse).
    const std::string look = "dump\nwait 0.8\ndump\n";
    RunResult run =
        runOk(enter() + answerRight(1) + look + "wait 0.2\n" + answerRight(49) + look, options());
    const json after1[2] = {run.dump(0), run.dump(1)};
    const json after50[2] = {run.dump(2), run.dump(3)};
    const auto sceneActions = [](const json& dump) {
        int total = 0;
        for (const json& node : dump["nodes"]) total += node["actions"].get<int>();
        return total;
    };
    for (int i = 0; i < 2; ++i) {
        const json label1 = labelsInFont(after1[i], "Bobbleboddy.ttf").at(0);
        const json label50 = labelsInFont(after50[i], "Bobbleboddy.ttf").at(0);
        EXPECT_EQ(label1["actions"], 1) << "dump " << i;
        EXPECT_EQ(label50["actions"], label1["actions"]) << "dump " << i;
        EXPECT_EQ(sceneActions(after50[i]), sceneActions(after1[i])) << "dump " << i;
        EXPECT_NEAR(label50["scale"][0].get<double>(), label1["scale"][0].get<double>(), 1e-6)
            << "dump " << i;
    }
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Correct.mp3"}}), 50u);
}

TEST_F(PictureQuiz, ARightTapInTheLastSecondBeforeTheNextQuestionAdvancesTwice) {
    std::vector<int> order = firstOrder();
    RunResult run =
        runOk(enter() + tapButton(0) + "wait 0.6\n" + tapButton(0) + "wait 2.0\ndump\n", options());
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Correct.mp3"}}), 2u);
    EXPECT_EQ(wordShown(run.lastDump()), kWords[static_cast<std::size_t>(order[2])]);
}

TEST_F(PictureQuiz, TheWrongPicturesWrapAroundTheEndOfTheOrder) {
    std::vector<int> order = firstOrder();
    // 24 right answers bring the cursor to 24; the 26th wraps it to 0.
    RunResult run =
        runOk(enter() + answerRight(24) + "dump\n" + answerRight(2) + "dump\n", options());
    json at24 = run.dump(0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pictureOn(at24, k), pictureImage(pictureWord(order, 24, k)));
    EXPECT_EQ(pictureOn(at24, 2), pictureImage(order[0]));
    EXPECT_EQ(pictureOn(at24, 3), pictureImage(order[1]));
    EXPECT_EQ(wordShown(run.dump(1)), kWords[static_cast<std::size_t>(order[0])]);
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Correct.mp3"}}), 26u);
}

TEST_F(PictureQuiz, TheCursorCarriesOverIntoWordSpellingWhichWrapsIt) {
    // Cursor 25 after 25 answers; word spelling advances it to 26, which
    // wraps to 0, and takes entry 0 of its own, second order.
    RunResult run =
        runOk(enter() + answerRight(25) + reenterActivity(2, true) + "dump\n", options());
    PhoneRand rng;
    drawOrder(rng, 26);
    const int w = drawOrder(rng, 26)[0];
    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], "Phase_2");
    EXPECT_EQ(
        findNodes(dump, "image", "AtoZ_Used_Main_img" + std::to_string(w + 1) + ".png").size(), 1u);
}

TEST_F(PictureQuiz, ATapBetweenTheButtonsDoesNothing) {
    RunResult run =
        runOk(enter() + "dump\ntap 320 262\nframes 2\n" + tapButton(1) + "frames 2\n", options());
    std::vector<std::string> played = sfxBetween(run, dumpTime(run, 0), 1e9);
    // Only the wrong tap on button 1 that follows, handled at once.
    EXPECT_EQ(played, (std::vector<std::string>{"TryAgain.mp3"}));
}

}  // namespace
}  // namespace tovimo::test::activities
