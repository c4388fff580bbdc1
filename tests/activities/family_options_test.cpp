// tests/activities/family_options_test.cpp - the family options for a
// child who cannot read yet, each switched on through the settings store and
// compared with a run where it is off (the scripted host's default).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>

#include "engine/audio/audio_engine.h"
#include "tests/activities/activity_session.h"

namespace activities_b {
namespace {

using tovimo::test::findNode;
using tovimo::test::findNodes;

const std::vector<std::string> kLetterWords = {
    "Apple", "Ball", "Cat",      "Dog",    "Elephant", "Frog",      "Grapes", "Hen",   "Ice Cream",
    "Jug",   "Kite", "Lion",     "Monkey", "Nose",     "Orange",    "Pot",    "Queen", "Rocket",
    "Sun",   "Tap",  "Umbrella", "Violin", "Well",     "Xylophone", "Yo Yo",  "Zebra"};
const std::vector<std::string> kNumberWords = {"One", "Two",   "Three", "Four", "Five",
                                               "Six", "Seven", "Eight", "Nine", "Ten"};

// One family option, switched on or off. Word spelling (level 2) is open.
RunOptions withOption(const char* key, bool on) {
    RunOptions options;
    options.arc4random = "3,14,15,92,65";
    options.dataDir = dataWith({{"chack_lock_level", 2}, {key, on ? 1 : 0}});
    return options;
}
constexpr const char* kReadAloud = "family_read_aloud";
constexpr const char* kLetterSlots = "family_letter_slots";
constexpr const char* kColourMarks = "family_colour_marks";
constexpr const char* kSpellingHelp = "family_spelling_help";
// Several options at once, each on or off.
RunOptions withOptions(std::map<std::string, int> keys) {
    RunOptions options;
    options.arc4random = "3,14,15,92,65";
    keys["chack_lock_level"] = 2;
    options.dataDir = dataWith(keys);
    return options;
}

std::string letterSound(const std::string& word) {
    const auto it = std::find(kLetterWords.begin(), kLetterWords.end(), word);
    EXPECT_NE(it, kLetterWords.end()) << word;
    return "Latter_name_" + std::to_string(it - kLetterWords.begin() + 1) + ".mp3";
}
std::string numberSound(int n) {
    return "Number_name_" + std::to_string(n) + ".mp3";
}

// The letter slots of word spelling, left to right (the outlines left out).
std::vector<json> letterSlots(const json& dump) {
    std::vector<json> out;
    for (const json& label : findNodes(dump, "font", "Bobbleboddy.ttf"))
        if (label.value("text", std::string()) != "_") out.push_back(label);
    std::sort(out.begin(), out.end(),
              [](const json& a, const json& b) { return a["pos"][0] < b["pos"][0]; });
    return out;
}
std::string slotWord(const json& dump) {
    std::string word;
    for (const json& slot : letterSlots(dump)) word += slot.value("text", std::string());
    return word;
}

// What read aloud says when a question appears: sound files with their
// times after the scene was built.
struct Spoken {
    std::string file;
    double after;
};
struct ReadAloudCase {
    const char* name;
    int level;
    const char* layer;
    // From a dump of the opened activity: what read aloud says, and when.
    std::vector<Spoken> (*expected)(const json& dump);
};

void PrintTo(const ReadAloudCase& c, std::ostream* os) {
    *os << c.name;
}

const ReadAloudCase kReadAloudCases[] = {
    // The word and its number of letters (a space is none).
    {"WordSpelling", 2, "Phase_2",
     [](const json& dump) {
         const std::string word = slotWord(dump);
         const int letters = static_cast<int>(
             std::count_if(word.begin(), word.end(), [](char c) { return c != ' '; }));
         return std::vector<Spoken>{{letterSound(word), 1.3}, {numberSound(letters), 2.9}};
     }},
    // The word, after the spoken request to choose (at 1 s).
    {"PictureQuiz", 3, "Phase_3",
     [](const json& dump) {
         return std::vector<Spoken>{{letterSound(labelOfSize(dump, 110)["text"]), 2.4}};
     }},
    // The first number, which is otherwise never said.
    {"NumberWordQuiz", 5, "Phase_5",
     [](const json& dump) {
         const std::string word = labelOfSize(dump, 150)["text"];
         const auto it = std::find(kNumberWords.begin(), kNumberWords.end(), word);
         EXPECT_NE(it, kNumberWords.end()) << word;
         return std::vector<Spoken>{
             {numberSound(static_cast<int>(it - kNumberWords.begin()) + 1), 1.0}};
     }},
};

class ReadAloud : public ::testing::TestWithParam<ReadAloudCase> {};

// On, each sound comes once at its time; off, none of them in the first
// 3.5 s of the question.
TEST_P(ReadAloud, SpeaksTheNewQuestionWhenItAppears) {
    const ReadAloudCase& c = GetParam();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        Session s(withOption(kReadAloud, on));
        openActivity(s, c.level);
        s.dump();
        s.wait(2.5);
        const RunResult run = s.run();
        const std::vector<double> starts = sceneStarts(run, c.layer);
        ASSERT_EQ(starts.size(), 1u);
        const double built = starts[0];
        ASSERT_LT(built + 3.5, s.now());
        for (const Spoken& want : c.expected(run.dump(0))) {
            SCOPED_TRACE(want.file);
            std::vector<double> at;
            for (const Sound& sound : soundsFrom(run, built))
                if (sound.file == want.file && sound.t < built + 3.5) at.push_back(sound.t);
            if (!on) {
                EXPECT_TRUE(at.empty());
                continue;
            }
            ASSERT_EQ(at.size(), 1u);
            EXPECT_NEAR(at[0] - built, want.after, kTimeSlack);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Activities, ReadAloud, ::testing::ValuesIn(kReadAloudCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Seconds that the bundled sound `file` lasts, as the game reckons it.
double voiceSeconds(const std::string& file) {
    return engine::soundFileSeconds(std::string(TOVIMO_ASSETS_DIR) + "/" + file);
}

// In the picture quiz, a right answer before the first word is read makes
// the cheer's word the only one, said once the cheer has ended (0.71 s after
// the tap at the soonest); the next question's word is read once it has
// grown in, 0.5 s after it appears, and once the cheer's word has ended.
TEST(ReadAloud, PictureQuizReadsEachNextWordAndNeverTwice) {
    Session s(withOption(kReadAloud, true));
    openActivity(s, 3);
    const json first = s.look();
    const std::string firstWord = letterSound(labelOfSize(first, 110)["text"]);
    const double tapped = s.now();
    s.tapNode("image", "Used_button_1.png");  // button 0 always holds the right picture
    s.wait(1.6);
    s.dump();
    s.wait(2.0);
    const RunResult run = s.run();

    EXPECT_EQ(countSounds(run, firstWord, 0.0), 1) << "said once, by the cheer";
    const double cheer = firstSound(run, "Correct.mp3", tapped).t;
    const double cheerWord = firstSound(run, firstWord, tapped).t;
    const double wordAt = std::max(0.71, cheer - tapped + voiceSeconds("Correct.mp3") + 0.05);
    EXPECT_NEAR(cheerWord - tapped, wordAt, 2 * kTimeSlack);
    const std::string nextSound = letterSound(labelOfSize(run.dump(0), 110)["text"]);
    ASSERT_NE(nextSound, firstWord);
    const double nextAt = std::max(1.5 + 0.5, cheerWord - tapped + voiceSeconds(firstWord) + 0.05);
    EXPECT_NEAR(firstSound(run, nextSound, tapped).t - tapped, nextAt, 2 * kTimeSlack);
    EXPECT_EQ(countSounds(run, nextSound, tapped), 1);
}

// --- one voice at a time ------------------------------------------------------

// A voice as the trace shows it: started at `from`, heard until `to` (its
// length, or the "sfx_stop" that cut it).
struct HeardVoice {
    std::string file;
    double from;
    double to;
};

// The files that speak: letters, words, numbers, prompts and the two answers
// (their cheers speak too).
bool isVoice(const std::string& file) {
    static const std::regex kVoice(
        R"((Latter_\d+|Latter_name_\d+|Number_name_\d+|Color_name_\d+|Color_L_\d+)\.mp3|)"
        R"(Correct\.mp3|TryAgain\.mp3|Select The Right Image\.mp3|How many\.mp3|)"
        R"(Do you See\.mp3|what color of the\.mp3)");
    return std::regex_match(file, kVoice);
}

// Every voice of the run from `from` on, in order, each cut where a stop
// names its file (the oldest of that name still sounding).
std::vector<HeardVoice> heardVoices(const RunResult& run, double from) {
    std::vector<HeardVoice> out;
    for (const json& e : run.events) {
        const std::string ev = e.value("ev", std::string());
        if (ev != "sfx" && ev != "sfx_stop") continue;
        const double t = e["t"].get<double>();
        const std::string file = e.value("file", std::string());
        if (t < from - 1e-9 || !isVoice(file)) continue;
        if (ev == "sfx") {
            out.push_back({file, t, t + voiceSeconds(file)});
            continue;
        }
        for (HeardVoice& v : out) {
            if (v.file == file && v.to > t) {
                v.to = t;
                break;
            }
        }
    }
    return out;
}

// A child who taps as fast as the touch lock lets taps through, cycling
// through the activity's keys or answers and now and then the shown word.
struct FastChildCase {
    const char* name;
    int level;
    // The targets in the order the child taps them, from the opened dump.
    std::vector<Point> (*targets)(const json& dump);
    // What shows the word (a tap on it says it again); null where nothing does.
    Point (*word)(const json& dump);
    // Whether a word's "letter, word" comes again while the child taps.
    bool wordAgain = true;
    // Read aloud on (spelling help is on in every case).
    bool readAloud = true;
    // The voices that answer the child's taps.
    const char* answer = R"(TryAgain\.mp3|Correct\.mp3)";
};

void PrintTo(const FastChildCase& c, std::ostream* os) {
    *os << c.name;
}

Point middleOfImage(const json& dump, const std::string& image) {
    return middle(findNode(dump, "image", image));
}

// The word's letters right first (a cheer and the next word), then wrong
// letters over and over (try again and the word again).
std::vector<Point> spellingKeys(const json& dump) {
    std::vector<Point> keys;
    for (char c : slotWord(dump)) {
        if (c == ' ') continue;
        const int n = std::toupper(static_cast<unsigned char>(c)) - 'A' + 1;
        keys.push_back(middleOfImage(dump, "AtoZ_up_Bnt_btu_" + std::to_string(n) + ".png"));
    }
    for (int n : {17, 26, 24, 10, 17, 26, 24, 10, 17, 26, 24, 10})
        keys.push_back(middleOfImage(dump, "AtoZ_up_Bnt_btu_" + std::to_string(n) + ".png"));
    return keys;
}
// The word's picture of the letter activities.
Point shownPicture(const json& dump) {
    for (const json& node : findNodes(dump, "type", "Sprite")) {
        const std::string image = node.value("image", std::string());
        if (image.rfind("AtoZ_Used_Main_img", 0) == 0) return middle(node);
    }
    ADD_FAILURE() << "no picture";
    return Point{};
}
// The number quizzes' ten keys.
std::vector<Point> tenBigKeys(const json& dump) {
    std::vector<Point> keys;
    for (int n = 1; n <= 10; ++n)
        keys.push_back(middleOfImage(dump, "big_main_number_" + std::to_string(n) + ".png"));
    return keys;
}

const FastChildCase kFastChildCases[] = {
    {"WordSpelling", 2, spellingKeys, shownPicture},
    // The four answers in turn: right and wrong ones as they fall.
    {"PictureQuiz", 3,
     [](const json& dump) {
         std::vector<Point> answers;
         for (int k = 1; k <= 4; ++k)
             answers.push_back(middleOfImage(dump, "Used_button_" + std::to_string(k) + ".png"));
         return answers;
     },
     [](const json& dump) { return middle(labelOfSize(dump, 110)); }},
    // The ten keys in turn (this quiz never locks taps).
    {"NumberWordQuiz", 5, tenBigKeys,
     [](const json& dump) { return middle(labelOfSize(dump, 150)); }, false},
    // Every key in turn: each says its letter and word.
    {"LetterKeyboard", 1,
     [](const json& dump) {
         std::vector<Point> keys;
         for (int n = 1; n <= 26; ++n)
             keys.push_back(middleOfImage(dump, "AtoZ_up_Bnt_btu_" + std::to_string(n) + ".png"));
         return keys;
     },
     shownPicture, true, true, R"(Latter_name_\d+\.mp3)"},
    {"NumberKeyboard", 4,
     [](const json& dump) {
         std::vector<Point> keys;
         for (int n = 1; n <= 20; ++n)
             keys.push_back(middleOfImage(dump, "main_number_B_" + std::to_string(n) + ".png"));
         return keys;
     },
     nullptr, false, true, R"(Number_name_\d+\.mp3)"},
    // The question's prompts run in turn ("How many", the object, "do you
    // see?") while the child answers.
    {"CountingQuiz", 6, tenBigKeys, nullptr},
    {"ColourQuiz", 7,
     [](const json& dump) {
         std::vector<Point> paints;
         for (int n = 1; n <= 10; ++n)
             paints.push_back(middleOfImage(dump, "color_Btn_" + std::to_string(n) + ".png"));
         return paints;
     },
     nullptr, false},
    // Spelling help alone also keeps its voices in turn.
    {"WordSpellingHelpAlone", 2, spellingKeys, shownPicture, true, false},
};

class FastChild : public ::testing::TestWithParam<FastChildCase> {};

// With read aloud and spelling help on, in every activity, no two voices
// ever sound at once: what is read aloud waits for the others, and stops
// when the child answers. 12 s of taps, one every 0.1 s (the lock drops the
// ones it holds back), every fifth on the word where a tap says it.
TEST_P(FastChild, NeverHearsTwoVoicesAtOnce) {
    const FastChildCase& c = GetParam();
    Session s(withOptions({{kReadAloud, c.readAloud ? 1 : 0}, {kSpellingHelp, 1}}));
    openActivity(s, c.level);
    s.wait(0.3);  // into the first word's turn, so that answers cut it
    const json opened = s.look();
    const std::vector<Point> targets = c.targets(opened);
    ASSERT_FALSE(targets.empty());
    const double from = s.now();
    for (int k = 0; k < 120; ++k) {
        const Point target = targets[static_cast<std::size_t>(k) % targets.size()];
        s.tap(k % 5 == 4 && c.word ? c.word(opened) : target);
        s.frames(6);
    }
    s.wait(4.0);
    const RunResult run = s.run();

    const std::vector<HeardVoice> voices = heardVoices(run, from - 3.0);
    ASSERT_GT(voices.size(), 10u);
    int answers = 0, again = 0;
    const std::regex answer(c.answer);
    for (const HeardVoice& v : voices) {
        answers += v.from > from && std::regex_match(v.file, answer);
        again += v.from > from && v.file.rfind("Latter_name_", 0) == 0;
    }
    EXPECT_GT(answers, 0) << "the child was answered";
    if (c.wordAgain) {
        EXPECT_GT(again, 0) << "the word came again";
    }
    // The longest stretch in which two voices sound at once, and which.
    double longest = 0.0;
    std::string pair;
    for (std::size_t i = 0; i < voices.size(); ++i) {
        EXPECT_LE(voices[i].from, voices[i].to);
        for (std::size_t j = 0; j < i; ++j) {
            const double both = std::min(voices[i].to, voices[j].to) - voices[i].from;
            if (both <= longest) continue;
            longest = both;
            pair = voices[j].file + " and " + voices[i].file + " at " +
                   std::to_string(voices[i].from) + " s";
        }
    }
    EXPECT_LE(longest, 1e-6) << "two voices sound together for " << longest << " s: " << pair;
}

INSTANTIATE_TEST_SUITE_P(Activities, FastChild, ::testing::ValuesIn(kFastChildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without read aloud (the scripted host's default) the answers never cut a
// voice: the trace has no stop at all.
TEST(FastChild, WithoutReadAloudNothingIsCut) {
    Session s(withOption(kReadAloud, false));
    openActivity(s, 3);
    const json opened = s.look();
    for (int k = 0; k < 20; ++k) {
        s.tap(middleOfImage(opened, "Used_button_" + std::to_string(k % 4 + 1) + ".png"));
        s.frames(6);
    }
    EXPECT_TRUE(s.run().all("sfx_stop").empty());
}

// Letter slots: a faint line under each letter's slot (none for a space),
// hidden while its slot shows a letter and back when a wrong word empties
// the slots; off, no line at all.
TEST(LetterSlots, OutlineEachEmptySlot) {
    Session off(withOption(kLetterSlots, false));
    openActivity(off, 2);
    EXPECT_TRUE(findNodes(off.look(), "text", "_").empty());

    Session s(withOption(kLetterSlots, true));
    openActivity(s, 2);
    const json opened = s.look();
    const std::string word = slotWord(opened);
    ASSERT_FALSE(word.empty());
    // Type the first letter right, then wrong letters up to the word's end.
    auto keyOf = [](char c) {
        return "AtoZ_up_Bnt_btu_" + std::to_string(std::toupper(c) - 'A' + 1) + ".png";
    };
    s.tapNode("image", keyOf(word[0])).wait(0.6);
    const int typed = s.dump();
    const std::size_t letters = static_cast<std::size_t>(
        std::count_if(word.begin(), word.end(), [](char c) { return c != ' '; }));
    for (std::size_t i = 1; i < letters; ++i) s.tapNode("image", keyOf('Q')).wait(0.6);
    const int emptied = s.dump();
    const RunResult run = s.run();

    std::vector<json> lines = findNodes(opened, "text", "_");
    std::sort(lines.begin(), lines.end(),
              [](const json& a, const json& b) { return a["pos"][0] < b["pos"][0]; });
    ASSERT_EQ(lines.size(), letters);
    const std::vector<json> slots = letterSlots(opened);
    std::size_t line = 0;
    for (std::size_t j = 0; j < slots.size(); ++j) {
        if (word[j] == ' ') continue;
        SCOPED_TRACE(j);
        const json& outline = lines[line++];
        EXPECT_EQ(outline["pos"], slots[j]["pos"]) << "under its slot";
        EXPECT_EQ(outline["visible"], true);
        EXPECT_LT(outline["color"][0].get<int>(), 255) << "drawn faint, not white";
        // Its contrast with the screen is LetterSlotLinesStandOutFromTheScreen's.
        EXPECT_GT(outline["color"][0].get<int>(), 100) << "lighter than the black letters";
    }
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const json& a = lines[k - 1]["box"];
        EXPECT_LT(a[0].get<double>() + a[2].get<double>(), lines[k]["box"][0].get<double>())
            << "neighbouring lines stay apart";
    }

    const std::vector<json> afterOne =
        findNodes(run.dump(static_cast<std::size_t>(typed)), "text", "_");
    ASSERT_EQ(afterOne.size(), letters);
    int hidden = 0;
    for (const json& outline : afterOne) {
        if (outline["visible"] == false) {
            ++hidden;
            EXPECT_EQ(outline["pos"], lines[0]["pos"]) << "the typed slot's line";
        }
    }
    EXPECT_EQ(hidden, 1);
    for (const json& outline : findNodes(run.dump(static_cast<std::size_t>(emptied)), "text", "_"))
        EXPECT_EQ(outline["visible"], true);
}

// The marks of a dump, by the button (color_Btn_k.png, k = 1..10)
// they are drawn on.
std::map<int, json> marksByButton(const json& dump) {
    std::map<int, json> marks;
    for (int k = 1; k <= 10; ++k) {
        const json button = findNode(dump, "image", "color_Btn_" + std::to_string(k) + ".png");
        for (const json& node : dump["nodes"]) {
            const std::string path = node.value("path", std::string());
            if (path.rfind(button.value("path", std::string()) + ".", 0) == 0) marks[k] = node;
        }
    }
    return marks;
}

// Colour marks: each paint button carries the mark of its colour
// ("Colour_Mark_b.png") in the middle of its paint, smaller than the button;
// off, the buttons carry nothing. A tap on a mark is a tap on its button.
TEST(ColourMarks, EachPaintButtonCarriesTheMarkOfItsColour) {
    Session off(withOption(kColourMarks, false));
    openActivity(off, 7);
    EXPECT_TRUE(marksByButton(off.look()).empty());

    Session on(withOption(kColourMarks, true));
    openActivity(on, 7);
    const json dump = on.look();
    const std::map<int, json> marks = marksByButton(dump);
    ASSERT_EQ(marks.size(), 10u);
    for (const auto& [k, mark] : marks) {
        SCOPED_TRACE(k);
        EXPECT_EQ(mark.value("image", std::string()), "Colour_Mark_" + std::to_string(k) + ".png");
        const json button = findNode(dump, "image", "color_Btn_" + std::to_string(k) + ".png");
        const Point mid = middle(mark), centre = middle(button);
        EXPECT_NEAR(mid.first, centre.first, 1.0);
        EXPECT_NEAR(mid.second, centre.second, 1.0);
        EXPECT_LT(mark["box"][2].get<double>(), button["box"][2].get<double>() / 2);
        EXPECT_LT(mark["box"][3].get<double>(), button["box"][3].get<double>());
    }

    const double from = on.now();
    on.tap(middle(marks.at(3))).wait(0.3);
    const RunResult run = on.run();
    const std::vector<std::string> logs = logsFrom(run, 0.0);
    EXPECT_TRUE(std::none_of(logs.begin(), logs.end(), [](const std::string& l) {
        return l.find("Colour_Mark") != std::string::npos;
    })) << "every mark image is bundled";
    const std::vector<std::string> afterTap = logsFrom(run, from);
    EXPECT_TRUE(std::any_of(afterTap.begin(), afterTap.end(), [](const std::string& l) {
        return l.rfind("mg_Main->getTag()=", 0) == 0;
    })) << "the tap on the mark was judged as a tap on its button";
}

// Without the mark images the buttons carry the missing-image placeholder,
// each image named once in the log, and the quiz plays on.
TEST(ColourMarks, MissingMarkImagesShowThePlaceholder) {
    namespace fs = std::filesystem;
    const fs::path folder = tovimo::test::makeTempDir();
    for (const fs::directory_entry& entry : fs::directory_iterator(tovimo::test::bundledAssets())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Colour_Mark_", 0) != 0)
            fs::create_symlink(fs::absolute(entry.path()), folder / name);
    }
    RunOptions options = withOption(kColourMarks, true);
    options.assetsDir = folder.string();
    Session s(options);
    openActivity(s, 7);
    const std::map<int, json> marks = marksByButton(s.look());
    ASSERT_EQ(marks.size(), 10u);
    const double from = s.now();
    s.tap(middle(marks.at(3))).wait(0.3);
    const RunResult run = s.run();

    const std::vector<std::string> logs = logsFrom(run, 0.0);
    for (int k = 1; k <= 10; ++k) {
        const std::string line = "Image \"Colour_Mark_" + std::to_string(k) +
                                 ".png\" is missing or unreadable; using a placeholder";
        EXPECT_EQ(std::count(logs.begin(), logs.end(), line), 1) << k;
    }
    const std::vector<std::string> afterTap = logsFrom(run, from);
    EXPECT_TRUE(std::any_of(afterTap.begin(), afterTap.end(), [](const std::string& l) {
        return l.rfind("mg_Main->getTag()=", 0) == 0;
    }));
}

// --- spelling help ------------------------------------------------------------

constexpr const char* kHintGlow = "Spell_hint_glow.png";

int letterNumber(char c) {
    return std::toupper(static_cast<unsigned char>(c)) - 'A' + 1;
}
std::string letterKey(char c) {
    return "AtoZ_up_Bnt_btu_" + std::to_string(letterNumber(c)) + ".png";
}
std::string letterVoice(char c) {
    return "Latter_" + std::to_string(letterNumber(c)) + ".mp3";
}
std::string lettersOf(const std::string& word) {
    std::string out;
    for (char c : word)
        if (c != ' ') out += c;
    return out;
}

// With spelling help the word is followed by the letter to find (never by
// the count); each key press is followed by the next letter to find, and a
// wrong word by "Try again", the word and its first letter. Each voice is
// heard whole, one after the other.
TEST(SpellingHelp, SaysTheLetterToFindAfterTheWordAndAfterEveryKey) {
    Session s(withOptions({{kSpellingHelp, 1}}));
    openActivity(s, 2);
    const json opened = s.look();
    const std::string word = slotWord(opened);
    const std::string letters = lettersOf(word);
    ASSERT_GE(letters.size(), 2u) << word;
    // A letter the word lacks, in either case.
    char wrong = 'Q';
    for (char c : {'Q', 'Z', 'X', 'J'})
        if (std::none_of(letters.begin(), letters.end(),
                         [c](char l) { return letterNumber(l) == letterNumber(c); }))
            wrong = c;
    const double from = s.now() - 2.0;

    std::vector<std::string> want = {letterSound(word), letterVoice(letters[0])};
    s.wait(6.0).tapNode("image", letterKey(letters[0])).wait(1.5);
    want.push_back(letterVoice(letters[0]));
    want.push_back(letterVoice(letters[1]));
    for (std::size_t i = 1; i < letters.size(); ++i) {
        s.tap(middleOfImage(opened, letterKey(wrong))).wait(1.5);
        want.push_back(letterVoice(wrong));
        if (i + 1 < letters.size()) {
            want.push_back(letterVoice(letters[i + 1]));
        } else {
            for (const std::string& again :
                 {std::string("TryAgain.mp3"), letterSound(word), letterVoice(letters[0])})
                want.push_back(again);
        }
    }
    s.wait(5.0);
    const RunResult run = s.run();

    std::vector<std::string> heard, cut;
    for (const HeardVoice& v : heardVoices(run, from)) {
        heard.push_back(v.file);
        if (v.to - v.from < voiceSeconds(v.file) - 1e-6) cut.push_back(v.file);
    }
    EXPECT_EQ(heard, want) << word;
    // Only the last wrong letter is cut, by "Try again".
    EXPECT_EQ(cut, std::vector<std::string>{letterVoice(wrong)});
}

// A child who cannot read, and taps only a key that glows, spells every
// word it meets: each glow comes 4 s after the last voice ended and stands
// on the key of the letter to find, so no word is ever wrong. Every quarter
// of a second the child looks for a glow and taps it (a touch happens only
// when one shows). Each scene draws a fresh order, so words come again;
// 2000 s of play meet 25 of the 26 words (the phone's random sequence
// brings "Ball" only later), spaces and double letters among them.
TEST(SpellingHelp, AChildWhoTapsOnlyTheGlowingKeySpellsEveryWord) {
    Session s(withOptions({{kSpellingHelp, 1}}));
    openActivity(s, 2);
    const double opened = s.now();
    constexpr double kLook = 0.25;
    for (int k = 0; k < 8000; ++k) s.wait(kLook).tapImage(kHintGlow);
    const RunResult run = s.run();

    // The word each scene shows (said as it opens) and the words spelled
    // (said after the cheer).
    const std::vector<HeardVoice> voices = heardVoices(run, 0.0);
    const std::vector<double> scenes = sceneStarts(run, "Phase_2");
    std::vector<std::string> shown, spelled;
    std::size_t scene = 0;
    double lastCheer = -1.0;
    for (const HeardVoice& v : voices) {
        EXPECT_NE(v.file, "TryAgain.mp3") << "a wrong word at " << v.from;
        if (v.file == "Correct.mp3") lastCheer = v.from;
        if (v.file.rfind("Latter_name_", 0) != 0) continue;
        if (lastCheer >= 0.0) {
            spelled.push_back(v.file);
            lastCheer = -1.0;
        } else if (scene < scenes.size() && v.from > scenes[scene]) {
            shown.push_back(v.file);
            ++scene;
        }
    }
    ASSERT_GE(shown.size(), 2u);
    // The last scene may still be open.
    if (spelled.size() + 1 == shown.size()) shown.pop_back();
    EXPECT_EQ(spelled, shown) << "every word shown was spelled, in turn";
    const std::set<std::string> met(shown.begin(), shown.end());
    for (const char* w : {"Ice Cream", "Yo Yo", "Apple", "Well", "Xylophone"})
        EXPECT_TRUE(met.count(letterSound(w))) << w << " was met";

    // Each tap (its logged touch) came once the glow showed: 4 s after the
    // voice before it ended, and within one look of that.
    int taps = 0;
    for (const json& e : run.events) {
        if (e.value("ev", std::string()) != "log") continue;
        if (e.value("text", std::string()).rfind("X=", 0) != 0) continue;
        const double t = e["t"].get<double>();
        if (t < opened) continue;  // the way into the activity
        double quiet = 0.0;
        for (const HeardVoice& v : voices)
            if (v.from < t - 1e-9) quiet = std::max(quiet, v.to);
        EXPECT_GE(t - quiet, 4.0 - kTimeSlack) << "a tap at " << t;
        EXPECT_LE(t - quiet, 4.0 + kLook + 2 * kTimeSlack) << "a tap at " << t;
        ++taps;
    }
    EXPECT_GT(taps, 100);
}

}  // namespace
}  // namespace activities_b
