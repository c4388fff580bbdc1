// activities/colour_quiz.h - activity 7, the colour quiz (class Phase_8; there is
// no class numbered 7).
//
// The monitor shows the picture of an object (mg_Main) and a voice asks for
// its colour: "what color of the.mp3", then the object's name 1.5 s later.
// The child taps one of ten colour buttons. mg_Main's tag always holds the
// number of the right button for the picture it shows (Set_Tag[p]).
//  - Right: taps locked 2.5 s, "Correct.mp3", the cursor phas_2_Value moves
//    on (wrapping 9 -> 0); at 0.71 s the colour's name is spoken; at 1.5 s
//    the picture turns over to the next question, which is then asked.
//  - Wrong: taps locked 0.5 s, "TryAgain.mp3"; the question stays.
// Every hit button flashes its pressed image for 0.2 s; every button whose
// box holds the touch is judged. Building the scene advances phas_2_Value by
// one first, so a first visit asks Rand_No_Create[1]. The order is shuffled
// once per scene and repeats after ten right answers.
//
// With the family option colour marks, each button's paint carries a small
// symbol of its own ("Colour_Mark_%d.png", b), so that a child who cannot
// tell two colours apart can still tell the buttons apart.
#pragma once

#include "activities/play_area_frame.h"
#include "activities/question_order.h"

class Phase_8 : public PlayAreaFrame, public QuestionOrderMembers {
public:
    Phase_8();
    // A new scene holding one Phase_8 layer.
    static engine::Scene* createScene();
    // A new autoreleased layer, or null when its creation fails.
    static Phase_8* create();

    // Questions per round: the ten colour pictures.
    static constexpr int kQuestionCount = 10;
    // Number of colour buttons.
    static constexpr int kButtonCount = 10;

protected:
    void buildContent() override;
    void onActivityTouch() override;
    // "Img_key[%d]->setPosition(Vec2(%3.0f,%3.0f)" with the count of ended
    // touches, which then goes up by one.
    void logEndedTouch(engine::Vec2 point) override;
    // Colour marks switched on or off show or go at once.
    void onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                const engine::FamilyOptions& now) override;

private:
    // Puts its colour's mark on every button.
    void addColourMarks();
    // Takes every button's mark off again.
    void removeColourMarks();
    // Flash, then judge the tap on the button of number b.
    void pressButton(int b);
    void rightAnswer();
    void wrongAnswer();
    // 1.5 s after a right answer: the picture turns over to the next question.
    void turnToNextQuestion();
    // Shows picture index p on mg_Main and tags it with its right button.
    void showPicture(int p);
    // Asks the current question: "what color of the.mp3", then its object's
    // name `nameDelay` seconds later.
    void askQuestion(double nameDelay);
    // The picture index of the current question (the cursor is read guarded).
    int currentPicture() const;
    // mg_Main's tag: the number of the right button (kNoTag without a picture).
    int rightButton() const;

    engine::Sprite* colour_buttons[kButtonCount] = {};  // index k: button k + 1
    engine::Sprite* colour_marks[kButtonCount] = {};    // with the colour-marks option
    engine::Sprite* mg_Main = nullptr;                  // the question picture
    int question_count = 0;                             // always kQuestionCount
    int ended_touch_count = 0;                          // only for the log line
};
