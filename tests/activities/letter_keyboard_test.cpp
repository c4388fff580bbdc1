// tests/activities/letter_keyboard_test.cpp - activity 1, the letter
// keyboard.
#include "tests/activities/activity_steps.h"

namespace tovimo::test::activities {
namespace {

// Where each key sprite is drawn: its key point moved 20 down.
const std::pair<double, double> kKeySprites[26] = {
    {258, 298}, {364, 296}, {468, 296}, {572, 297}, {681, 296}, {783, 298}, {202, 247},
    {309, 244}, {413, 244}, {517, 245}, {622, 246}, {734, 247}, {841, 250}, {189, 199},
    {297, 196}, {410, 194}, {517, 192}, {628, 193}, {743, 194}, {851, 196}, {245, 150},
    {366, 146}, {482, 144}, {588, 144}, {705, 146}, {820, 147}};

// Each test writes one text script of steps, runs it whole, and only then checks the result. Dumps
// are numbered from 0 in the order the script asks for them, so adding or moving a "dump" step
// shifts the index used by the checks below it.
class LetterKeyboard : public ::testing::Test {
protected:
    static const json& probe() { return probeDump(1); }
    // Letters count from 0 while sound and picture files count from 1: letter 2 is C, with
    // "Latter_name_3.mp3" and "AtoZ_Used_Main_img3.png". The tap is worked out from the probe's
    // dump, so it suits only runs in which the keys stand where the probe has them.
    static std::string tapKey(int letter) { return tapImage(probe(), keyUp(letter)); }
    static std::string enter() { return toActivity(1); }
};

TEST_F(LetterKeyboard, OpensWithTheAppleAndTheKeyboardAsLaidOut) {
    const json& dump = probe();
    for (int i = 0; i < 26; ++i) {
        json key = findNode(dump, "image", keyUp(i));
        EXPECT_EQ(pairOf(key, "pos"), kKeySprites[i]) << "key " << i;
        EXPECT_EQ(key["scale"], json::array({0.95, 0.95})) << "key " << i;
    }
    json picture = findNode(dump, "image", "AtoZ_Used_Main_img1.png");
    EXPECT_EQ(picture["pos"], json::array({333.0, 585.0}));
    EXPECT_EQ(picture["actions"], 1);  // the pulse
    json word = findNode(dump, "text", "Apple");
    EXPECT_EQ(word["pos"], json::array({634.0, 580.0}));
    EXPECT_EQ(word["color"], json::array({0, 0, 0}));
    EXPECT_EQ(word["font"], "Bobbleboddy.ttf");
    EXPECT_DOUBLE_EQ(word["font_size"].get<double>(), 110.0);
}

TEST_F(LetterKeyboard, APressShowsTheWordPlaysItsSoundsAndFlashesTheKey) {
    // C: n = 3, "Cat".
    RunResult run = runOk(enter() + "dump\n" + tapKey(2) + "frames 9\ndump\nframes 6\ndump\n");
    // Dump 0 is taken just before the tap, so its time cuts off whatever was heard while walking
    // to the keyboard.
    const double before = dumpTime(run, 0);
    std::vector<Sound> played = soundsFrom(run, before);
    // An assertion that ends the test, because the checks below index both entries.
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].file, "particle 1.mp3");
    EXPECT_EQ(played[1].file, "Latter_name_3.mp3");
    EXPECT_EQ(played[0].t, played[1].t);  // they start together

    json pressed = run.dump(1);
    EXPECT_EQ(findNodes(pressed, "image", "AtoZ_Used_Main_img3.png").size(), 1u);
    json word = findNode(pressed, "text", "Cat");
    EXPECT_EQ(word["scale"], json::array({1.0, 1.0}));
    json burst = findNode(pressed, "type", "Particles");
    EXPECT_EQ(burst["pos"], json::array({512.0, 384.0}));
    EXPECT_EQ(burst["z"], 1000);
    json key = findNode(pressed, "image", keyDown(2));
    EXPECT_EQ(key["scale"], json::array({0.95, 0.95}));
    // The pressed image replaces the normal one; it is not laid over it.
    EXPECT_EQ(findNodes(pressed, "image", keyUp(2)).size(), 0u);
    // 0.25 s after the press the key is back to its normal image.
    json after = run.dump(2);
    EXPECT_EQ(findNodes(after, "image", keyUp(2)).size(), 1u);
    EXPECT_EQ(findNodes(after, "image", keyDown(2)).size(), 0u);
}

TEST_F(LetterKeyboard, LongWordsAreShownSmaller) {
    struct Case {
        int letter;
        const char* word;
        double scale;
        bool fits;  // false: too wide for the room beside the picture at that scale
    };
    // X then Y: Y goes back to full size. A at the start repeats the apple.
    const Case cases[] = {{0, "Apple", 1.0, true},      {4, "Elephant", 0.8, true},
                          {8, "Ice Cream", 0.8, false}, {23, "Xylophone", 0.8, false},
                          {24, "Yo Yo", 1.0, true},     {2, "Cat", 1.0, true}};
    // All presses share one visit, so each case also shows that the word, scale and picture of the
    // case before it are replaced. One dump per case keeps dump n in step with cases[n].
    std::string script = enter();
    for (const Case& c : cases) script += tapKey(c.letter) + "wait 0.6\ndump\n";
    RunResult run = runOk(script);
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        json dump = run.dump(n);
        json word = findNode(dump, "text", c.word);
        if (c.fits) {
            EXPECT_EQ(word["scale"], json::array({c.scale, c.scale})) << c.word;
        } else {
            // Written smaller still, so that it stays clear of the picture.
            EXPECT_LT(word["scale"][0].get<double>(), c.scale) << c.word;
            // Together the two bounds leave an open range: a word marked as not fitting must be
            // drawn above 0.6 and below 0.8, and exactly 0.8 fails.
            EXPECT_GT(word["scale"][0].get<double>(), 0.6) << c.word;
        }
        const std::string picture = "AtoZ_Used_Main_img" + std::to_string(c.letter + 1) + ".png";
        EXPECT_EQ(findNodes(dump, "image", picture).size(), 1u) << c.word;
    }
    // Every press played its letter's sound and the particle sound.
    const double opened = openedAt(run, "phase_1");
    // The end time 1e9 simply means up to the end of the run.
    std::vector<std::string> played = sfxBetween(run, opened, 1e9);
    EXPECT_EQ(std::count(played.begin(), played.end(), "particle 1.mp3"),
              static_cast<long>(std::size(cases)));
    // A is tapped once, so a count of 1 also shows that opening on the apple does not speak the
    // letter: that would make it 2.
    EXPECT_EQ(std::count(played.begin(), played.end(), "Latter_name_1.mp3"), 1);
}

TEST_F(LetterKeyboard, ATapOnTwoKeysPressesOnlyTheEarlierLetter) {
    struct Case {
        int first, second;
    };
    // With key pictures larger than the bundled ones, the boxes of O/U, R/Y
    // and S/Z overlap.
    RunOptions options;
    options.assetsDir = overlappingKeyAssets();
    // The overlap has to be computed from a dump with the larger pictures, since the bundled key
    // boxes do not even touch.
    const json& keys = overlappingKeysProbe(1);
    for (Case c : {Case{14, 20}, Case{17, 24}, Case{18, 25}}) {
        const std::string tap = tapOnOverlap(findNode(keys, "image", keyUp(c.first)),
                                             findNode(keys, "image", keyUp(c.second)));
        RunResult run = runOk(enter() + "dump\n" + tap + "frames 3\ndump\n", options);
        std::vector<std::string> played = sfxBetween(run, dumpTime(run, 0), 1e9);
        const std::string first = "Latter_name_" + std::to_string(c.first + 1) + ".mp3";
        // Comparing the whole list also rules out the second key: for O and U it must be the burst
        // and "Latter_name_15.mp3", with no "Latter_name_21.mp3" after them.
        EXPECT_EQ(played, (std::vector<std::string>{"particle 1.mp3", first})) << first;
        json dump = run.dump(1);
        EXPECT_EQ(findNodes(dump, "image", keyDown(c.first)).size(), 1u);
        // The later key still shows its normal image 3 frames after the tap, when a pressed key
        // would still be flashing.
        EXPECT_EQ(findNodes(dump, "image", keyUp(c.second)).size(), 1u);
        EXPECT_EQ(findNodes(dump, "text", kWords[static_cast<std::size_t>(c.first)]).size(), 1u);
    }
}

// The tap at x = 311 is the middle of the gap, 5.5 points from either key.
TEST_F(LetterKeyboard, ATapBetweenKeysChangesNothingAndSetsNoLock) {
    // Between A (ends at 305.5) and B (starts at 316.5).
    RunResult run =
        runOk(enter() + "dump\ntap 311 298\nframes 2\ndump\n" + tapKey(1) + "frames 2\n");
    json after = run.dump(1);
    // The window closes at dump 1, before B is tapped, so B's own sounds cannot fall into it.
    EXPECT_TRUE(sfxBetween(run, dumpTime(run, 0), dumpTime(run, 1)).empty());
    EXPECT_EQ(findNodes(after, "text", "Apple").size(), 1u);
    EXPECT_EQ(findNodes(after, "type", "Particles").size(), 0u);
    // The next tap, 2 frames later, is handled at once.
    EXPECT_EQ(countWhere(run, "sfx", {{"file", "Latter_name_2.mp3"}}), 1u);
}

TEST_F(LetterKeyboard, ReopeningStartsAgainWithTheApple) {
    // Z is pressed first so that a word or picture kept from the earlier visit would show up in
    // place of the apple.
    RunResult run = runOk(enter() + tapKey(25) + "wait 0.6\n" + reenterActivity(1) + "dump\n");
    json dump = run.lastDump();
    EXPECT_EQ(dump["scene"], "phase_1");
    EXPECT_EQ(findNodes(dump, "text", "Apple").size(), 1u);
    EXPECT_EQ(findNodes(dump, "image", "AtoZ_Used_Main_img1.png").size(), 1u);
}

}  // namespace
}  // namespace tovimo::test::activities
