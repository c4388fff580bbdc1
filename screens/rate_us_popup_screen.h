// screens/rate_us_popup_screen.h - the popup that guards activity 2.
//
// A backdrop that swallows taps, a panel, a title, a breathing rate button
// and a cancel button. Rate calls the host's "rateUs", saves
// "chack_lock_level" = 2 (flushed), sets get_rateus_item to 2 and moves the
// popup off screen 1 s later; cancel moves it off screen at once and changes
// nothing. The level screen adds it to its layer at z-order 100.
#pragma once

#include "engine/engine.h"

class Rate_Us_Popup_screen : public engine::Layer {
public:
    static engine::Scene* createScene();
    static Rate_Us_Popup_screen* create();
    bool init() override;

    void rate_TouchMethod(engine::MenuItem* sender);
    void cancel_TouchMethod(engine::MenuItem* sender);
    // The backdrop's callback: does nothing.
    void Button_TouchMethod(engine::MenuItem* sender);

    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;

private:
    static constexpr int kElementCount = 5;
    engine::Size win_size;
    float sx = 0.0f, sy = 0.0f;
    // Backdrop button, panel, title, rate button, cancel button.
    engine::Node* elements[kElementCount] = {};
};
