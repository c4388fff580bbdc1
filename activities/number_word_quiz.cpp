// activities/number_word_quiz.cpp - the number-word quiz.
#include "activities/number_word_quiz.h"

#include "app/family_options.h"
#include "app/globals.h"
#include "app/scene_helpers.h"

namespace {

using engine::Vec2;

constexpr Vec2 kWordPosition{525, 591};
constexpr float kWordFontSize = 150.0f;
constexpr const char* kFont = "Bobbleboddy.ttf";

// A right tap is followed by the next question this long after it.
constexpr double kAdvanceDelaySeconds = 0.71;
// Each half of the word's turn over (to the mirror image and back).
constexpr double kTurnHalfSeconds = 0.3;

// With read aloud, the first question is spoken once the scene has faded in.
constexpr double kFirstQuestionSpokenAt = 1.0;

constexpr const char* kNumberSound = "Number_name_%d.mp3";
constexpr const char* kRightSound = "Correct.mp3";
constexpr const char* kWrongSound = "TryAgain.mp3";

}  // namespace

// Tells the frame which panel global to fill and how to log ended touches.
Phase_5::Phase_5() : NumberKeysActivity({&setting_panelphase5, EndedTouchLog::Vec2}) {}

// A new scene holding one Phase_5 layer.
engine::Scene* Phase_5::createScene() {
    return scene_conventions::createSceneWith<Phase_5>("Phase_5");
}

// A new autoreleased layer, or null when its creation fails.
Phase_5* Phase_5::create() {
    return engine::createNode<Phase_5>();
}

// Keys, a fresh order, the cursor wrapped (not advanced), the pulsing word.
void Phase_5::buildContent() {
    number_keys::addKeys(this, key_sprites);

    question_count = kQuestionCount;
    question_order::drawOrder(Rand_No_Create, question_count);
    phas_2_Value = question_order::wrapCursor(phas_2_Value, question_count);

    word_label = engine::Label::createWithTTF(No_used[currentKey()], kFont, kWordFontSize);
    if (word_label) {
        addChild(word_label, 0);
        word_label->setPosition(kWordPosition);
        word_label->setColor(engine::colors::black);
        word_label->runAction(play_area::pulseForever());
    }
    // Unless an answer comes first.
    if (readAloudOn()) readAloud(numberSound(), kFirstQuestionSpokenAt);
}

// With read aloud, a tap on the word says its number again.
void Phase_5::onActivityTouch() {
    NumberKeysActivity::onActivityTouch();
    if (word_label && isHit(word_label) && readAloudOn()) {
        hushReadAloud();
        readAloud(numberSound());
    }
}

void Phase_5::onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                     const engine::FamilyOptions& now) {
    PlayAreaFrame::onFamilyOptionsChanged(before, now);
    if (now.readAloud && !before.readAloud) readAloud(numberSound(), kSwitchedOnReadAt);
}

std::string Phase_5::numberSound() const {
    return play_area::numbered(kNumberSound, currentKey() + 1);
}

// The flash, then the right or wrong answer; the quiz never locks taps.
void Phase_5::pressKey(int k) {
    const int n = k + 1;
    flashPressedImage(key_sprites[k], number_keys::pressedImage(n), number_keys::restImage(n));
    if (k == currentKey()) {
        setParticle(this, play_area::kScreenCentre);
        answerVoice(kRightSound);
        engine::NodeHandle self(this);
        play_area::runAfter(this, kAdvanceDelaySeconds, [self] {
            if (auto* layer = static_cast<Phase_5*>(self.get())) layer->advance();
        });
    } else {
        answerVoice(kWrongSound);
        if (readAloudOn()) readAloud(numberSound());  // the number again, after "Try again"
    }
}

// Moves the cursor on, speaks the new number, then turns the word over to it.
void Phase_5::advance() {
    phas_2_Value = question_order::wrapCursor(phas_2_Value + 1, question_count);
    // With read aloud, in its turn after the cheer.
    if (readAloudOn()) {
        readAloud(numberSound());
    } else {
        play_area::playVoice(numberSound());
    }
    if (!word_label) return;

    // The text is read when the label is mirrored, from the cursor as it is
    // then, so a second right tap in between shows its own word.
    engine::NodeHandle self(this);
    engine::NodeHandle label(word_label);
    word_label->stopAllActions();
    word_label->runAction(engine::act::seq(
        engine::act::scaleTo(kTurnHalfSeconds, -1.0f, 1.0f), engine::act::call([self, label] {
            auto* layer = static_cast<Phase_5*>(self.get());
            auto* text = static_cast<engine::Label*>(label.get());
            if (layer && text) text->setString(No_used[layer->currentKey()]);
        }),
        engine::act::scaleTo(kTurnHalfSeconds, 1.0f, 1.0f), engine::act::call([label] {
            if (auto* node = label.get()) node->runAction(play_area::pulseForever());
        })));
}

// The current question's key index; a cursor outside the order reads as 0.
int Phase_5::currentKey() const {
    return Rand_No_Create[question_order::wrapCursor(phas_2_Value, question_count)];
}
