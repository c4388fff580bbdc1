// activities/colour_quiz.cpp - the colour quiz.
#include "activities/colour_quiz.h"

#include "app/family_options.h"
#include "app/globals.h"
#include "app/scene_helpers.h"

namespace {

using engine::Vec2;

// Where each colour button stands: 1-5 in the upper row, 6-10 in the lower.
constexpr Vec2 kButtonPositions[Phase_8::kButtonCount] = {
    {225, 275}, {380, 275}, {531, 276}, {688, 277}, {825, 280},
    {198, 201}, {362, 197}, {519, 195}, {682, 197}, {831, 199},
};
// On a family host the brown paint stands 4 points further right and the
// white one 4 points lower: in the first placement brown keeps 0.2 points
// from red, and white 0.2 points from orange.
constexpr Vec2 kFamilyButtonPositions[Phase_8::kButtonCount] = {
    {225, 275}, {380, 275}, {531, 276}, {688, 277}, {829, 280},
    {198, 197}, {362, 197}, {519, 195}, {682, 197}, {831, 199},
};
constexpr float kButtonScale = 0.9f;
// The large-target buttons: two rows of five.
constexpr play_area::KeyGrid kLargeGrid{{5, 5, 0, 0}, {160.0f, 112.0f}};
constexpr Vec2 kPicturePosition{520, 588};

// The mark of button b's colour, a white symbol with a dark outline drawn
// over the middle of its paint (a missing image shows the placeholder).
constexpr const char* kMarkImage = "Colour_Mark_%d.png";

// Taps are locked this long after a right and after a wrong answer.
constexpr double kRightLockSeconds = 2.5;
constexpr double kWrongLockSeconds = 0.5;
// After a right answer: the colour's name, then the turn to the next picture.
constexpr double kColourNameDelaySeconds = 0.71;
constexpr double kTurnDelaySeconds = 1.5;
// Each half of the picture's turn over (to the mirror image and back).
constexpr double kTurnHalfSeconds = 0.3;
// From the question's first half to the object's name: when the scene opens,
// and after a turn to the next picture.
constexpr double kFirstNameDelaySeconds = 1.5;
constexpr double kNextNameDelaySeconds = 1.23;

constexpr const char* kButtonRestImage = "color_Btn_%d.png";
constexpr const char* kButtonPressedImage = "color_Btn_Down_%d.png";
constexpr const char* kPictureImage = "img_color_Used_%d.png";
constexpr const char* kAskSound = "what color of the.mp3";
constexpr const char* kObjectNameSound = "Color_L_%d.mp3";
constexpr const char* kColourNameSound = "Color_name_%d.mp3";
constexpr const char* kRightSound = "Correct.mp3";
constexpr const char* kWrongSound = "TryAgain.mp3";

}  // namespace

// Tells the frame which panel global to fill and how to log ended touches.
Phase_8::Phase_8() : PlayAreaFrame({&setting_panelphase8, EndedTouchLog::Vec2}) {}

// A new scene holding one Phase_8 layer.
engine::Scene* Phase_8::createScene() {
    return scene_conventions::createSceneWith<Phase_8>("Phase_8");
}

// A new autoreleased layer, or null when its creation fails.
Phase_8* Phase_8::create() {
    return engine::createNode<Phase_8>();
}

// Cursor advanced, a fresh order, the buttons, the picture, the question.
void Phase_8::buildContent() {
    question_count = kQuestionCount;
    phas_2_Value = question_order::wrapCursor(phas_2_Value + 1, question_count);
    question_order::drawOrder(Rand_No_Create, question_count);

    const Vec2* places = play_area::familyLayout() ? kFamilyButtonPositions : kButtonPositions;
    for (int k = 0; k < kButtonCount; ++k) {
        colour_buttons[k] = createSprite(this, play_area::numbered(kButtonRestImage, k + 1),
                                         places[k], 0, 1.0f, 1.0f);
        if (!colour_buttons[k]) continue;
        colour_buttons[k]->setScale(kButtonScale);
        if (largeTargets()) {
            play_area::fitLargeKey(colour_buttons[k], kLargeGrid);
            colour_buttons[k]->setPosition(play_area::largeKeyPoint(kLargeGrid, k));
        }
    }
    if (familyOptions().colourMarks) addColourMarks();

    const int p = currentPicture();
    mg_Main = createSprite(this, play_area::numbered(kPictureImage, p + 1), kPicturePosition, 0,
                           1.0f, 1.0f);
    showPicture(p);
    engine::log("Rand_No_Create[phas_2_Value] ==%d", p);

    askQuestion(kFirstNameDelaySeconds);
    if (mg_Main) mg_Main->runAction(play_area::pulseForever());
}

// A mark on each button's paint, so that a colour can be told by its shape
// too.
void Phase_8::addColourMarks() {
    for (int k = 0; k < kButtonCount; ++k) {
        engine::Sprite* button = colour_buttons[k];
        if (!button) continue;
        if (colour_marks[k]) continue;
        const engine::Size size = button->contentSize();
        colour_marks[k] = createSprite(button, play_area::numbered(kMarkImage, k + 1),
                                       {size.width / 2.0f, size.height / 2.0f}, 0, 1.0f, 1.0f);
    }
}

void Phase_8::removeColourMarks() {
    for (engine::Sprite*& mark : colour_marks) {
        if (mark) mark->removeFromParent();
        mark = nullptr;
    }
}

void Phase_8::onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                     const engine::FamilyOptions& now) {
    PlayAreaFrame::onFamilyOptionsChanged(before, now);
    if (now.colourMarks && !before.colourMarks) addColourMarks();
    if (!now.colourMarks && before.colourMarks) removeColourMarks();
}

// Every button whose box holds the touch is judged, in index order.
void Phase_8::onActivityTouch() {
    for (int k = 0; k < kButtonCount; ++k) {
        if (isHit(colour_buttons[k])) pressButton(k + 1);
    }
}

// Logs the ended touch with the running count of ended touches.
void Phase_8::logEndedTouch(engine::Vec2 point) {
    engine::log("Img_key[%d]->setPosition(Vec2(%3.0f,%3.0f)", ended_touch_count, point.x, point.y);
    ++ended_touch_count;
}

// The flash, the tag log line, then right or wrong.
void Phase_8::pressButton(int b) {
    flashPressedImage(colour_buttons[b - 1], play_area::numbered(kButtonPressedImage, b),
                      play_area::numbered(kButtonRestImage, b));
    engine::log("mg_Main->getTag()=%d", rightButton());
    if (rightButton() == b) {
        rightAnswer();
    } else {
        wrongAnswer();
    }
}

// Lock, cursor on, praise; the colour's name and the turn follow on timers.
void Phase_8::rightAnswer() {
    lockTouches(kRightLockSeconds);
    engine::log("You Are Right");
    phas_2_Value = question_order::wrapCursor(phas_2_Value + 1, question_count);
    answerVoice(kRightSound);
    // The tag still names the colour just answered: it changes only at the
    // turn. While voices take turns the name waits for the cheer to end.
    engine::NodeHandle self(this);
    if (voicesTakeTurns()) {
        readAloud(play_area::numbered(kColourNameSound, rightButton()), kColourNameDelaySeconds);
    } else {
        play_area::runAfter(this, kColourNameDelaySeconds, [self] {
            if (auto* layer = static_cast<Phase_8*>(self.get()))
                playSound(play_area::numbered(kColourNameSound, layer->rightButton()));
        });
    }
    play_area::runAfter(this, kTurnDelaySeconds, [self] {
        if (auto* layer = static_cast<Phase_8*>(self.get())) layer->turnToNextQuestion();
    });
}

// Lock for 0.5 s and the try-again sound; the question stays.
void Phase_8::wrongAnswer() {
    lockTouches(kWrongLockSeconds);
    answerVoice(kWrongSound);
    engine::log("You Are Wrong");
}

// Mirror, swap in the next picture, turn back, then pulse and ask again.
void Phase_8::turnToNextQuestion() {
    if (!mg_Main) return;
    engine::NodeHandle self(this);
    mg_Main->stopAllActions();
    mg_Main->runAction(engine::act::seq(
        engine::act::scaleTo(kTurnHalfSeconds, -1.0f, 1.0f), engine::act::call([self] {
            if (auto* layer = static_cast<Phase_8*>(self.get()))
                layer->showPicture(layer->currentPicture());
        }),
        engine::act::scaleTo(kTurnHalfSeconds, 1.0f, 1.0f), engine::act::call([self] {
            auto* layer = static_cast<Phase_8*>(self.get());
            if (!layer || !layer->mg_Main) return;
            layer->mg_Main->runAction(play_area::pulseForever());
            layer->askQuestion(kNextNameDelaySeconds);
        })));
}

// The picture of index p, tagged with the number of its right button.
void Phase_8::showPicture(int p) {
    if (!mg_Main) return;
    mg_Main->setImage(play_area::numbered(kPictureImage, p + 1));
    mg_Main->setTag(Set_Tag[p]);
}

// "what color of the.mp3" now, the current object's name after nameDelay
// (while voices take turns, each in its turn and not before those times).
void Phase_8::askQuestion(double nameDelay) {
    const std::string name = play_area::numbered(kObjectNameSound, currentPicture() + 1);
    if (voicesTakeTurns()) {
        readAloud(kAskSound);
        readAloud(name, nameDelay);
        return;
    }
    playSound(kAskSound);
    play_area::runAfter(this, nameDelay, [name] { playSound(name); });
}

// The current question's picture index; a cursor outside the order reads as 0.
int Phase_8::currentPicture() const {
    return Rand_No_Create[question_order::wrapCursor(phas_2_Value, question_count)];
}

// The question picture's tag, or kNoTag when there is no picture.
int Phase_8::rightButton() const {
    return mg_Main ? mg_Main->tag() : engine::kNoTag;
}
