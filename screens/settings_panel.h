// screens/settings_panel.h - the collapsible settings panel mechanism.
//
// One implementation behind both panels (the main screen's and the
// activities'). A panel is a layer holding five image buttons, each alone in a
// menu, stacked on one point: a settings button on top that opens and closes
// the stack, and four entries that slide out below it. A table of entries
// (image, tag, press animation, reaction) configures each panel.
//
// Promises:
// - Every tap disables all five menus for 1.0 s and plays "Tap.mp3" first.
// - Opening slides menu i (1..5) by (0, -(i - 1) * 100 * sy) over
//   0.5 + (i - 1) * 0.2 s with a back-out ease; closing slides it back.
// - The sound entry acts only on the audio volumes and shares its state
//   through is_music_on.
// - When the host has a parents' corner, a sixth, smaller entry (tag 6)
//   slides out last, below the other four, and asks the host to open it;
//   without one the panel holds the five buttons alone.
#pragma once

#include <vector>

#include "engine/engine.h"

// What a tap on a panel entry does after its press animation has started.
enum class PanelReaction { Toggle, ToLevelScreen, RateUs, Sound, MoreGames, Share, ParentsCorner };

// One step of a press animation: scale to factor * s over `seconds`.
struct PanelPressStep {
    float factor;
    double seconds;
};

// One button of a panel. `tag` is also its index in the slide order (1..5).
struct PanelEntry {
    int tag;
    const char* image;  // "" for the sound switch, whose image follows is_music_on
    PanelReaction reaction;
    std::vector<PanelPressStep> press;
    bool tapSoundTwice;  // plays "Tap.mp3" once more before the press
};

// How one kind of panel looks and behaves.
struct PanelConfig {
    std::vector<PanelEntry> entries;  // indexed by tag - 1
    std::vector<int> buildOrder;      // tags in the order the buttons are created
    engine::Vec2 menuPosition;        // design units, scaled by (sx, sy)
    bool rotateToggle;                // the settings button turns +-180 degrees
    bool usesGlobalOpenMode;          // writes setting_panel_open_mode, else its own member
};

class SettingsPanel : public engine::Layer {
public:
    static constexpr int kEntryCount = 5;
    // The tag of the parents' corner entry, there only when the host has one.
    static constexpr int kParentsCornerTag = kEntryCount + 1;

    bool init() override;

    // The callback of all five buttons: dispatches on the sender's tag.
    void panel_clicked(engine::MenuItem* sender);
    // Disables all the menus (the argument is ignored).
    void panel_desable(float dt);
    // Enables all the menus again (the argument is ignored).
    void panel_enable(float dt);

    bool isOpen() const { return open_; }

protected:
    explicit SettingsPanel(const PanelConfig& config) : config_(&config) {}
    // Leaves for the level screen; only the play-area panel has an entry for it.
    virtual void leaveToLevelScreen(float /*dt*/) {}

    int entry_count = 0;
    int open_direction = 0;

private:
    engine::MenuItemImage* createButton(const PanelEntry& entry);
    // Adds the menu of one entry's button at the panel's point.
    bool addEntry(const PanelEntry& entry, float scale);
    void toggleOpen(engine::MenuItem* settingsButton);
    void toggleSound(engine::MenuItemImage* soundButton);
    void runPress(engine::MenuItem* button, const PanelEntry& entry, float s);

    const PanelConfig* config_ = nullptr;
    bool open_ = false;
    int last_tag_ = kEntryCount;                       // 6 with a parents' corner entry
    engine::Menu* menus_[kParentsCornerTag + 1] = {};  // index 1..6 = tag
};
