// screens/level_screen.cpp - paging through the seven level buttons.
#include "screens/level_screen.h"

#include <cstdio>

#include "activities/colour_quiz.h"
#include "activities/counting_quiz.h"
#include "activities/letter_keyboard.h"
#include "activities/number_keyboard.h"
#include "activities/number_word_quiz.h"
#include "activities/picture_quiz.h"
#include "activities/word_spelling.h"
#include "app/globals.h"
#include "app/scene_helpers.h"
#include "screens/main_screen.h"
#include "screens/rate_us_popup_screen.h"

namespace sc = scene_conventions;

namespace {

constexpr engine::Vec2 kParked{12000.0f, 12000.0f};
constexpr engine::Vec2 kOnShow{505.0f, 387.0f};
constexpr engine::Vec2 kAtRest{530.0f, 384.0f};
constexpr uint8_t kArrowOn = 255;
constexpr uint8_t kArrowOff = 150;
constexpr uint8_t kLockedLevel = 180;
constexpr uint8_t kOpenLevel = 255;
constexpr int kLockedIndex = 1;  // the button of activity 2

// The scene each level number opens (level 2 only while it is unlocked).
using SceneFactory = engine::Scene* (*)();
constexpr SceneFactory kActivityScenes[Level_screen::kLevelCount] = {
    &phase_1::createScene, &Phase_2::createScene, &Phase_3::createScene, &Phase_4::createScene,
    &Phase_5::createScene, &Phase_6::createScene, &Phase_8::createScene,
};

// Press animation of a button drawn at `scale`: 0.9 of it over 0.2 s and
// back over 0.2 s, then `then` (if any).
engine::ActionPtr press(std::function<void()> then = nullptr, float scale = 1.0f) {
    std::vector<engine::ActionPtr> steps;
    steps.push_back(engine::act::scaleTo(0.2, 0.9f * scale));
    steps.push_back(engine::act::scaleTo(0.2, scale));
    if (then) steps.push_back(engine::act::call(std::move(then)));
    return engine::act::sequence(std::move(steps));
}

}  // namespace

engine::Scene* Level_screen::createScene() {
    return sc::createSceneWith<Level_screen>("Level_screen");
}

Level_screen* Level_screen::create() {
    return engine::createNode<Level_screen>();
}

bool Level_screen::init() {
    if (!initSceneLayer()) return false;
    engine::EventDispatcher::instance().setEnabled(true);
    AdmobHelper::showAdFullScreen();
    addBackground("Level_Scren_bg.jpg");

    for (int i = 0; i < kLevelCount; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "Choose_Level%d.png", i + 1);
        level_buttons[i] = engine::Sprite::create(file);
        level_buttons[i]->setPosition(kParked);
        addChild(level_buttons[i], 0);
    }
    level_buttons[0]->setPosition(kOnShow);
    level_buttons[kLockedIndex]->setOpacity(kLockedLevel);

    // With large targets the arrows (104 points) and the home button (100)
    // are drawn at the large target size.
    const float arrowScale = largeTargets() ? kLargeTargetPoints / 104.0f : 1.0f;
    const float homeScale = largeTargets() ? kLargeTargetPoints / 100.0f : 1.0f;
    previous_arrow =
        createSprite(this, "Right_arrow.png", {60.0f, 385.0f}, 0, arrowScale, arrowScale);
    next_arrow = createSprite(this, "Left_arrow.png", {964.0f, 385.0f}, 0, arrowScale, arrowScale);
    previous_arrow->setOpacity(kArrowOff);
    home_button =
        createSprite(this, "PlayareaHomeBtn.png", {76.0f, 700.0f}, 0, homeScale, homeScale);

    engine::log("8_level");
    schedule(
        "lockopen", [this](float dt) { lockopen(dt); }, 0.0);
    if (get_rateus_item == 2) {
        engine::log("if(get_rateus_item==2)");
        level_buttons[kLockedIndex]->setOpacity(kOpenLevel);
    }
    startScaleIn();
    return true;
}

// Back leads to a new main screen with the fade.
void Level_screen::onKeyReleased(engine::KeyCode code) {
    if (!sc::isBackKey(code)) return;
    sc::replaceWithFade(Main_Screen::createScene());
}

// Reads "chack_lock_level" and unlocks activity 2 when it holds 2.
void Level_screen::lockopen(float /*dt*/) {
    engine::log("4.1");
    if (!chack_lock || chack_lock->getIntegerForKey(kKeyLevelLock) != 2) return;
    engine::log("5");
    get_rateus_item = 2;
    level_buttons[kLockedIndex]->setOpacity(kOpenLevel);
}

void Level_screen::onTap() {
    if (isHit(home_button)) {
        TapItem();
        lockTouches(13.0);
        home_button->runAction(
            press([] { engine::Director::instance().replaceScene(Main_Screen::createScene()); },
                  home_button->scaleX()));
    }
    if (isHit(previous_arrow) && previous_arrow->opacity() == kArrowOn) {
        turnPage(-1);
        return;
    }
    if (isHit(next_arrow) && next_arrow->opacity() == kArrowOn) {
        turnPage(+1);
        return;
    }
    for (int i = 0; i < kLevelCount; ++i) {
        if (!isHit(level_buttons[i])) continue;
        TapItem();
        WhichLevel = i + 1;
        level_buttons[i]->runAction(press([this] { launch(); }));
    }
}

// One page back (step -1) or forward (+1): the old button leaves by 1000
// points, the new one comes in from the other side to (530, 384).
void Level_screen::turnPage(int step) {
    engine::Sprite* arrow = step < 0 ? previous_arrow : next_arrow;
    TapItem();
    if (step > 0) arrow->runAction(press(nullptr, arrow->scaleX()));
    lockTouches(0.8);
    const int old_index = page_index;
    page_index += step;
    previous_arrow->setOpacity(kArrowOn);
    next_arrow->setOpacity(kArrowOn);
    if (step < 0) {
        arrow->runAction(press(nullptr, arrow->scaleX()));
        if (page_index == 0) previous_arrow->setOpacity(kArrowOff);
    } else if (page_index == kLevelCount - 1) {
        next_arrow->setOpacity(kArrowOff);
    }
    engine::Sprite* leaving = level_buttons[old_index];
    engine::Sprite* coming = level_buttons[page_index];
    const float side = static_cast<float>(step) * 1000.0f;
    // A page turned back within a slide: the button's unfinished slide ends
    // here, or the relative move out would add to it and stop on screen.
    leaving->stopAction(slides[old_index]);
    coming->stopAction(slides[page_index]);
    coming->setPosition(kOnShow.x + side, kOnShow.y);
    leaving->setPosition(kOnShow);
    slides[old_index] = leaving->runAction(
        engine::act::easeElasticOut(engine::act::moveBy(1.0, {-side, 0.0f}), 1.0f));
    slides[page_index] =
        coming->runAction(engine::act::easeElasticOut(engine::act::moveTo(1.0, kAtRest), 1.0f));
}

// Opens the activity of WhichLevel; a locked level 2 shows the popup instead.
void Level_screen::launch() {
    if (WhichLevel < 1 || WhichLevel > kLevelCount) return;
    if (WhichLevel == 2 && get_rateus_item == 1) {
        if (Rate_Us_Popup_screen* popup = Rate_Us_Popup_screen::create()) {
            addChild(popup, sc::kPanelZ);
        }
        return;
    }
    sc::replaceWithFade(kActivityScenes[WhichLevel - 1]());
}
