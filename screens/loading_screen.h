// screens/loading_screen.h - the first scene: a ten-second animated title.
//
// Clouds drift, birds fly, trees sway, the title drops in, a boy and a girl
// walk in and a loading indicator grows. It loads nothing; after 10 s it
// replaces itself by the main screen with the 1 s fade. Taps do nothing (an
// ended touch logs its position); the back key asks for the exit dialog.
#pragma once

#include "app/scene_helpers.h"
#include "engine/engine.h"

class Loading_Screen : public ScalingLayer {
public:
    static engine::Scene* createScene();
    static Loading_Screen* create();
    bool init() override;

    void onKeyReleased(engine::KeyCode code) override;
    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchMoved(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;

    // Replaces the scene by the main screen (once, 10 s after creation).
    void Replace_scene(float dt);

private:
    engine::Size win_size;
};
