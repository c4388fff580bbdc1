// screens/menu_settings_panel.h - the settings panel of the main screen.
//
// The same mechanism as the play-area panel with another second entry (rate
// us, tag 2, which only calls the host and unlocks nothing), its menus at
// (950 * sx, 100 * sy), no rotation of the settings button, a second
// "Tap.mp3" on share, and its own open-direction member instead of the global
// setting_panel_open_mode.
#pragma once

#include "screens/settings_panel.h"

class Baby_setting_panel : public SettingsPanel {
public:
    Baby_setting_panel();
    // A new autoreleased panel, or null if it cannot be built.
    static Baby_setting_panel* create();
    // A scene holding one panel (nothing in the game calls it).
    static engine::Scene* scene();
};
