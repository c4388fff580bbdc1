// activities/letter_keyboard.h - activity 1: the letter keyboard to explore.
//
// Inside the play-area frame: the drawn A-Z keyboard (26 hand-placed keys), a
// large pulsing picture and its word. A tap presses the first key, in A..Z
// order, whose box holds the touch: particles and "particle 1.mp3" at the
// screen centre, a 0.5 s touch lock, the letter's picture, word and sound
// ("Latter_name_%d.mp3"), and the key's pressed image for 0.2 s. No
// question, no score, no end. The keyboard table here is shared with the
// word-spelling activity, which uses it unchanged.
#pragma once

#include "activities/play_area_frame.h"

namespace letter_keyboard {

inline constexpr int kKeyCount = 26;
// The hand-placed key points (the sprites are drawn 20 points lower).
extern const engine::Vec2 kKeyPoints[kKeyCount];
// Key i's point: the hand-placed one, or on a family host the family rows
// (6, 7, 7 and 6 keys), where every key keeps 4 points clear of the others,
// or with large targets the large grid (7, 7, 6 and 6 keys of 116 x 112
// points).
engine::Vec2 keyPoint(int i);
// Normal and pressed key images, n = key index + 1.
inline constexpr const char* kKeyUpImage = "AtoZ_up_Bnt_btu_%d.png";
inline constexpr const char* kKeyDownImage = "AtoZ_Down_btu_%d.png";
// The picture of a letter's word, n = index + 1.
inline constexpr const char* kPictureImage = "AtoZ_Used_Main_img%d.png";
// Where the large picture stands.
inline constexpr engine::Vec2 kPicturePosition{333.0f, 585.0f};
// The font of every word and letter label.
inline constexpr const char* kFont = "Bobbleboddy.ttf";
inline constexpr float kFontSize = 110.0f;

// Creates the 26 key sprites on `layer` at key point minus (0, 20), scale
// 0.95, into `keys`.
void build(engine::Layer* layer, engine::Sprite* (&keys)[kKeyCount]);

}  // namespace letter_keyboard

class phase_1 : public PlayAreaFrame {
public:
    phase_1();
    // A new scene holding one phase_1 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null if its creation fails.
    static phase_1* create();

protected:
    // The keyboard, the apple picture and the word "Apple".
    void buildContent() override;
    // A letter key presses its key on screen, as a tap on it would; the back
    // key goes to the frame.
    void onKeyReleased(engine::KeyCode code) override;
    // Presses the first key hit, if any.
    void onActivityTouch() override;

private:
    // Everything one key press does, for key i.
    void pressKey(int i);

    engine::Sprite* key_sprites[letter_keyboard::kKeyCount] = {};
    engine::Sprite* picture = nullptr;
    engine::Label* word_label = nullptr;
};
