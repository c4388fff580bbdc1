// activities/number_word_quiz.h - activity 5, the number-word quiz.
//
// The monitor shows a number word from "One" to "Ten" and the child taps the
// matching key among ten big number keys. A right tap throws the particle
// burst and plays "Correct.mp3"; 0.71 s later the shared cursor phas_2_Value
// moves on (wrapping 9 -> 0), the new number is spoken and the word turns
// over to show it. A wrong tap plays "TryAgain.mp3". Every key flashes its
// pressed image for 0.2 s. This quiz never locks taps. The order is shuffled
// once per scene; entering the scene does not advance phas_2_Value (it only
// wraps a value of 10 or more to 0).
//
// With the family option read aloud, the first question's number is spoken
// too, once the scene has faded in (the next ones are spoken anyway), each
// in its turn (one voice at a time, see play_area_frame.h); a wrong answer is
// followed by the number again, and a tap on the word says it again.
//
// The ten big number keys and what a tap on them does are shared with the
// counting quiz (activities/number_keys.h).
#pragma once

#include <string>

#include "activities/number_keys.h"

class Phase_5 : public NumberKeysActivity {
public:
    Phase_5();
    // A new scene holding one Phase_5 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null when its creation fails.
    static Phase_5* create();

    // Questions per round: the numbers 1 to 10.
    static constexpr int kQuestionCount = 10;

protected:
    void buildContent() override;
    // Flash, then judge the tap on key k against the current question.
    void pressKey(int k) override;
    // The keys, then (with read aloud) the word.
    void onActivityTouch() override;
    // Read aloud switched on says the current number.
    void onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                const engine::FamilyOptions& now) override;

private:
    // The current question's number said ("Number_name_%d.mp3").
    std::string numberSound() const;
    // 0.71 s after a right tap: next question, spoken, then the word turns.
    void advance();
    // The key index of the current question (the cursor is read guarded).
    int currentKey() const;

    engine::Label* word_label = nullptr;  // word of the current question
    int question_count = 0;               // always kQuestionCount once built
};
