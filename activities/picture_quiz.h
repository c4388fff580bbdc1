// activities/picture_quiz.h - activity 3: the picture quiz.
//
// Inside the play-area frame: a word above four answer buttons, each with a
// small picture; button 0 always carries the right picture and stands on a
// spot drawn with arc4random (setRand_Pos). "Select The Right Image.mp3" asks
// once, 1 s after the start. A right tap plays "Correct.mp3", the word's
// sound 0.71 s later and particles, and puts the next question in place on
// the same scene 1.5 s later (replay); a wrong tap plays "TryAgain.mp3".
// Every judged tap flashes the button's pressed image for 0.2 s and locks
// touches for 0.5 s. The question is entry phas_2_Value of an order drawn
// once per scene; the quiz starts where the previous activity left the
// cursor (wrapped at 26) and advances it in replay. A right tap in the last
// second before replay is judged again, so the quiz may advance twice.
//
// With the family option read aloud, every question's word is also spoken
// when it appears: the first one after the spoken request, each next one
// once it has grown in (neither when the question has been answered by then),
// each in its turn (one voice at a time, see play_area_frame.h); a wrong
// answer is followed by the word again, and a tap on the word says it again.
#pragma once

#include <string>

#include "activities/play_area_frame.h"
#include "activities/question_order.h"

class Phase_3 : public PlayAreaFrame, public QuestionOrderMembers {
public:
    static constexpr int kAnswers = 4;

    Phase_3();
    // A new scene holding one Phase_3 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null if its creation fails.
    static Phase_3* create();

    // Draws the right button's spot and fills the four answer places.
    void setRand_Pos();
    // The next question: cursor + 1, new spots, pictures, places and word.
    void replay();

protected:
    // Spots, order, buttons, the spoken question, pictures and the word.
    void buildContent() override;
    // Judges every button hit, in order 0..3.
    void onActivityTouch() override;
    // Read aloud switched on says the current word.
    void onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                const engine::FamilyOptions& now) override;

private:
    // Judges one tapped button: right for button 0, wrong otherwise.
    void judge(int k);
    // The word index each picture shows for the current cursor: the right
    // one, then the next three of the order, wrapping at the word count.
    void pictureWords(int words[kAnswers]);
    // Shows the current word on the label, growing from nothing, then pulsing.
    void showWord();
    // The current question's word ("Latter_name_%d.mp3").
    std::string wordSound() const;
    // With read aloud: reads it in its turn, not before `seconds` from now.
    void sayWordAfter(double seconds);

    engine::Sprite* answer_buttons[50] = {};
    engine::Sprite* answer_pictures[kAnswers] = {};
    engine::Vec2 answer_places[10] = {};
    engine::Label* word_label = nullptr;
    int word_count = 0;
    int choice_index = 0;
    // The label's grow-and-pulse of the current question; the next question
    // stops it before starting its own, so one pulse runs at a time.
    engine::ActionHandle word_pulse;
};
