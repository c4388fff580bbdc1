// activities/number_keys.cpp - the big number keys of the number-word and
// counting quizzes.
#include "activities/number_keys.h"

#include "app/scene_helpers.h"
#include "engine/platform/keys.h"

namespace {

using engine::Vec2;

// Where each big number key stands: 1-5 in the upper row, 6-10 in the lower.
constexpr Vec2 kKeyPositions[number_keys::kCount] = {
    {220, 286}, {368, 286}, {520, 285}, {678, 288}, {826, 286},
    {192, 203}, {348, 206}, {509, 203}, {671, 205}, {830, 210},
};
// On a family host key 10 stands 4 points lower: in the first placement it
// keeps 1 point from key 5 (the others keep 5 to 8).
constexpr Vec2 kFamilyKeyTen{830, 206};
// The large-target keys: two rows of five.
constexpr play_area::KeyGrid kLargeGrid{{5, 5, 0, 0}, {160.0f, 112.0f}};
constexpr Vec2 kKeyFirstPosition{512, 384};
constexpr float kKeyScale = 0.95f;

}  // namespace

namespace number_keys {

// "big_main_number_%d.png" with n.
std::string restImage(int n) {
    return play_area::numbered("big_main_number_%d.png", n);
}

// "big_main_number__down_%d.png" with n (two underscores before "down").
std::string pressedImage(int n) {
    return play_area::numbered("big_main_number__down_%d.png", n);
}

// Adds the keys in number order; each starts at the middle and is then moved.
void addKeys(engine::Node* layer, engine::Sprite* (&keys)[kRoom]) {
    for (int k = 0; k < kCount; ++k) {
        keys[k] = createSprite(layer, restImage(k + 1), kKeyFirstPosition, 0, 1.0f, 1.0f);
        if (!keys[k]) continue;
        keys[k]->setScale(kKeyScale);
        keys[k]->setPosition(k == 9 && play_area::familyLayout() ? kFamilyKeyTen
                                                                 : kKeyPositions[k]);
        if (largeTargets()) {
            play_area::fitLargeKey(keys[k], kLargeGrid);
            keys[k]->setPosition(play_area::largeKeyPoint(kLargeGrid, k));
        }
    }
}

}  // namespace number_keys

// A digit key plays the on-screen number: 1 to 9, and 0 for 10.
void NumberKeysActivity::onKeyReleased(engine::KeyCode code) {
    const int digit = engine::digitOf(code);
    if (digit >= 0) return tapOn(key_sprites[digit == 0 ? 9 : digit - 1]);
    PlayAreaFrame::onKeyReleased(code);
}

// Every key whose box holds the touch reacts, in index order.
void NumberKeysActivity::onActivityTouch() {
    for (int k = 0; k < number_keys::kCount; ++k) {
        if (isHit(key_sprites[k])) pressKey(k);
    }
}
