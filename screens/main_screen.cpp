// screens/main_screen.cpp - the menu with the pulsing play button.
#include "screens/main_screen.h"

#include "app/globals.h"
#include "app/scene_helpers.h"
#include "screens/level_screen.h"
#include "screens/menu_settings_panel.h"

namespace sc = scene_conventions;

engine::Scene* Main_Screen::createScene() {
    return sc::createSceneWith<Main_Screen>("Main_Screen");
}

Main_Screen* Main_Screen::create() {
    return engine::createNode<Main_Screen>();
}

bool Main_Screen::init() {
    if (!initSceneLayer()) return false;
    scheduleOnce(
        "Moreapp", [this](float dt) { Moreapp(dt); }, 1.0);

    Mainscreen_setting = Baby_setting_panel::create();
    addPanel(Mainscreen_setting.get());
    addBackground("main_Screen.jpg");

    title = createSprite(this, "title.png", {362.0f, 546.0f}, 0, 1.0f, 1.0f);
    title->setScale(0.0f);
    title->runAction(engine::act::easeElasticInOut(engine::act::scaleTo(0.5, 1.0f), 1.0f));

    play_button = createSprite(this, "paly_btne.png", {400.0f, 250.0f}, 0, 1.0f, 1.0f);
    play_button->setScale(0.8f);
    // The pulse waits 3, 4 or 5 s, drawn once for this screen.
    const double wait = 3.0 + static_cast<double>(engine::arc4random() % 3);
    play_button->runAction(engine::act::repeatForever(
        engine::act::seq(engine::act::delay(wait), engine::act::scaleTo(0.5, 0.6f),
                         engine::act::scaleTo(0.5, 0.8f))));

    startScaleIn();
    return true;
}

// Back asks the host for its exit dialog.
void Main_Screen::onKeyReleased(engine::KeyCode code) {
    if (sc::isBackKey(code)) AdmobHelper::exitDialog();
}

void Main_Screen::Moreapp(float /*dt*/) {
    AdmobHelper::moreGames();
}

// A tap on play throws particles, presses the button and fades to the level
// screen. No delay runs on the background, so this screen never locks.
void Main_Screen::onTap() {
    if (isHit(play_button)) {
        setParticle(this, play_button->position());
        play_button->runAction(engine::act::seq(
            engine::act::scaleTo(0.1, 0.6f), engine::act::scaleTo(0.1, 0.8f),
            engine::act::call([] { sc::replaceWithFade(Level_screen::createScene()); })));
    }
}
