// activities/counting_quiz.h - activity 6, the counting quiz.
//
// The monitor shows 1 to 10 copies of one of the 26 alphabet pictures (drawn
// with engine::arc4random()) and a voice asks "How many ... do you see" in
// three parts, at 0 s, 0.78 s and 1.78 s. The child taps the number key of
// the count. A right tap throws the particle burst, locks taps for 1 s and,
// 0.2 s later, replaces the scene by a fresh Phase_6 without a transition:
// every question is a new scene. A wrong tap plays "TryAgain.mp3" and locks
// nothing. Taps are locked for the first second of every question.
//
// Building the scene advances the shared cursor phas_2_Value by one
// (wrapping 9 -> 0); the count is Rand_No_Create[phas_2_Value] + 1 from an
// order shuffled anew for every question. Picture 24 is always shown at
// scale 0.5, whatever the count.
#pragma once

#include "activities/number_keys.h"

class Phase_6 : public NumberKeysActivity {
public:
    Phase_6();
    // A new scene holding one Phase_6 layer (one question).
    static engine::Scene* createScene();
    // A new autoreleased layer, or null when its creation fails.
    static Phase_6* create();

    // Fills the object positions for the answer count from the fixed
    // layouts; a count outside 1 to 10 fills nothing.
    void rand_Pos();

    // Questions per round: the counts 1 to 10.
    static constexpr int kQuestionCount = 10;
    // Number of object pictures (those of the alphabet activities).
    static constexpr int kPictureCount = 26;

protected:
    void buildContent() override;
    // Flash, then judge the tap on key k against the answer count.
    void pressKey(int k) override;

private:
    // The spoken question in its three parts.
    void askQuestion(int picture);
    // The objects, growing in with a mirrored turn (straight for picture 24).
    void showObjects(int picture);

    engine::Vec2 object_positions[20];         // first answer_count used
    engine::Sprite* object_sprites[50] = {};   // one per object shown
    float object_scales[kQuestionCount] = {};  // by answer count (1 to 10)
    int answer_count = 0;                      // objects shown, 1 to 10
    int question_count = 0;                    // always kQuestionCount
};
