// activities/counting_quiz.cpp - the counting quiz.
#include "activities/counting_quiz.h"

#include <algorithm>

#include "app/globals.h"
#include "app/scene_helpers.h"

namespace {

using engine::Vec2;

// Where the objects stand, for each answer count 1 to 10 (row count - 1), in
// object order; only the first `count` entries of a row are used. Fixed
// layouts: nothing here is drawn at random.
constexpr Vec2 kLayouts[Phase_6::kQuestionCount][Phase_6::kQuestionCount] = {
    {{549, 589}},
    {{410, 578}, {672, 581}},
    {{305, 581}, {528, 586}, {751, 583}},
    {{277, 622}, {583, 649}, {490, 534}, {764, 525}},
    {{293, 643}, {534, 657}, {763, 655}, {451, 537}, {678, 535}},
    {{265, 639}, {444, 639}, {627, 639}, {787, 639}, {396, 523}, {582, 520}},
    {{264, 639}, {424, 647}, {584, 655}, {750, 657}, {353, 511}, {535, 520}, {703, 521}},
    {{258, 636},
     {410, 648},
     {570, 654},
     {718, 658},
     {793, 525},
     {654, 520},
     {504, 515},
     {360, 519}},
    {{260, 645},
     {389, 654},
     {525, 660},
     {670, 668},
     {792, 663},
     {356, 536},
     {498, 540},
     {641, 544},
     {773, 549}},
    {{253, 649},
     {367, 515},
     {247, 512},
     {793, 665},
     {776, 525},
     {606, 527},
     {656, 649},
     {454, 645},
     {552, 671},
     {488, 526}},
};

// Scale of the objects for each answer count 1 to 10 (entry count - 1).
constexpr float kObjectScales[Phase_6::kQuestionCount] = {1.0f, 1.0f, 0.8f, 0.7f, 0.5f,
                                                          0.5f, 0.5f, 0.5f, 0.4f, 0.4f};

// The picture that is always shown at this fixed scale.
constexpr int kFixedScalePicture = 24;
constexpr float kFixedScale = 0.5f;
// Each half of an object's growth (mirrored, then turned to face normally).
constexpr double kGrowHalfSeconds = 0.3;

// Taps are locked this long when a question is posed and after a right tap.
constexpr double kQuestionLockSeconds = 1.0;
constexpr double kRightLockSeconds = 1.0;
// The next question's scene replaces this one this long after a right tap.
constexpr double kNextQuestionDelaySeconds = 0.2;
// Gaps between the three parts of the spoken question.
constexpr double kNameDelaySeconds = 0.78;
constexpr double kLastPartDelaySeconds = 1.0;

constexpr const char* kPictureImage = "AtoZ_Used_Main_img%d.png";
constexpr const char* kAskFirstSound = "How many.mp3";
constexpr const char* kObjectNameSound = "Latter_name_%d.mp3";
constexpr const char* kAskLastSound = "Do you See.mp3";
constexpr const char* kWrongSound = "TryAgain.mp3";

}  // namespace

// Tells the frame which panel global to fill and how to log ended touches.
Phase_6::Phase_6() : NumberKeysActivity({&setting_panelphase6, EndedTouchLog::Vec2}) {}

// A new scene holding one Phase_6 layer.
engine::Scene* Phase_6::createScene() {
    return scene_conventions::createSceneWith<Phase_6>("Phase_6");
}

// A new autoreleased layer, or null when its creation fails.
Phase_6* Phase_6::create() {
    return engine::createNode<Phase_6>();
}

// Keys, a fresh order, the cursor advanced, then one question posed.
void Phase_6::buildContent() {
    std::copy(std::begin(kObjectScales), std::end(kObjectScales), object_scales);
    number_keys::addKeys(this, key_sprites);

    question_count = kQuestionCount;
    question_order::drawOrder(Rand_No_Create, question_count);
    phas_2_Value = question_order::wrapCursor(phas_2_Value + 1, question_count);
    answer_count = Rand_No_Create[phas_2_Value] + 1;
    rand_Pos();

    const int picture = static_cast<int>(engine::arc4random() % kPictureCount) + 1;
    lockTouches(kQuestionLockSeconds);
    askQuestion(picture);
    showObjects(picture);
}

// Copies the first answer_count positions of the count's layout.
void Phase_6::rand_Pos() {
    if (answer_count < 1 || answer_count > kQuestionCount) return;
    std::copy_n(kLayouts[answer_count - 1], answer_count, object_positions);
}

// "How many.mp3" now, the object's name at 0.78 s, "Do you See.mp3" at 1.78 s.
// While voices take turns the three wait in turn (not before those times),
// and an answer stops them.
void Phase_6::askQuestion(int picture) {
    const std::string name = play_area::numbered(kObjectNameSound, picture);
    if (voicesTakeTurns()) {
        readAloud(kAskFirstSound);
        readAloud(name, kNameDelaySeconds);
        readAloud(kAskLastSound, kNameDelaySeconds + kLastPartDelaySeconds);
        return;
    }
    playSound(kAskFirstSound);
    runAction(engine::act::seq(engine::act::delay(kNameDelaySeconds),
                               engine::act::call([name] { playSound(name); }),
                               engine::act::delay(kLastPartDelaySeconds),
                               engine::act::call([] { playSound(kAskLastSound); })));
}

// One sprite per object, grown from 0 to its scale through a mirrored turn.
// For picture 24 a second growth to 0.5 runs alongside; started later, it
// prevails every frame, so those objects grow straight to 0.5.
void Phase_6::showObjects(int picture) {
    if (answer_count < 1 || answer_count > kQuestionCount) return;
    const float s = object_scales[answer_count - 1];
    const std::string image = play_area::numbered(kPictureImage, picture);
    for (int j = 0; j < answer_count; ++j) {
        engine::Sprite* object = createSprite(this, image, object_positions[j], 0, 1.0f, 1.0f);
        object_sprites[j] = object;
        if (!object) continue;
        object->setScale(0.0f);
        object->runAction(engine::act::seq(engine::act::scaleTo(kGrowHalfSeconds, -s, s),
                                           engine::act::scaleTo(kGrowHalfSeconds, s, s)));
        if (picture == kFixedScalePicture) {
            object->runAction(
                engine::act::seq(engine::act::scaleTo(kGrowHalfSeconds, kFixedScale, kFixedScale),
                                 engine::act::scaleTo(kGrowHalfSeconds, kFixedScale, kFixedScale)));
        }
    }
}

// The flash, then the right answer (burst, lock, next question) or the wrong.
void Phase_6::pressKey(int k) {
    const int n = k + 1;
    flashPressedImage(key_sprites[k], number_keys::pressedImage(n), number_keys::restImage(n));
    if (n == answer_count) {
        setParticle(this, play_area::kScreenCentre);
        lockTouches(kRightLockSeconds);
        play_area::runAfter(this, kNextQuestionDelaySeconds, [] {
            engine::Director::instance().replaceScene(Phase_6::createScene());
        });
    } else {
        answerVoice(kWrongSound);
    }
}
