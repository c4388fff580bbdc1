// screens/level_screen.h - the screen where the child picks an activity.
//
// One big level button at a time ("Choose_Level1.png" .. "Choose_Level7.png"),
// arrows to page through them, a home button back to the main screen. A tap
// on a level button stores its number in WhichLevel and opens that activity
// with the 1 s fade; activity 2 opens the rate-us popup instead while it is
// locked (get_rateus_item 1). Every frame the unlock poll reads
// "chack_lock_level" and unlocks activity 2 when it reads open
// (app/level_unlock.h). Every new level screen asks the host for a
// full-screen ad.
#pragma once

#include "app/scene_helpers.h"
#include "engine/engine.h"

class Level_screen : public SceneLayer {
public:
    static constexpr int kLevelCount = 7;

    static engine::Scene* createScene();
    static Level_screen* create();
    bool init() override;

    void onKeyReleased(engine::KeyCode code) override;

    // The unlock poll, every frame.
    void lockopen(float dt);

protected:
    // Home, the arrows, then the level buttons.
    void onTap() override;

private:
    // Turns the page by `step` (-1 previous, +1 next) when that arrow is on.
    void turnPage(int step);
    // Opens the activity of WhichLevel, or the rate-us popup for a locked 2.
    void launch();

    engine::Sprite* level_buttons[kLevelCount] = {};
    // The slide each button last started; a new slide of a button ends it.
    engine::ActionHandle slides[kLevelCount];
    int page_index = 0;
    engine::Sprite* previous_arrow = nullptr;
    engine::Sprite* next_arrow = nullptr;
    engine::Sprite* home_button = nullptr;
};
