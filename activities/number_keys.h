// activities/number_keys.h - the ten big number keys, shared by the
// number-word quiz (Phase_5) and the counting quiz (Phase_6): their images,
// positions and scale, and the activity both quizzes are built on.
#pragma once

#include <string>

#include "activities/play_area_frame.h"
#include "activities/question_order.h"

namespace number_keys {

// Number of big number keys, for the numbers 1 to 10.
inline constexpr int kCount = 10;
// Room of a key array (only the first kCount entries are used).
inline constexpr int kRoom = 50;

// The at-rest and pressed images of the key of number n.
std::string restImage(int n);
std::string pressedImage(int n);
// Adds the ten keys to `layer` in number order: at-rest image, z-order 0,
// first at (512, 384), then moved to the key's position, scale 0.95.
void addKeys(engine::Node* layer, engine::Sprite* (&keys)[kRoom]);

}  // namespace number_keys

// What the two quizzes of the big number keys share: the keys, a digit key
// that plays its on-screen key (1 to 9, and 0 for 10) and a touch test that
// hands every key under the finger, in number order, to pressKey.
class NumberKeysActivity : public PlayAreaFrame, public QuestionOrderMembers {
protected:
    explicit NumberKeysActivity(PlayAreaConfig config) : PlayAreaFrame(config) {}

    void onKeyReleased(engine::KeyCode code) override;
    void onActivityTouch() override;
    // What a tap on key k (number k + 1) does.
    virtual void pressKey(int k) = 0;

    engine::Sprite* key_sprites[number_keys::kRoom] = {};  // index k: number k + 1
};
