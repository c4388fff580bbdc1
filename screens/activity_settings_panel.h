// screens/activity_settings_panel.h - the settings panel every activity shows.
//
// Settings (tag 1, turns +-180 when it opens and closes), menu back to the
// level screen (tag 2), sound switch (tag 3), more games (tag 4), share (tag
// 5). Each menu stands at (100 * sx, 100 * sy) inside the panel. Creating a
// panel sets setting_panel_open_mode to 1 and applies the sound switch's
// volumes. The activity places it at (-20, 600) and adds it at z-order 100.
#pragma once

#include "screens/settings_panel.h"

class Setting_Playarea : public SettingsPanel {
public:
    Setting_Playarea();
    // A new autoreleased panel, or null if it cannot be built.
    static Setting_Playarea* create();
    // A scene holding one panel (nothing in the game calls it).
    static engine::Scene* scene();

    // Replaces the running scene by a new level screen behind a 0.3 s
    // clockwise radial transition.
    void goto_levelScreen(float dt);

protected:
    void leaveToLevelScreen(float dt) override { goto_levelScreen(dt); }
};
