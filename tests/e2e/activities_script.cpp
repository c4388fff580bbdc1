// tests/e2e/activities_script.cpp - the activities tour's visits and the
// generator of its script.
#include "tests/e2e/activities_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

#include "tests/support/script_steps.h"

namespace tovimo::test::e2e {

// The plan of the tour, in the order it is walked. For each row generateActivitiesScript() opens
// the level, plays it with kPlay[level - 1] and leaves by the given exit, so a level number
// outside 1 to 7 would index past that table. The layer names do not follow the level numbers:
// level 7 is "Phase_8". The sound lists do not enter the script text; they follow the order of the
// presses, so level 1 has particles and then a name for each of its two keys.
const std::vector<Visit> kVisits = {
    {1,
     "phase_1",
     "the letter keyboard",
     Exit::BackKey,
     {"particle 1.mp3", "Latter_name_1.mp3", "particle 1.mp3", "Latter_name_2.mp3"}},
    {2,
     "Phase_2",
     "word spelling",
     Exit::MenuEntry,
     {"TryAgain.mp3", "particle 1.mp3", "Correct.mp3"}},
    {3,
     "Phase_3",
     "the picture quiz",
     Exit::BackKey,
     {"TryAgain.mp3", "Correct.mp3", "particle 1.mp3"}},
    {4,
     "Phase_4",
     "the number keyboard",
     Exit::MenuEntry,
     {"particle 1.mp3", "Number_name_1.mp3", "particle 1.mp3", "Number_name_2.mp3"}},
    {5,
     "Phase_5",
     "the number quiz",
     Exit::BackKey,
     {"TryAgain.mp3", "particle 1.mp3", "Correct.mp3"}},
    {6, "Phase_6", "the counting quiz", Exit::MenuEntry, {"TryAgain.mp3", "particle 1.mp3"}},
    {7, "Phase_8", "the colour quiz", Exit::BackKey, {"TryAgain.mp3", "Correct.mp3"}},
};

RunOptions activitiesOptions() {
    RunOptions options;
    // The generated points and answers hold only for this list of random numbers, so a replay of
    // the script has to start from these same options.
    options.arc4random = kActivitiesArc4random;
    return options;
}

namespace {

using Point = std::pair<double, double>;

// Pause between two presses: every key or answer press locks the activity's
// touches for 0.5 s.
constexpr double kBetweenPresses = 0.6;

// The number words that the number quiz shows, for the numbers 1 to 10.
const char* const kNumberWords[10] = {"One", "Two",   "Three", "Four", "Five",
                                      "Six", "Seven", "Eight", "Nine", "Ten"};

// A script that grows line by line and can look at the state it reaches.
class Writer {
public:
    explicit Writer(RunOptions options) : options_(std::move(options)) {}

    // "# text", or a bare "#" for an empty text.
    void comment(const std::string& text) { text_ += text.empty() ? "#\n" : "# " + text + "\n"; }
    void blank() { text_ += "\n"; }
    // One command; a trailing newline in `line` is dropped.
    void command(std::string line) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        text_ += line + "\n";
    }
    void wait(double seconds) {
        char line[32];
        // %g drops trailing zeros, so 0.6 is written as "wait 0.6" and 2.0 as "wait 2".
        std::snprintf(line, sizeof line, "wait %g", seconds);
        command(line);
    }
    void tap(Point p) {
        char line[64];
        // One decimal place keeps the script short and its text stable; a centre at 512.34 is
        // written as 512.3.
        std::snprintf(line, sizeof line, "tap %.1f %.1f", p.first, p.second);
        command(line);
    }
    // Taps the middle of a node's box.
    void tapOn(const json& node) { tap(centreOf(node)); }

    // Runs the script so far followed by a dump, and returns that dump.
    json look() const {
        // Plays everything written so far from the start in a new headless run. The dump command
        // is added to a copy, so looking never changes the script. The cost grows with the script:
        // a full generation looks 13 times, once in each of the seven activities and twice more
        // for each of the three exits through the settings panel.
        RunResult run = runHeadless(text_ + "dump\n", options_);
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return run.lastDump();
    }

    const std::string& text() const { return text_; }

private:
    RunOptions options_;
    std::string text_;
};

// The first node of a dump whose image name starts with `prefix`.
json nodeWithImagePrefix(const json& dump, const std::string& prefix) {
    for (const json& node : dump.value("nodes", json::array())) {
        // rfind with position 0 can only match at the start of the name, which makes it a "starts
        // with" test.
        if (node.value("image", "").rfind(prefix, 0) == 0) return node;
    }
    // Records the failure without stopping the generator and hands back a null json in place of a
    // node.
    ADD_FAILURE() << "no node shows an image named " << prefix << "...";
    return json();
}

// Number of nodes whose image name starts with `prefix`.
int countImagePrefix(const json& dump, const std::string& prefix) {
    int n = 0;
    for (const json& node : dump.value("nodes", json::array())) {
        n += node.value("image", "").rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return n;
}

// The labels of a dump in the game's font at `size` points, left to right.
std::vector<json> labelsOfSize(const json& dump, double size) {
    std::vector<json> out;
    for (const json& node : findNodes(dump, "type", "Label")) {
        // An exact comparison of doubles, which suits the whole-number sizes asked for here, 110
        // and 150.
        if (node.value("font_size", 0.0) == size) out.push_back(node);
    }
    // Sorted by x because the caller joins the labels into a word, and the order of the nodes in a
    // dump is not relied on for reading order.
    std::sort(out.begin(), out.end(), [](const json& a, const json& b) {
        return a["pos"][0].get<double>() < b["pos"][0].get<double>();
    });
    return out;
}

std::string inQuotes(const std::string& s) {
    return "\"" + s + "\"";
}

// Presses two keys in turn: the first two of a keyboard's keys.
void pressTwoKeys(Writer& w, const json& dump, const std::string& firstImage,
                  const std::string& secondImage, const std::string& what) {
    w.comment("Two keys, " + what + ", 0.6 s apart: each sets off the particles and speaks.");
    w.tapOn(findNode(dump, "image", firstImage));
    w.wait(kBetweenPresses);
    w.tapOn(findNode(dump, "image", secondImage));
    // The wait after the second key matters as well: it lets the 0.5 s lock run out before the
    // script goes on to leave the activity.
    w.wait(kBetweenPresses);
}

// A wrong answer, then the right one, each a tap on a dump's node.
void wrongThenRight(Writer& w, const json& wrong, const std::string& wrongWhat, const json& right,
                    const std::string& rightWhat, double settle) {
    w.comment("Wrong: " + wrongWhat + ".");
    // Both nodes come from one dump taken before the first tap, so this relies on a wrong answer
    // leaving the right button where it was.
    w.tapOn(wrong);
    w.wait(kBetweenPresses);
    w.comment("Right: " + rightWhat + ".");
    w.tapOn(right);
    // Has to outlast the activity's reaction to a right answer, which differs from quiz to quiz;
    // hence the parameter.
    w.wait(settle);
}

void playLetterKeyboard(Writer& w, const json& dump) {
    pressTwoKeys(w, dump, "AtoZ_up_Bnt_btu_1.png", "AtoZ_up_Bnt_btu_2.png", "A then B");
}

void playWordSpelling(Writer& w, const json& dump) {
    std::string word;
    // The word is not known in advance but read off the screen: slots showing "C", "a" and "t"
    // give "Cat".
    for (const json& slot : labelsOfSize(dump, 110)) word += slot.value("text", "");
    // ASSERT macros return only from this function, and they need it to return void. After a
    // failure the generator still writes the way out and goes on to the next level.
    ASSERT_FALSE(word.empty()) << "no letter slots";
    ASSERT_EQ(word.find(' '), std::string::npos)
        << "the word " << inQuotes(word) << " cannot be typed: it has a space";
    auto key = [&](char letter) {
        // Keys are numbered from 1 and drawn without regard to case, so 'c' becomes 'C' and then
        // 3, the key AtoZ_up_Bnt_btu_3.png. The cast is there because toupper is undefined for
        // negative char values.
        const int n = std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1;
        return findNode(dump, "image", "AtoZ_up_Bnt_btu_" + std::to_string(n) + ".png");
    };
    // Only the first letter has to differ for the whole word to be wrong. Z does that for each
    // word except one that starts with Z, where A is used: "Zebra" is answered with "AAAAA".
    const char wrong = std::toupper(static_cast<unsigned char>(word[0])) == 'Z' ? 'A' : 'Z';
    w.comment("The word is " + inQuotes(word) + ". Wrong: " + std::string(1, wrong) + ", " +
              std::to_string(word.size()) + " times; the wrong word of full length empties");
    w.comment("the slots (\"TryAgain.mp3\").");
    // The answer is judged when the slots are full, so the wrong key is pressed once for each
    // letter; fewer presses would leave slots filled when the right word begins.
    for (std::size_t i = 0; i < word.size(); ++i) {
        w.tapOn(key(wrong));
        w.wait(kBetweenPresses);
    }
    w.comment("Right: the word's letters; particles at once, \"Correct.mp3\" 0.2 s later,");
    w.comment("the next word (a new scene, no transition) 1.11 s after the last letter.");
    for (std::size_t i = 0; i < word.size(); ++i) {
        w.tapOn(key(word[i]));
        // Between letters only the touch lock has to pass; after the last one, 1.6 s also covers
        // the 1.11 s until the next word.
        w.wait(i + 1 < word.size() ? kBetweenPresses : 1.6);
    }
}

void playPictureQuiz(Writer& w, const json& dump) {
    const std::vector<json> labels = labelsOfSize(dump, 110);
    // Used only in the script's comment. The taps go by the button images, so a missing label
    // gives "?" in the text and leaves the answers as they are.
    const std::string word = labels.empty() ? "?" : labels.front().value("text", "?");
    wrongThenRight(w, findNode(dump, "image", "Used_button_2.png"), "another picture",
                   findNode(dump, "image", "Used_button_1.png"),
                   "the picture of " + inQuotes(word) +
                       " (always on Used_button_1.png); the next question 1.5 s later",
                   2.0);
}

void playNumberKeyboard(Writer& w, const json& dump) {
    pressTwoKeys(w, dump, "main_number_B_1.png", "main_number_B_2.png", "1 then 2");
}

void playNumberQuiz(Writer& w, const json& dump) {
    // The size alone picks out the number word here; this quiz shows it at 150 points, where the
    // spelling and picture quizzes use 110.
    const std::vector<json> labels = labelsOfSize(dump, 150);
    ASSERT_FALSE(labels.empty()) << "no number word";
    const std::string shown = labels.front().value("text", "");
    const char* const* found = std::find(std::begin(kNumberWords), std::end(kNumberWords), shown);
    ASSERT_NE(found, std::end(kNumberWords)) << "not a number word: " << shown;
    // The list starts at "One", so the index plus one is the key: "Four" sits at index 3 and gives
    // key 4.
    const int right = static_cast<int>(found - std::begin(kNumberWords)) + 1;
    // Gives the next key and wraps at the end: 4 becomes 5 and 10 becomes 1. The result stays
    // within 1 to 10 and is never the right key.
    const int wrong = right % 10 + 1;
    auto key = [&](int n) {
        return findNode(dump, "image", "big_main_number_" + std::to_string(n) + ".png");
    };
    wrongThenRight(w, key(wrong), "key " + std::to_string(wrong) + " for " + inQuotes(shown),
                   key(right), "key " + std::to_string(right) + "; the next number 0.71 s later",
                   1.5);
}

void playCountingQuiz(Writer& w, const json& dump) {
    // The objects on screen are separate nodes that share this image prefix, so the number of
    // matching nodes is the answer.
    const int count = countImagePrefix(dump, "AtoZ_Used_Main_img");
    ASSERT_GE(count, 1) << "no objects";
    // The keys run from 1 to 10, so a higher count would have no button to tap.
    ASSERT_LE(count, 10) << "too many objects";
    const int wrong = count % 10 + 1;
    auto key = [&](int n) {
        return findNode(dump, "image", "big_main_number_" + std::to_string(n) + ".png");
    };
    wrongThenRight(w, key(wrong),
                   "key " + std::to_string(wrong) + " for " + std::to_string(count) + " objects",
                   key(count),
                   "key " + std::to_string(count) +
                       "; particles only, the next question (a new scene) 0.2 s later",
                   1.5);
}

void playColourQuiz(Writer& w, const json& dump) {
    const json picture = nodeWithImagePrefix(dump, "img_color_Used_");
    // The picture's tag is the number of the colour button that answers it. A node without a tag
    // reads as 0, which the next check rejects.
    const int right = picture.value("tag", 0);
    ASSERT_GE(right, 1) << "the picture carries no answer";
    // Button 2 answers none of the pictures.
    const int wrong = right == 2 ? 5 : 2;
    auto button = [&](int b) {
        return findNode(dump, "image", "color_Btn_" + std::to_string(b) + ".png");
    };
    wrongThenRight(
        w, button(wrong),
        "colour button " + std::to_string(wrong) + " for " +
            picture.value("image", std::string("?")),
        button(right),
        "colour button " + std::to_string(right) + "; its colour's name is spoken 0.71 s later",
        1.0);
}

// What the tour does inside each activity, by level (index 0 = level 1).
const std::function<void(Writer&, const json&)> kPlay[7] = {
    playLetterKeyboard, playWordSpelling, playPictureQuiz, playNumberKeyboard,
    playNumberQuiz,     playCountingQuiz, playColourQuiz};

// From a level screen that has faded in, into activity `level`.
void openLevel(Writer& w, int level) {
    if (level == 2) w.comment("Next arrow: level button 2 slides in.");
    if (level > 2) {
        w.comment("Next arrow " + std::to_string(level - 1) + " times, 1.1 s apart: level button " +
                  std::to_string(level) + " slides in.");
    }
    // The count starts from the first page on each visit: level 1 needs no tap and level 4 needs
    // three. This relies on the level screen showing level 1 again each time it is entered.
    for (int page = 1; page < level; ++page) {
        w.command(kTapNext);
        w.wait(1.1);
    }
    // This step has to follow the paging, because kTapLevel presses whichever level button is in
    // the middle. The first press only opens the popup; the press that enters the activity comes
    // further down, as for the other levels.
    if (level == 2) {
        w.comment("Level 2 is locked: its button opens the rate-us popup, and rate unlocks it");
        w.comment("(\"chack_lock_level\" = 2); the popup leaves 1 s later.");
        w.command(kTapLevel);
        w.wait(0.5);
        w.command(kTapRate);
        w.wait(1.2);
    }
    w.comment("The level button: its press (0.4 s), then the activity fades in (1 s).");
    w.command(kTapLevel);
    // Covers the 0.4 s press and the 1 s fade with 0.2 s to spare, so the dump taken next shows
    // the activity at rest.
    w.wait(1.6);
}

// From an activity back to a level screen that has faded in.
void leave(Writer& w, Exit exit) {
    if (exit == Exit::BackKey) {
        w.comment("Back key: the level screen fades in (1 s).");
        w.command("key back");
        w.wait(1.3);
        return;
    }
    w.comment("Settings panel: open it (its entries slide down; it takes no tap for 1 s),");
    w.comment("then its menu entry: the level screen 0.5 s later, behind a 0.3 s radial wipe.");
    w.tapOn(findNode(w.look(), "image", "Setting_Setting.png"));
    w.wait(1.1);
    // Needs a second look, taken after the wait: the menu entry has only then finished sliding
    // down, and a point from the first dump would not be its final place.
    w.tapOn(findNode(w.look(), "image", "Setting_Menu.png"));
    // Longer than the 0.5 s delay and the 0.3 s wipe together, so that the next arrow tap meets a
    // level screen that is ready.
    w.wait(1.3);
}

}  // namespace

std::string generateActivitiesScript() {
    // The script is built by playing it: each point comes from a dump of the text written so far,
    // run with these options. A changed wait or tap early on can therefore alter the points and
    // answers that follow, and the order of open, look, play and leave has to be kept.
    Writer w(activitiesOptions());
    for (const std::string& line : std::vector<std::string>{
             "A tour of the seven activities on a fresh data folder. Each is opened from the",
             "level screen, in level order, and gets one wrong and one right answer (two key",
             "presses in the two keyboards); levels 1, 3, 5 and 7 are left by the back key,",
             "levels 2, 4 and 6 by the settings panel's menu entry.",
             "",
             "Run: build/bin/tovimo --headless --script tests/e2e/data/activities.script \\",
             std::string("         --arc4random ") + kActivitiesArc4random + " --data DIR",
             "The question orders come from the phone's unseeded rand(), the picture quiz's",
             "answer place and the counting quiz's object picture from the --arc4random",
             "list: the points and answers below hold for a fresh run with exactly that list.",
             "",
             "Written by the generator in tests/e2e/activities_script.cpp from dumps of this",
             "run itself; e2e_tests fails when this file differs from what it writes.",
             "Screen points are in the 1024 x 768 design space.",
         }) {
        w.comment(line);
    }
    w.blank();
    w.comment(
        "The loading screen leaves at 10 s behind a 1 s fade; play fades to the level screen.");
    // The 10 s of loading and the 1 s fade make 11 s; the extra 0.2 s keeps the play tap clear of
    // the transition.
    w.wait(11.2);
    w.command(kTapPlay);
    w.wait(1.5);
    for (const Visit& visit : kVisits) {
        w.blank();
        w.comment("--- Level " + std::to_string(visit.level) + ": " + visit.what + " (" +
                  visit.layer + ") ---");
        openLevel(w, visit.level);
        // The look happens after openLevel() has waited for the fade, and its one dump supplies
        // the nodes for both the wrong and the right answer.
        kPlay[visit.level - 1](w, w.look());
        leave(w, visit.exit);
    }
    return w.text();
}

}  // namespace tovimo::test::e2e
