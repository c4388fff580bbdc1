// screens/activity_settings_panel.cpp - the activities' settings panel.
#include "screens/activity_settings_panel.h"

#include "screens/level_screen.h"

namespace {

// Entries by tag: settings, menu, sound, more games, share.
const PanelConfig kPlayareaPanel{
    {
        {1, "Setting_Setting.png", PanelReaction::Toggle, {}, false},
        {2, "Setting_Menu.png", PanelReaction::ToLevelScreen, {{0.9f, 0.2}, {1.0f, 0.2}}, false},
        {3, "", PanelReaction::Sound, {{0.9f, 0.2}, {1.0f, 0.2}}, false},
        {4,
         "Setting_More.png",
         PanelReaction::MoreGames,
         {{0.5f, 0.3}, {1.0f, 0.3}, {1.0f, 0.2}},
         false},
        {5, "Setting_Share.png", PanelReaction::Share, {{0.5f, 0.2}, {1.0f, 0.2}}, false},
    },
    {2, 3, 5, 4, 1},
    {100.0f, 100.0f},
    true,
    true,
};

}  // namespace

// The panel's buttons, tags and placing come from kPlayareaPanel; this class adds only the way
// back to the level screen.
Setting_Playarea::Setting_Playarea() : SettingsPanel(kPlayareaPanel) {}

Setting_Playarea* Setting_Playarea::create() {
    return engine::createNode<Setting_Playarea>();
}

// The scene comes back even when the panel could not be built, so a non-null result may be an
// empty scene. Null means the scene itself was not made.
engine::Scene* Setting_Playarea::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene) {
        if (Setting_Playarea* panel = create()) scene->addChild(panel, 0);
    }
    return scene;
}

// The frame time is ignored; the parameter is there so that leaveToLevelScreen can pass its own
// straight on.
void Setting_Playarea::goto_levelScreen(float /*dt*/) {
    engine::Director::instance().replaceScene(Level_screen::createScene(),
                                              engine::TransitionKind::RadialCW, 0.3f);
}
