// activities/letter_keyboard.cpp - the letter keyboard.
#include "activities/letter_keyboard.h"

#include "app/scene_helpers.h"
#include "engine/platform/keys.h"

namespace letter_keyboard {

const engine::Vec2 kKeyPoints[kKeyCount] = {
    {258, 318}, {364, 316}, {468, 316}, {572, 317}, {681, 316}, {783, 318},              // A-F
    {202, 267}, {309, 264}, {413, 264}, {517, 265}, {622, 266}, {734, 267}, {841, 270},  // G-M
    {189, 219}, {297, 216}, {410, 214}, {517, 212}, {628, 213}, {743, 214}, {851, 216},  // N-T
    {245, 170}, {366, 166}, {482, 164}, {588, 164}, {705, 166}, {820, 167},              // U-Z
};

// The large-target keyboard: four rows of 7, 7, 6 and 6 keys.
constexpr play_area::KeyGrid kLargeGrid{{7, 7, 6, 6}, {116.0f, 112.0f}};
constexpr engine::Vec2 kSpriteOffset{0.0f, 20.0f};

engine::Vec2 keyPoint(int i) {
    if (largeTargets()) return play_area::largeKeyPoint(kLargeGrid, i) + kSpriteOffset;
    if (!play_area::familyLayout()) return kKeyPoints[i];
    constexpr int kRowStarts[] = {0, 6, 13, 20, 26};
    int row = 0;
    while (i >= kRowStarts[row + 1]) ++row;
    return play_area::familyRowPoint(kRowStarts[row + 1] - kRowStarts[row], i - kRowStarts[row],
                                     play_area::kFamilyRowY[row]);
}

// Key sprites stand 20 points below their key points, at scale 0.95 (the
// large keys at their grid's size).
void build(engine::Layer* layer, engine::Sprite* (&keys)[kKeyCount]) {
    const bool large = largeTargets();
    for (int i = 0; i < kKeyCount; ++i) {
        keys[i] = createSprite(layer, play_area::numbered(kKeyUpImage, i + 1),
                               keyPoint(i) - kSpriteOffset, 0, 1.0f, 1.0f);
        if (!keys[i]) continue;
        if (large)
            play_area::fitLargeKey(keys[i], kLargeGrid);
        else
            keys[i]->setScale(0.95f);
    }
}

}  // namespace letter_keyboard

namespace {

namespace kb = letter_keyboard;

constexpr engine::Vec2 kWordPosition{634.0f, 580.0f};
// The long words (E, I, X) are shown smaller so that they fit.
float wordScale(int key) {
    return (key == 4 || key == 8 || key == 23) ? 0.8f : 1.0f;
}

}  // namespace

phase_1::phase_1() : PlayAreaFrame({&setting_panelphase1, EndedTouchLog::Vec2}) {}

engine::Scene* phase_1::createScene() {
    return scene_conventions::createSceneWith<phase_1>("phase_1");
}

phase_1* phase_1::create() {
    return engine::createNode<phase_1>();
}

// Keyboard, the apple picture with its pulse, and "Apple" in black.
void phase_1::buildContent() {
    kb::build(this, key_sprites);
    picture = createSprite(this, play_area::numbered(kb::kPictureImage, 1), kb::kPicturePosition, 0,
                           1.0f, 1.0f);
    if (picture) picture->runAction(play_area::pulseForever());
    word_label = engine::Label::createWithTTF(Alphabate_Name[0], kb::kFont, kb::kFontSize);
    if (word_label) {
        addChild(word_label, 0);
        word_label->setPosition(kWordPosition);
        word_label->setColor(engine::colors::black);
        word_label->setScale(play_area::fittedWordScale(word_label, picture, 1.0f));
    }
}

// A letter key on a keyboard plays the on-screen key of that letter.
void phase_1::onKeyReleased(engine::KeyCode code) {
    const int letter = engine::letterIndex(code);
    if (letter >= 0 && letter < kb::kKeyCount) return tapOn(key_sprites[letter]);
    PlayAreaFrame::onKeyReleased(code);
}

// Only the first key in A..Z order whose box holds the touch is pressed.
void phase_1::onActivityTouch() {
    for (int i = 0; i < kb::kKeyCount; ++i) {
        if (isHit(key_sprites[i])) {
            pressKey(i);
            return;
        }
    }
}

// Particles, lock, picture, sound, word, and the key's pressed flash.
void phase_1::pressKey(int i) {
    const int n = i + 1;
    setParticle(this, play_area::kScreenCentre);
    lockTouches(0.5);
    if (picture) picture->setImage(play_area::numbered(kb::kPictureImage, n));
    answerVoice(play_area::numbered("Latter_name_%d.mp3", n));
    if (word_label) {
        word_label->setScale(wordScale(i));
        word_label->setString(Alphabate_Name[i]);
        // A word too wide for the room beside the picture is written smaller.
        word_label->setScale(play_area::fittedWordScale(word_label, picture, wordScale(i)));
    }
    flashPressedImage(key_sprites[i], play_area::numbered(kb::kKeyDownImage, n),
                      play_area::numbered(kb::kKeyUpImage, n));
}
