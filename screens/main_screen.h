// screens/main_screen.h - the game's menu.
//
// A background, a title that pops in, a pulsing play button that leads to
// the level screen, and the main settings panel. One more-games request to
// the host 1 s after the screen is created; the back key asks the host for
// its exit dialog.
#pragma once

#include "app/scene_helpers.h"
#include "engine/engine.h"

class Main_Screen : public SceneLayer {
public:
    static engine::Scene* createScene();
    static Main_Screen* create();
    bool init() override;

    void onKeyReleased(engine::KeyCode code) override;

    // Asks the host for its more-games page (once, 1 s after creation).
    void Moreapp(float dt);

protected:
    // The play button.
    void onTap() override;

private:
    engine::Sprite* title = nullptr;
    engine::Sprite* play_button = nullptr;
};
