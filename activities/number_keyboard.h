// activities/number_keyboard.h - activity 4, the free-play number keyboard.
//
// Twenty number keys (1 to 20) in three rows on the monitor's keyboard. A tap
// on a key shows the number's picture, writes its word from `No` beside it,
// speaks the number and throws the particle burst; the key flashes its
// pressed image for 0.2 s and taps are locked for 0.5 s. Every key whose box
// holds the touch reacts (the test does not stop at the first hit). There is
// no question, no score and no end. A digit key plays the key of its number
// (1 to 9, and 0 for 10) exactly as a tap on it does.
#pragma once

#include "activities/play_area_frame.h"

class Phase_4 : public PlayAreaFrame {
public:
    Phase_4();
    // A new scene holding one Phase_4 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null when its creation fails.
    static Phase_4* create();

    // Number of keys, for the numbers 1 to 20.
    static constexpr int kKeyCount = 20;

protected:
    void buildContent() override;
    // A digit key taps the key of its number.
    void onKeyReleased(engine::KeyCode code) override;
    void onActivityTouch() override;

private:
    // Everything a tap on the key of number n does.
    void pressKey(int n);

    engine::Sprite* key_sprites[50] = {};      // index k is the key of number k + 1
    engine::Vec2 key_positions[kKeyCount];     // each key is drawn 20 points below
    engine::Label* word_label = nullptr;       // word of the last number tapped
    engine::Sprite* number_picture = nullptr;  // picture of the last number tapped
};
