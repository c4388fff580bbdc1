// tests/activities/word_spelling_test.cpp - activity 2, word spelling.
#include <cctype>

#include "engine/backend/sdl/ttf_text.h"
#include "engine/render/text_measurer.h"
#include "engine/system/file_utils.h"
#include "tests/activities/activity_steps.h"

namespace tovimo::test::activities {
namespace {

// The word of the n-th Phase_2 scene of a fresh process (n from 1) when
// nothing else draws from rand() before: each scene draws a fresh order and
// advances the shared cursor by one from its launch value 0.
int wordOfScene(int n) {
    PhoneRand rng;
    std::vector<int> order;
    for (int i = 1; i <= n; ++i) order = drawOrder(rng, 26);
    return order[static_cast<std::size_t>(n % 26)];
}

// Number of letters of a word (its spaces have no key).
std::size_t letterCount(const std::string& word) {
    return static_cast<std::size_t>(
        std::count_if(word.begin(), word.end(), [](char c) { return c != ' '; }));
}

// The letter slots of a dump, left to right.
std::vector<json> slots(const json& dump) {
    return labelsInFont(dump, "Bobbleboddy.ttf");
}

class WordSpelling : public ::testing::Test {
protected:
    static const json& probe() { return probeDump(2); }
    static std::string tapKey(int letter) { return tapImage(probe(), keyUp(letter)); }
    static std::string enter() { return toActivity(2); }
    // Taps the letters of `text` (spaces skipped), 0.6 s apart; a dump
    // follows every tap when `dumps` is set.
    static std::string type(const std::string& text, bool dumps = false) {
        std::string s;
        for (char c : text) {
            if (c == ' ') continue;
            s += tapKey(letterIndex(c)) + "frames 1\n" + (dumps ? "dump\n" : "") + "wait 0.6\n";
        }
        return s;
    }
    // A letter that is not `c` (for a wrong word).
    static char other(char c) { return (c == 'Q' || c == 'q') ? 'Z' : 'Q'; }
    static const std::string& firstWord() {
        return kWords[static_cast<std::size_t>(wordOfScene(1))];
    }
};

TEST_F(WordSpelling, TheFirstWordIsEntryOneOfAFreshOrder) {
    RunResult run = runOk(enter() + "dump\n");
    // The order is logged entry by entry, in one run of lines, when the
    // scene is built (other screens' lines may come before and after it).
    PhoneRand rng;
    std::vector<int> order = drawOrder(rng, 26);
    std::vector<std::string> expected;
    expected.reserve(order.size());
    for (int entry : order) expected.push_back(std::to_string(entry));
    std::vector<std::string> logs = run.logs();
    EXPECT_NE(std::search(logs.begin(), logs.end(), expected.begin(), expected.end()), logs.end());

    // The cursor starts at 0 and is advanced before the word is taken.
    const int w = order[1];
    json dump = run.lastDump();
    json picture = findNode(dump, "image", "AtoZ_Used_Main_img" + std::to_string(w + 1) + ".png");
    EXPECT_EQ(picture["pos"], json::array({333.0, 585.0}));
    EXPECT_EQ(picture["actions"], 1);
    EXPECT_EQ(picture["tag"], 0);

    const std::string& word = kWords[static_cast<std::size_t>(w)];
    std::vector<json> shown = slots(dump);
    ASSERT_EQ(shown.size(), word.size());
    for (std::size_t j = 0; j < word.size(); ++j) {
        EXPECT_EQ(shown[j]["text"], std::string(1, word[j]));
        // Where a word stands is checked by TheSpelledWordsStayOnTheScreen.
        EXPECT_EQ(shown[j]["pos"][1], 539.0);
        EXPECT_EQ(shown[j]["anchor"], json::array({0.5, 0.0}));
        EXPECT_EQ(shown[j]["scale"], json::array({1.0, 0.0}));  // hidden until typed
        EXPECT_EQ(shown[j]["color"], json::array({0, 0, 0}));
        EXPECT_DOUBLE_EQ(shown[j]["font_size"].get<double>(), 110.0);
    }
}

// Where the letters of a word's slots would draw their ink at the slots
// 506 + 65 j, measured in this process with the game's font at its size.
struct SlotInk {
    double boxLeft, boxRight, inkLeft, inkRight;
    bool inked;
};
std::vector<SlotInk> standardSlotInk(const std::string& word) {
    engine::setAssetFolder(bundledAssets());
    engine::sdl::TtfTextMeasurer measurer;
    engine::setTextMeasurer(&measurer);
    std::vector<SlotInk> out;
    for (std::size_t j = 0; j < word.size(); ++j) {
        const std::string capital(1, static_cast<char>(std::toupper(word[j])));
        const double x = 506.0 + 65.0 * static_cast<double>(j);
        const double w = engine::measureText("Bobbleboddy.ttf", 110.0f, capital).width;
        const engine::InkSpan ink = engine::measureInk("Bobbleboddy.ttf", 110.0f, capital);
        out.push_back(
            {x - w / 2, x + w / 2, x - w / 2 + ink.left, x - w / 2 + ink.right, word[j] != ' '});
    }
    return out;
}
// The least room between the ink of two neighbouring letters in slots.
constexpr double kLeastInkGap = 4.0;
// True when a word's letters drawn at the slots 506 + 65 j keep their ink
// kLeastInkGap apart and their boxes stay between the picture and the
// screen's right edge, 8 points from each: such a word must keep those slots.
// ("Sun" does not: its U and N keep 1 point apart there.)
bool fitsStandardSlots(const std::string& word) {
    const std::vector<SlotInk> ink = standardSlotInk(word);
    double lastRight = -1e9;
    for (const SlotInk& slot : ink) {
        if (slot.boxLeft < 425.0 + 8.0 || slot.boxRight > 858.0 - 8.0) return false;
        if (!slot.inked) continue;
        if (slot.inkLeft < lastRight + kLeastInkGap) return false;
        lastRight = slot.inkRight;
    }
    return true;
}
// Where the drawn slots of a dump put their letters' ink: [left, right] of
// each inked slot, from its box and scale (none for a space).
std::vector<std::pair<double, double>> drawnInk(const std::vector<json>& shown,
                                                const std::string& word) {
    engine::setAssetFolder(bundledAssets());
    engine::sdl::TtfTextMeasurer measurer;
    engine::setTextMeasurer(&measurer);
    std::vector<std::pair<double, double>> out;
    for (std::size_t j = 0; j < shown.size() && j < word.size(); ++j) {
        if (word[j] == ' ') continue;
        const std::string capital(1, static_cast<char>(std::toupper(word[j])));
        const engine::InkSpan ink = engine::measureInk("Bobbleboddy.ttf", 110.0f, capital);
        const double x0 = shown[j]["box"][0].get<double>();
        const double s = shown[j]["scale"][0].get<double>();
        out.emplace_back(x0 + ink.left * s, x0 + ink.right * s);
    }
    engine::setTextMeasurer(nullptr);
    return out;
}

// Spells the words of the scenes one after the other up to the first word
// of nine characters ("Xylophone" or "Ice Cream"), and looks at every word
// once its last letter has popped in: each slot on the monitor's screen, all
// on one line. A word whose drawn letters keep clear at 506 + 65 j stands
// exactly there; any other word is spaced so that no two boxes touch and is
// centred beside the picture.
TEST_F(WordSpelling, TheSpelledWordsStayOnTheScreen) {
    int last = 0;
    for (int n = 1; n <= 60 && last == 0; ++n) {
        if (kWords[static_cast<std::size_t>(wordOfScene(n))].size() == 9) last = n;
    }
    ASSERT_GT(last, 0) << "no nine-letter word in the first 60 scenes";
    std::string script = enter();
    for (int n = 1; n <= last; ++n) {
        script += type(kWords[static_cast<std::size_t>(wordOfScene(n))]) + "dump\nwait 0.8\n";
    }
    RunResult run = runOk(script);
    int kept = 0, spaced = 0;
    for (int n = 1; n <= last; ++n) {
        const std::string& word = kWords[static_cast<std::size_t>(wordOfScene(n))];
        SCOPED_TRACE(word);
        std::vector<json> shown = slots(run.dump(static_cast<std::size_t>(n - 1)));
        ASSERT_EQ(shown.size(), word.size());
        const bool fits = fitsStandardSlots(word);
        (fits ? kept : spaced) += 1;
        for (std::size_t j = 0; j < shown.size(); ++j) {
            const json& b = shown[j]["box"];
            const double x0 = b[0].get<double>(), y0 = b[1].get<double>();
            const double x1 = x0 + b[2].get<double>(), y1 = y0 + b[3].get<double>();
            EXPECT_GE(x0, 176.0);
            EXPECT_LE(x1, 858.0);
            EXPECT_GE(y0, 447.0);
            EXPECT_LE(y1, 741.0);
            EXPECT_EQ(shown[j]["pos"][1], 539.0);
            EXPECT_EQ(shown[j]["scale"][0], shown[0]["scale"][0]);
            if (fits) {
                EXPECT_EQ(shown[j]["pos"][0], 506.0 + 65.0 * static_cast<double>(j))
                    << "a word that fits keeps slot " << j;
                EXPECT_EQ(shown[j]["scale"][0], 1.0);
            } else if (j > 0) {
                const json& a = shown[j - 1]["box"];
                EXPECT_LT(a[0].get<double>() + a[2].get<double>(), x0)
                    << "slots " << j - 1 << " and " << j << " touch";
            }
        }
        // Whether kept or spaced, neighbouring letters' ink keeps its room.
        const std::vector<std::pair<double, double>> ink = drawnInk(shown, word);
        for (std::size_t j = 1; j < ink.size(); ++j)
            EXPECT_GE(ink[j].first - ink[j - 1].second, kLeastInkGap - 1e-3)
                << "the ink of letters " << j - 1 << " and " << j;
        if (!fits) {
            // Moved, and centred beside the picture.
            EXPECT_NE(shown[1]["pos"][0], 506.0 + 65.0);
            const double left = shown.front()["box"][0].get<double>();
            const json& end = shown.back()["box"];
            const double right = end[0].get<double>() + end[2].get<double>();
            EXPECT_NEAR((left + right) / 2, (425.0 + 8.0 + 858.0 - 8.0) / 2, 1.0);
        }
    }
    // The run shows both kinds ("Hen" keeps its slots, the nine-letter word cannot).
    EXPECT_GT(kept, 0);
    EXPECT_GT(spaced, 0);
}

// "Sun", whose U and N keep 1 point of ink apart at 506 + 65 j, is spaced
// out: every word spelled up to it keeps kLeastInkGap between the ink of
// neighbouring letters.
TEST_F(WordSpelling, NoTwoLettersOfAWordKeepLessThanFourPointsOfInkApart) {
    ASSERT_FALSE(fitsStandardSlots("Sun"));
    int sun = 0;
    for (int n = 1; n <= 60 && sun == 0; ++n) {
        if (kWords[static_cast<std::size_t>(wordOfScene(n))] == "Sun") sun = n;
    }
    ASSERT_GT(sun, 0) << "no \"Sun\" in the first 60 scenes";
    std::string script = enter();
    for (int n = 1; n <= sun; ++n) {
        script += type(kWords[static_cast<std::size_t>(wordOfScene(n))]) + "dump\nwait 0.8\n";
    }
    RunResult run = runOk(script);
    for (int n = 1; n <= sun; ++n) {
        const std::string& word = kWords[static_cast<std::size_t>(wordOfScene(n))];
        SCOPED_TRACE(word);
        const std::vector<std::pair<double, double>> ink =
            drawnInk(slots(run.dump(static_cast<std::size_t>(n - 1))), word);
        for (std::size_t j = 1; j < ink.size(); ++j)
            EXPECT_GE(ink[j].first - ink[j - 1].second, kLeastInkGap - 1e-3)
                << "the ink of letters " << j - 1 << " and " << j;
    }
}

TEST_F(WordSpelling, EachKeyFillsTheNextSlotWithItsCapital) {
    const std::string& word = firstWord();
    RunResult run = runOk(enter() + tapKey(letterIndex(word[0])) + "wait 0.6\ndump\n");
    std::vector<json> shown = slots(run.lastDump());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0]["text"], std::string(1, static_cast<char>(std::toupper(word[0]))));
    EXPECT_NEAR(shown[0]["scale"][1].get<double>(), 1.0, 1e-3);  // popped in
    for (std::size_t j = 1; j < shown.size(); ++j) EXPECT_EQ(shown[j]["scale"][1], 0.0);
    const std::string sound = "Latter_" + std::to_string(letterIndex(word[0]) + 1) + ".mp3";
    EXPECT_EQ(countWhere(run, "sfx", {{"file", sound}}), 1u);
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TryAgain.mp3"}}), 0u);
}

TEST_F(WordSpelling, TheSpelledWordCheersThenOpensTheNextWord) {
    const std::string& word = firstWord();
    const int w = wordOfScene(1);
    RunResult run = runOk(enter() + type(word, true) + "wait 1.0\ndump\n");

    // The dump right after the completing press shows every slot typed.
    json done = run.dump(letterCount(word) - 1);
    std::vector<json> shown = slots(done);
    ASSERT_EQ(shown.size(), word.size());
    for (std::size_t j = 0; j < word.size(); ++j) {
        EXPECT_EQ(shown[j]["text"], std::string(1, static_cast<char>(std::toupper(word[j]))));
    }
    const double pressed = timesOf(run, "log", {{"text", "View_Compet"}}).at(0);
    EXPECT_EQ(countWhere(run, "log", {{"text", "View_Compet"}}), 1u);
    const std::string lastKey = "Latter_" + std::to_string(letterIndex(word.back()) + 1) + ".mp3";
    EXPECT_EQ(firstTimeAfter(run, "sfx", {{"file", lastKey}}, pressed), pressed);
    EXPECT_EQ(firstTimeAfter(run, "sfx", {{"file", "particle 1.mp3"}}, pressed), pressed);
    EXPECT_TRUE(
        nearTime(firstTimeAfter(run, "sfx", {{"file", "Correct.mp3"}}, pressed), pressed + 0.2));
    const std::string wordSound = "Latter_name_" + std::to_string(w + 1) + ".mp3";
    EXPECT_TRUE(
        nearTime(firstTimeAfter(run, "sfx", {{"file", wordSound}}, pressed), pressed + 0.91));
    std::vector<json> next = eventsWhere(run, "scene", {{"scene", "Phase_2"}});
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[1]["transition"], "none");
    EXPECT_TRUE(nearTime(next[1]["t"].get<double>(), pressed + 1.11));
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TryAgain.mp3"}}), 0u);

    // The next scene draws a new order and takes its entry 2.
    const std::string& nextWord = kWords[static_cast<std::size_t>(wordOfScene(2))];
    std::vector<json> fresh = slots(run.lastDump());
    ASSERT_EQ(fresh.size(), nextWord.size());
    for (std::size_t j = 0; j < nextWord.size(); ++j) {
        EXPECT_EQ(fresh[j]["text"], std::string(1, nextWord[j]));
        EXPECT_EQ(fresh[j]["scale"][1], 0.0);
    }
}

TEST_F(WordSpelling, AWrongWordIsJudgedOnlyAtFullLengthThenStartsOver) {
    const std::string& word = firstWord();
    std::string wrong;
    for (char c : word) wrong += c == ' ' ? ' ' : other(c);
    RunResult run = runOk(enter() + type(wrong, true) + type(word) + "frames 1\n");

    const std::size_t letters = letterCount(word);
    // Before the last letter the wrong letters stand in their slots.
    json almost = run.dump(letters - 2);
    EXPECT_EQ(slots(almost)[0]["text"], std::string(1, wrong[0]));
    EXPECT_NEAR(slots(almost)[0]["scale"][1].get<double>(), 1.0, 0.2);
    // The last letter empties every slot at once; it is never seen.
    json emptied = run.dump(letters - 1);
    for (const json& slot : slots(emptied)) EXPECT_EQ(slot["scale"][1], 0.0);
    EXPECT_EQ(findNode(emptied, "image",
                       "AtoZ_Used_Main_img" + std::to_string(wordOfScene(1) + 1) + ".png")["tag"],
              0);
    std::vector<double> tries = timesOf(run, "sfx", {{"file", "TryAgain.mp3"}});
    ASSERT_EQ(tries.size(), 1u);
    const std::string lastWrong =
        "Latter_" + std::to_string(letterIndex(wrong.back()) + 1) + ".mp3";
    EXPECT_EQ(timesOf(run, "sfx", {{"file", lastWrong}}).back(), tries[0]);
    EXPECT_LT(tries[0], dumpTime(run, letters - 1));
    EXPECT_GT(tries[0], dumpTime(run, letters - 2));
    // Typing the word after that spells it.
    EXPECT_EQ(countWhere(run, "log", {{"text", "View_Compet"}}), 1u);
}

TEST_F(WordSpelling, ATouchOnTwoKeysTypesBoth) {
    // Key pictures larger than the bundled ones make the boxes of O and U overlap.
    RunOptions options;
    options.assetsDir = overlappingKeyAssets();
    const json& keys = overlappingKeysProbe(2);
    const std::string tap =
        tapOnOverlap(findNode(keys, "image", keyUp(14)), findNode(keys, "image", keyUp(20)));
    RunResult run = runOk(enter() + tap + "wait 0.6\ndump\n", options);
    std::vector<json> shown = slots(run.lastDump());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0]["text"], "O");
    EXPECT_EQ(shown[1]["text"], "U");
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Latter_15.mp3"}}), 1u);
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Latter_21.mp3"}}), 1u);
    // Both keys flashed and are back to normal.
    EXPECT_EQ(findNodes(run.lastDump(), "image", keyUp(14)).size(), 1u);
    EXPECT_EQ(findNodes(run.lastDump(), "image", keyUp(20)).size(), 1u);
}

TEST_F(WordSpelling, TheKeyShowsItsPressedImageForAFifthOfASecond) {
    RunResult run = runOk(enter() + tapKey(6) + "frames 9\ndump\nframes 6\ndump\n");
    EXPECT_EQ(findNodes(run.dump(0), "image", keyDown(6)).size(), 1u);
    EXPECT_EQ(findNodes(run.dump(1), "image", keyUp(6)).size(), 1u);
}

TEST_F(WordSpelling, APressAfterTheWordIsSpelledIsIgnored) {
    const std::string& word = firstWord();
    // The last letter's lock ends at 0.5 s, the next word comes at 1.11 s.
    std::string script = enter() + type(word);
    RunResult run = runOk(script + tapKey(0) + "frames 1\ndump\nwait 0.8\ndump\n");
    const double pressed = timesOf(run, "log", {{"text", "View_Compet"}}).at(0);
    const double late = dumpTime(run, 0);
    EXPECT_TRUE(sfxBetween(run, late - 2 * kFrame, late + kFrame).empty());
    EXPECT_TRUE(findNodes(run.dump(0), "image", keyDown(0)).empty());
    EXPECT_GT(late, pressed + 0.5);
    EXPECT_LT(late, pressed + 1.11);
    EXPECT_EQ(countWhere(run, "scene", {{"scene", "Phase_2"}}), 2u);
    EXPECT_EQ(run.lastDump()["scene"], "Phase_2");
}

TEST_F(WordSpelling, AWordWithASpaceIsSpelledByItsLettersAlone) {
    // The first scene of a fresh process whose word holds a space.
    int scene = 0;
    for (int n = 1; n <= 40 && scene == 0; ++n) {
        if (kWords[static_cast<std::size_t>(wordOfScene(n))].find(' ') != std::string::npos) {
            scene = n;
        }
    }
    ASSERT_GT(scene, 0);
    const std::string& word = kWords[static_cast<std::size_t>(wordOfScene(scene))];
    std::string script = enter();
    for (int n = 2; n <= scene; ++n) script += reenterActivity(2);
    RunResult run = runOk(script + "dump\n" + type(word, true) + "frames 1\n");

    std::vector<json> before = slots(run.dump(0));
    ASSERT_EQ(before.size(), word.size()) << word;
    const std::size_t space = word.find(' ');
    // The letters before the space: the space slot fills itself as soon as
    // typing reaches it.
    json reached = run.dump(space);
    EXPECT_EQ(slots(reached)[space]["text"], " ");
    EXPECT_EQ(
        findNode(reached, "image",
                 "AtoZ_Used_Main_img" + std::to_string(wordOfScene(scene) + 1) + ".png")["tag"],
        static_cast<int>(space) + 1);
    EXPECT_EQ(countWhere(run, "log", {{"text", "View_Compet"}}), 1u) << word;
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "TryAgain.mp3"}}), 0u);
}

TEST_F(WordSpelling, ReopeningStartsANewWordWithEmptySlots) {
    const std::string& word = firstWord();
    RunResult run = runOk(enter() + tapKey(letterIndex(word[0])) + "wait 0.6\n" +
                          reenterActivity(2) + "dump\n");
    const std::string& next = kWords[static_cast<std::size_t>(wordOfScene(2))];
    std::vector<json> shown = slots(run.lastDump());
    ASSERT_EQ(shown.size(), next.size());
    for (const json& slot : shown) EXPECT_EQ(slot["scale"][1], 0.0);
}

}  // namespace
}  // namespace tovimo::test::activities
