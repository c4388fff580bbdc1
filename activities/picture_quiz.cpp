// activities/picture_quiz.cpp - the picture quiz.
#include "activities/picture_quiz.h"

#include "app/family_options.h"
#include "app/scene_helpers.h"

namespace {

constexpr int kWords = 26;
constexpr const char* kButtonImage = "Used_button_%d.png";
constexpr const char* kButtonPressedImage = "Used_button_%d_1.png";
constexpr const char* kPictureImage = "level3_img_1_small_%d.png";
constexpr const char* kFont = "Bobbleboddy.ttf";
constexpr float kFontSize = 110.0f;
constexpr engine::Vec2 kWordPosition{513.0f, 596.0f};
constexpr float kPictureLift = 22.0f;
// With read aloud, the first word is said once the spoken request to choose
// has ended ("Select The Right Image.mp3" at 1 s lasts about 1.3 s); each next
// word once it has grown in, by when the previous word's cheer has ended.
constexpr double kFirstWordSpokenAt = 2.4;
constexpr double kNextWordSpokenAt = 0.5;
constexpr const char* kRequestSound = "Select The Right Image.mp3";
constexpr double kRequestAt = 1.0;
// A right answer's word follows the cheer (with read aloud, once the cheer
// has ended).
constexpr double kWordAfterCheer = 0.71;

// The four answer spots S1..S4.
constexpr engine::Vec2 kSpots[Phase_3::kAnswers] = {{226, 262}, {415, 260}, {615, 261}, {822, 258}};
// For a draw k (1..4), the spot of each button: the right button goes to Sk
// and the button whose own spot that is goes to S1.
constexpr int kSpotOfButton[Phase_3::kAnswers][Phase_3::kAnswers] = {
    {0, 1, 2, 3}, {1, 0, 2, 3}, {2, 1, 0, 3}, {3, 1, 2, 0}};

// The word grows from nothing in 0.5 s, then pulses for ever.
engine::ActionPtr growThenPulse() {
    return engine::act::seq(engine::act::scaleTo(0.5, 1.0f), play_area::pulseForever());
}

}  // namespace

Phase_3::Phase_3() : PlayAreaFrame({&setting_panelphase3, EndedTouchLog::XY}) {}

engine::Scene* Phase_3::createScene() {
    return scene_conventions::createSceneWith<Phase_3>("Phase_3");
}

Phase_3* Phase_3::create() {
    return engine::createNode<Phase_3>();
}

// k = arc4random() mod 4 + 1 picks the row of the spot table.
void Phase_3::setRand_Pos() {
    const int k = static_cast<int>(engine::arc4random() % 4) + 1;
    for (int b = 0; b < kAnswers; ++b) answer_places[b] = kSpots[kSpotOfButton[k - 1][b]];
}

// Steps of the build, in order; the cursor is wrapped but not advanced.
void Phase_3::buildContent() {
    word_count = kWords;
    setRand_Pos();
    question_order::drawOrder(Rand_No_Create, word_count);
    for (int k = 0; k < kAnswers; ++k) {
        answer_buttons[k] = createSprite(this, play_area::numbered(kButtonImage, k + 1),
                                         answer_places[k], 0, 1.0f, 1.0f);
        if (answer_buttons[k]) answer_buttons[k]->setScale(0.95f);
    }
    if (readAloudOn()) {
        readAloud(kRequestSound, kRequestAt);
    } else {
        play_area::runAfter(this, kRequestAt, [] { playSound(kRequestSound); });
    }
    phas_2_Value = question_order::wrapCursor(phas_2_Value, word_count);
    question_order::adaptNext(learning::Activity::Letters, Rand_No_Create, word_count,
                              phas_2_Value);

    int words[kAnswers];
    pictureWords(words);
    for (int k = 0; k < kAnswers; ++k) {
        engine::Sprite* button = answer_buttons[k];
        if (!button) continue;
        const engine::Size size = button->contentSize();
        answer_pictures[k] =
            createSprite(button, play_area::numbered(kPictureImage, words[k] + 1),
                         {size.width / 2.0f, size.height / 2.0f + kPictureLift}, 0, 1.0f, 1.0f);
    }

    word_label = engine::Label::createWithTTF(Choise_String[words[0]], kFont, kFontSize);
    if (word_label) {
        addChild(word_label, 0);
        word_label->setPosition(kWordPosition);
        word_label->setColor(engine::colors::black);
        word_label->setScale(0.0f);
        word_pulse = word_label->runAction(growThenPulse());
    }
    if (readAloudOn()) sayWordAfter(kFirstWordSpokenAt);
}

// Picture 0 shows entry phas_2_Value; pictures 1..3 the next three entries.
void Phase_3::pictureWords(int words[kAnswers]) {
    const int cursor = question_order::wrapCursor(phas_2_Value, word_count);
    words[0] = Rand_No_Create[cursor];
    choice_index = cursor;
    for (int k = 1; k < kAnswers; ++k) {
        choice_index = question_order::wrapCursor(choice_index + 1, word_count);
        words[k] = Rand_No_Create[choice_index];
    }
}

// Every button whose box holds the touch is judged, in order 0..3. With
// read aloud, a tap on the word says it again.
void Phase_3::onActivityTouch() {
    bool judged = false;
    for (int k = 0; k < kAnswers; ++k) {
        if (isHit(answer_buttons[k])) {
            judge(k);
            judged = true;
        }
    }
    if (!judged && word_label && isHit(word_label) && readAloudOn()) {
        hushReadAloud();
        readAloud(wordSound());
    }
}

// Flash and lock, then cheer and schedule the next question, or try again.
void Phase_3::judge(int k) {
    flashPressedImage(answer_buttons[k], play_area::numbered(kButtonPressedImage, k + 1),
                      play_area::numbered(kButtonImage, k + 1));
    lockTouches(0.5);
    question_order::noteAnswer(learning::Activity::Letters, k == 0);
    if (k != 0) {
        answerVoice("TryAgain.mp3");
        lockTouches(0.5);
        if (readAloudOn()) readAloud(wordSound());  // the word again, after "Try again"
        return;
    }
    answerVoice("Correct.mp3");
    if (readAloudOn()) {
        readAloud(wordSound(), kWordAfterCheer);
    } else {
        play_area::runAfter(this, kWordAfterCheer, [this] { play_area::playVoice(wordSound()); });
    }
    setParticle(this, play_area::kScreenCentre);
    play_area::runAfter(this, 1.5, [this] { replay(); });
}

// The next question on the same scene and with the same order.
void Phase_3::replay() {
    phas_2_Value += 1;
    setRand_Pos();
    phas_2_Value = question_order::wrapCursor(phas_2_Value, word_count);
    question_order::adaptNext(learning::Activity::Letters, Rand_No_Create, word_count,
                              phas_2_Value);
    int words[kAnswers];
    pictureWords(words);
    for (int k = 0; k < kAnswers; ++k) {
        if (answer_pictures[k]) {
            answer_pictures[k]->setImage(play_area::numbered(kPictureImage, words[k] + 1));
        }
        if (answer_buttons[k]) answer_buttons[k]->setPosition(answer_places[k]);
    }
    showWord();
    if (readAloudOn()) sayWordAfter(kNextWordSpokenAt);
}

void Phase_3::onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                     const engine::FamilyOptions& now) {
    PlayAreaFrame::onFamilyOptionsChanged(before, now);
    if (now.readAloud && !before.readAloud) readAloud(wordSound(), kSwitchedOnReadAt);
}

// Reads the current word aloud in its turn, not before `seconds` from now;
// an answer before then silences it (a right one's word follows the cheer).
void Phase_3::sayWordAfter(double seconds) {
    readAloud(wordSound(), seconds);
}

// The current question's word ("Latter_name_%d.mp3").
std::string Phase_3::wordSound() const {
    const int cursor = question_order::wrapCursor(phas_2_Value, word_count);
    return play_area::numbered("Latter_name_%d.mp3", Rand_No_Create[cursor] + 1);
}

// The word of the current question, growing from 0 and then pulsing. The
// previous question's pulse is stopped first: it never ends by itself, and
// left running it would only write a scale that the new action overwrites
// in the same frame, so what is seen is the same and the label keeps one
// action however many questions are asked.
void Phase_3::showWord() {
    if (!word_label) return;
    const int cursor = question_order::wrapCursor(phas_2_Value, word_count);
    word_label->setString(Choise_String[Rand_No_Create[cursor]]);
    word_label->stopAction(word_pulse);  // a finished or stale handle stops nothing
    word_label->setScale(0.0f);
    word_pulse = word_label->runAction(growThenPulse());
}
