// screens/main_screen.h - the game's menu.
//
// A background, a title that pops in, a pulsing play button that leads to
// the level screen, and the main settings panel. One more-games request to
// the host 1 s after the screen is created; the back key asks the host for
// its exit dialog.
#pragma once

#include "engine/engine.h"

class Main_Screen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Main_Screen* create();
    bool init() override;

    void Enable_Keyback();
    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;
    void onTouchCancelled(const engine::Touch& touch) override;

    // Asks the host for its more-games page (once, 1 s after creation).
    void Moreapp(float dt);
    // The scale-in.
    void delay_5_second(float dt);
    void getscale_method(float dt);
    void view_scale(float dt);

private:
    engine::Vec2 touch_point;
    engine::Size visible_size;
    engine::Vec2 centre;
    engine::Sprite* background = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* play_button = nullptr;
};
