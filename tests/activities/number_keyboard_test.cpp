// tests/activities/number_keyboard_test.cpp - the number keyboard (level 4)
// end to end: what a key shows and speaks, the 0.5 s lock, the pressed-image
// flash, and that every key under the finger reacts in number order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/activities/activity_session.h"

namespace activities_b::number_keys {
namespace {

using tovimo::test::findNode;
using tovimo::test::findNodes;

constexpr int kLevel = 4;

// The words the keyboard writes, exactly as the game spells them.
const char* const kWords[20] = {"One",     "Two",       "Three",    "Four",     "Five",
                                "Six",     "Seven",     "Eight",    "Nine",     "Ten",
                                "Eleven",  "Twelve",    "Thirteen", "Fourteen", "Fifteen",
                                "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty"};

// Where each key stands; it is drawn 20 points lower.
const Point kKeyPositions[20] = {{258, 318}, {364, 316}, {468, 316}, {572, 317}, {681, 316},
                                 {783, 318}, {202, 267}, {309, 264}, {413, 264}, {517, 265},
                                 {622, 266}, {734, 267}, {841, 270}, {189, 210}, {297, 210},
                                 {410, 210}, {517, 210}, {628, 210}, {743, 210}, {851, 210}};

std::string restKey(int n) {
    return "main_number_B_" + std::to_string(n) + ".png";
}
std::string pressedKey(int n) {
    return "ing_number_down_" + std::to_string(n) + ".png";
}
std::string picture(int file) {
    return "img_number_" + std::to_string(file) + ".png";
}
std::string voice(int n) {
    return "Number_name_" + std::to_string(n) + ".mp3";
}

// The keyboard's word label (the only 110-point label of the scene).
json wordLabel(const json& dump) {
    return labelOfSize(dump, 110.0);
}

// A session standing in the number keyboard, taps free; `keys` holds a dump
// to find the keys in.
struct Keyboard {
    Session session;
    json keys;

    explicit Keyboard(RunOptions options = {}) : session(std::move(options)) {
        openActivity(session, kLevel);
        keys = session.look();
    }
    Point key(int n) const { return middle(findNode(keys, "image", restKey(n))); }
};

TEST(NumberKeyboard, OpensOnThePictureOfOneSilently) {
    Keyboard kb;
    kb.session.dump();
    const RunResult run = kb.session.run();
    const std::vector<double> starts = sceneStarts(run, "Phase_4");
    ASSERT_EQ(starts.size(), 1u);
    const json dump = run.lastDump();
    EXPECT_EQ(dump.value("scene", std::string()), "Phase_4");

    const json pic = findNode(dump, "image", picture(2));
    EXPECT_EQ(pic["pos"], json::array({333, 585}));
    EXPECT_GE(pic.value("actions", 0), 1) << "the picture pulses";

    const json label = wordLabel(dump);
    EXPECT_EQ(label.value("text", std::string()), "One");
    EXPECT_EQ(label.value("font", std::string()), "Bobbleboddy.ttf");
    EXPECT_EQ(label["pos"], json::array({634, 580}));
    EXPECT_EQ(label["color"], json::array({0, 0, 0}));
    EXPECT_DOUBLE_EQ(scaleX(label), 1.0);

    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        const json key = findNode(dump, "image", restKey(n));
        EXPECT_DOUBLE_EQ(key["pos"][0].get<double>(), kKeyPositions[n - 1].first);
        EXPECT_DOUBLE_EQ(key["pos"][1].get<double>(), kKeyPositions[n - 1].second - 20);
        EXPECT_NEAR(scaleX(key), 0.95, 1e-6);
    }
    EXPECT_TRUE(soundsFrom(run, starts[0]).empty()) << "the scene opens silently";
}

// Each key shows its picture (file n + 1), writes its word (long words from
// 12 on at 0.8) and speaks its number, with the particle burst.
TEST(NumberKeyboard, KeyShowsPictureWordAndSpeaks) {
    struct Case {
        int n;
        double scale;
    };
    const Case cases[] = {{1, 1.0}, {11, 1.0}, {12, 0.8}, {16, 0.8}, {20, 0.8}, {3, 1.0}};

    Keyboard kb;
    std::vector<double> tapTimes;
    std::vector<int> dumps;
    for (const Case& c : cases) {
        tapTimes.push_back(kb.session.now());
        kb.session.tap(kb.key(c.n));
        kb.session.frames(2);
        dumps.push_back(kb.session.dump());
        kb.session.wait(0.7);
    }
    const RunResult run = kb.session.run();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const int n = cases[i].n;
        SCOPED_TRACE("key " + std::to_string(n));
        std::vector<Sound> sounds = soundsFrom(run, tapTimes[i] - kTimeSlack);
        sounds.erase(std::remove_if(sounds.begin(), sounds.end(),
                                    [&](const Sound& s) { return s.t > tapTimes[i] + 0.5; }),
                     sounds.end());
        ASSERT_EQ(soundFiles(sounds), (std::vector<std::string>{"particle 1.mp3", voice(n)}));
        EXPECT_NEAR(sounds[1].t, sounds[0].t, 1e-6) << "burst and voice start together";

        const json dump = run.dump(static_cast<std::size_t>(dumps[i]));
        const json label = wordLabel(dump);
        EXPECT_EQ(label.value("text", std::string()), kWords[n - 1]);
        EXPECT_NEAR(scaleX(label), cases[i].scale, 1e-6);
        EXPECT_NEAR(scaleY(label), cases[i].scale, 1e-6);
        EXPECT_EQ(findNodes(dump, "image", picture(n + 1)).size(), 1u);
        EXPECT_EQ(findNodes(dump, "image", pressedKey(n)).size(), 1u);
        EXPECT_GE(findNodes(dump, "type", "Particles").size(), i + 1);
    }
}

// A tap 0.4 s after a key press is ignored, even on another key; 0.6 s after
// it, taps work again.
TEST(NumberKeyboard, LocksTapsForHalfASecondAfterAPress) {
    Keyboard kb;
    const double first = kb.session.now();
    kb.session.tap(kb.key(1)).frames(framesFor(0.4)).tap(kb.key(2));
    kb.session.frames(framesFor(0.2));
    const double third = kb.session.now();
    kb.session.tap(kb.key(2)).wait(0.7);
    const RunResult run = kb.session.run();

    EXPECT_EQ(countSounds(run, voice(1), first - kTimeSlack), 1);
    EXPECT_EQ(countSounds(run, voice(2), first - kTimeSlack), 1);
    EXPECT_EQ(countSounds(run, "particle 1.mp3", first - kTimeSlack), 2);
    EXPECT_GE(firstSound(run, voice(2), first).t, third - kTimeSlack)
        << "only the tap 0.6 s after the press is taken";
}

TEST(NumberKeyboard, PressedKeyFlashesForAFifthOfASecond) {
    Keyboard kb;
    kb.session.tap(kb.key(7)).frames(framesFor(0.1));
    const int during = kb.session.dump();
    kb.session.frames(framesFor(0.2));
    const int after = kb.session.dump();
    const RunResult run = kb.session.run();

    const json d1 = run.dump(static_cast<std::size_t>(during));
    EXPECT_EQ(findNodes(d1, "image", pressedKey(7)).size(), 1u);
    EXPECT_TRUE(findNodes(d1, "image", restKey(7)).empty());
    const json d2 = run.dump(static_cast<std::size_t>(after));
    EXPECT_TRUE(findNodes(d2, "image", pressedKey(7)).empty());
    const json key = findNode(d2, "image", restKey(7));
    EXPECT_NEAR(scaleX(key), 0.95, 1e-6) << "only the image changes, never the scale";
}

// A tap that misses every key does nothing and sets no lock.
TEST(NumberKeyboard, TapOutsideTheKeysChangesNothing) {
    Keyboard kb;
    const double miss = kb.session.now();
    kb.session.tap({950, 60}).frames(2);
    const int dumpAfterMiss = kb.session.dump();
    kb.session.tap(kb.key(5)).wait(0.3);
    const RunResult run = kb.session.run();

    const json dump = run.dump(static_cast<std::size_t>(dumpAfterMiss));
    EXPECT_EQ(wordLabel(dump).value("text", std::string()), "One");
    EXPECT_EQ(findNodes(dump, "image", picture(2)).size(), 1u);
    EXPECT_TRUE(findNodes(dump, "type", "Particles").empty());
    // The only sounds are those of key 5, taken two frames after the miss.
    EXPECT_EQ(soundFiles(soundsFrom(run, miss - kTimeSlack)),
              (std::vector<std::string>{"particle 1.mp3", voice(5)}));
    const std::vector<std::string> logs = logsFrom(run, miss - kTimeSlack);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "Vec2(950, 60)"), 1) << "the ended touch";
}

// With key 1 drawn large enough to cover part of key 2, a tap on the overlap
// presses both, key 1 first: the test does not stop at the first hit.
TEST(NumberKeyboard, EveryKeyUnderTheFingerReactsInNumberOrder) {
    RunOptions options;
    options.assetsDir = assetsWith({{restKey(1), picture(2)}});
    Keyboard kb(options);

    const json big = findNode(kb.keys, "image", restKey(1));
    const json small = findNode(kb.keys, "image", restKey(2));
    const double left = std::max(big["box"][0].get<double>(), small["box"][0].get<double>());
    const double right = std::min(big["box"][0].get<double>() + big["box"][2].get<double>(),
                                  small["box"][0].get<double>() + small["box"][2].get<double>());
    const double bottom = std::max(big["box"][1].get<double>(), small["box"][1].get<double>());
    const double top = std::min(big["box"][1].get<double>() + big["box"][3].get<double>(),
                                small["box"][1].get<double>() + small["box"][3].get<double>());
    ASSERT_LT(left, right) << "the enlarged key must overlap key 2";
    ASSERT_LT(bottom, top);

    const double tapTime = kb.session.now();
    kb.session.tap({(left + right) / 2, (bottom + top) / 2}).frames(2);
    kb.session.dump();
    const RunResult run = kb.session.run();

    EXPECT_EQ(soundFiles(soundsFrom(run, tapTime - kTimeSlack)),
              (std::vector<std::string>{"particle 1.mp3", voice(1), "particle 1.mp3", voice(2)}));
    const json dump = run.lastDump();
    EXPECT_EQ(wordLabel(dump).value("text", std::string()), "Two") << "key 2 reacted last";
    EXPECT_EQ(findNodes(dump, "image", picture(3)).size(), 1u);
    EXPECT_EQ(findNodes(dump, "image", pressedKey(1)).size(), 1u);
    EXPECT_EQ(findNodes(dump, "image", pressedKey(2)).size(), 1u);
}

}  // namespace
}  // namespace activities_b::number_keys
