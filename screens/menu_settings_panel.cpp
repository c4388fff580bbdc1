// screens/menu_settings_panel.cpp - the main screen's settings panel.
#include "screens/menu_settings_panel.h"

#include <iterator>

namespace {

// Each step is a factor of the button's own scale and its seconds. The last factor must be 1.0 or
// the button would stay resized; the 0.8 s total ends before the menus are enabled again 1 s after
// a tap.
constexpr PanelPressStep kBounce[] = {{0.5f, 0.3}, {1.2f, 0.3}, {1.0f, 0.2}};

// Entries by tag: settings, rate us, sound, more games, share.
const PanelConfig kMainPanel{
    {
        {1, "Setting_Setting.png", PanelReaction::Toggle, {}, false},
        {2,
         "Setting_Rate-Us.png",
         PanelReaction::RateUs,
         {std::begin(kBounce), std::end(kBounce)},
         false},
        {3, "", PanelReaction::Sound, {std::begin(kBounce), std::end(kBounce)}, false},
        {4,
         "Setting_More.png",
         PanelReaction::MoreGames,
         {std::begin(kBounce), std::end(kBounce)},
         false},
        {5, "Setting_Share.png", PanelReaction::Share, {{0.5f, 0.2}, {1.0f, 0.2}}, true},
    },
    {2, 3, 5, 4, 1},
    {950.0f, 100.0f},
    false,
    false,
};

}  // namespace

// The base looks entries up as entries[tag - 1], so they must stay in tag order; the build order
// adds tag 1 last, above the others.
Baby_setting_panel::Baby_setting_panel() : SettingsPanel(kMainPanel) {}

Baby_setting_panel* Baby_setting_panel::create() {
    return engine::createNode<Baby_setting_panel>();
}

engine::Scene* Baby_setting_panel::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene) {
        // A failed panel still yields a scene, just an empty one.
        if (Baby_setting_panel* panel = create()) scene->addChild(panel, 0);
    }
    return scene;
}
