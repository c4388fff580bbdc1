// activities/number_keyboard.cpp - the free-play number keyboard.
#include "activities/number_keyboard.h"

#include "app/globals.h"
#include "app/scene_helpers.h"
#include "engine/platform/keys.h"

namespace {

using engine::Vec2;

// Where each key stands; it is drawn 20 points lower. The first two rows are
// the letter keyboard's first two rows, the third its third row's x at y 210.
constexpr Vec2 kKeyPositions[Phase_4::kKeyCount] = {
    {258, 318}, {364, 316}, {468, 316}, {572, 317}, {681, 316}, {783, 318},              // 1-6
    {202, 267}, {309, 264}, {413, 264}, {517, 265}, {622, 266}, {734, 267}, {841, 270},  // 7-13
    {189, 210}, {297, 210}, {410, 210}, {517, 210}, {628, 210}, {743, 210}, {851, 210},  // 14-20
};
// The large-target keyboard: three rows of 7, 7 and 6 keys.
constexpr play_area::KeyGrid kLargeGrid{{7, 7, 6, 0}, {116.0f, 112.0f}};
constexpr float kKeyDrop = 20.0f;
constexpr float kKeyScale = 0.95f;
constexpr double kTapLockSeconds = 0.5;

constexpr Vec2 kPicturePosition{333, 585};
constexpr Vec2 kWordPosition{634, 580};
constexpr float kWordFontSize = 110.0f;
// Words of 12 and above are long: they are written smaller.
constexpr int kFirstLongWord = 12;
constexpr float kLongWordScale = 0.8f;

constexpr const char* kKeyRestImage = "main_number_B_%d.png";
constexpr const char* kKeyPressedImage = "ing_number_down_%d.png";
// The picture of number n is file n + 1 (files 2 to 21).
constexpr const char* kPictureImage = "img_number_%d.png";
constexpr const char* kNumberSound = "Number_name_%d.mp3";
constexpr const char* kFont = "Bobbleboddy.ttf";

}  // namespace

// Tells the frame which panel global to fill and how to log ended touches.
Phase_4::Phase_4() : PlayAreaFrame({&setting_panelphase4, EndedTouchLog::Vec2}) {}

// A new scene holding one Phase_4 layer.
engine::Scene* Phase_4::createScene() {
    return scene_conventions::createSceneWith<Phase_4>("Phase_4");
}

// A new autoreleased layer, or null when its creation fails.
Phase_4* Phase_4::create() {
    return engine::createNode<Phase_4>();
}

// Keys in number order, then the pulsing picture of 1, then the word "One".
void Phase_4::buildContent() {
    const bool family = play_area::familyLayout();
    const bool large = largeTargets();
    for (int k = 0; k < kKeyCount; ++k) {
        // On a family host: the letter keyboard's first three family rows.
        const int row = k < 6 ? 0 : k < 13 ? 1 : 2;
        const int first = row == 0 ? 0 : row == 1 ? 6 : 13;
        key_positions[k] = family ? play_area::familyRowPoint(row == 0 ? 6 : 7, k - first,
                                                              play_area::kFamilyRowY[row])
                                  : kKeyPositions[k];
        if (large) key_positions[k] = play_area::largeKeyPoint(kLargeGrid, k) + Vec2{0, kKeyDrop};
        const Vec2 drawnAt = key_positions[k] - Vec2{0, kKeyDrop};
        key_sprites[k] =
            createSprite(this, play_area::numbered(kKeyRestImage, k + 1), drawnAt, 0, 1.0f, 1.0f);
        if (large)
            play_area::fitLargeKey(key_sprites[k], kLargeGrid);
        else if (key_sprites[k])
            key_sprites[k]->setScale(kKeyScale);
    }

    number_picture =
        createSprite(this, play_area::numbered(kPictureImage, 2), kPicturePosition, 0, 1.0f, 1.0f);
    if (number_picture) number_picture->runAction(play_area::pulseForever());

    word_label = engine::Label::createWithTTF(No[0], kFont, kWordFontSize);
    if (word_label) {
        addChild(word_label, 0);
        word_label->setPosition(kWordPosition);
        word_label->setColor(engine::colors::black);
        word_label->setScale(play_area::fittedWordScale(word_label, number_picture, 1.0f));
    }
}

// A digit key plays the on-screen number: 1 to 9, and 0 for 10.
void Phase_4::onKeyReleased(engine::KeyCode code) {
    const int digit = engine::digitOf(code);
    if (digit >= 0) return tapOn(key_sprites[digit == 0 ? 9 : digit - 1]);
    PlayAreaFrame::onKeyReleased(code);
}

// Every key whose box holds the touch reacts, in index order.
void Phase_4::onActivityTouch() {
    for (int k = 0; k < kKeyCount; ++k) {
        if (isHit(key_sprites[k])) pressKey(k + 1);
    }
}

// Burst, lock, picture, voice, word and the pressed-image flash of key n.
void Phase_4::pressKey(int n) {
    setParticle(this, play_area::kScreenCentre);
    lockTouches(kTapLockSeconds);
    if (number_picture) number_picture->setImage(play_area::numbered(kPictureImage, n + 1));
    answerVoice(play_area::numbered(kNumberSound, n));
    if (word_label) {
        word_label->setScale(1.0f);
        if (n >= kFirstLongWord) word_label->setScale(kLongWordScale);
        word_label->setString(No[n - 1]);
        // A word too wide for the room beside the picture is written smaller.
        word_label->setScale(
            play_area::fittedWordScale(word_label, number_picture, word_label->scaleX()));
    }
    flashPressedImage(key_sprites[n - 1], play_area::numbered(kKeyPressedImage, n),
                      play_area::numbered(kKeyRestImage, n));
}
