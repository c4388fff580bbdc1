// screens/settings_panel.cpp - the shared panel mechanism.
#include "screens/settings_panel.h"

#include "app/globals.h"
#include "app/scene_helpers.h"
#include "bridge/host_calls.h"

namespace {

// createButton and toggleSound pick between these two pictures by is_music_on, since the sound
// entry carries no image of its own.
constexpr const char* kSoundOn = "Setting_Sound-On.png";
constexpr const char* kSoundOff = "Setting_Sound-Off.png";
constexpr const char* kTapSound = "Tap.mp3";

// The parents' corner entry: the settings picture, smaller than the others.
const PanelEntry kParentsCornerEntry{SettingsPanel::kParentsCornerTag,
                                     "Setting_Setting.png",
                                     PanelReaction::ParentsCorner,
                                     {{0.7f, 0.2}, {1.0f, 0.2}},
                                     false};
constexpr float kParentsCornerScale = 0.6f;
// The buttons' picture size, and how far apart they stand when open.
constexpr float kButtonPoints = 86.0f;
constexpr float kStep = 100.0f;
// With large targets: every button (the parents' corner's too) at the large
// target size, and further apart.
constexpr float kLargeStep = kLargeTargetPoints + 8.0f;

// The window factors sx, sy and their mean s, computed on every use; the
// buttons' scale factor `button` (s, or larger with large targets), the
// parents' corner's `corner`, and the open panel's `step`.
struct PanelFactors {
    float sx, sy, s;
    float button, corner, step;
};

PanelFactors panelFactors() {
    engine::Size win = engine::Director::instance().winSize();
    float sx = win.width / 1024.0f;
    float sy = win.height / 768.0f;
    const float s = (sx + sy) / 2.0f;
    if (largeTargets()) {
        const float large = s * kLargeTargetPoints / kButtonPoints;
        return {sx, sy, s, large, large, kLargeStep};
    }
    return {sx, sy, s, s, s * kParentsCornerScale, kStep};
}

}  // namespace

bool SettingsPanel::init() {
    if (!engine::Layer::init()) return false;
    entry_count = kEntryCount;
    if (config_->usesGlobalOpenMode) {
        setting_panel_open_mode = 1;
    } else {
        open_direction = 1;
    }
    const PanelFactors f = panelFactors();
    // Added first, so that the other buttons cover it while the panel is shut.
    if (gameHost().hasParentsCorner()) {
        if (!addEntry(kParentsCornerEntry, f.corner)) return false;
        last_tag_ = kParentsCornerTag;
    }
    for (int tag : config_->buildOrder) {
        if (!addEntry(config_->entries[tag - 1], f.button)) return false;
    }
    setTouchEnabled(true);
    return true;
}

// Gives the button a menu of its own, so that toggleOpen can slide each one separately. Every menu
// starts at the same point, which is the closed state of the stack.
bool SettingsPanel::addEntry(const PanelEntry& entry, float scale) {
    const PanelFactors f = panelFactors();
    engine::MenuItemImage* button = createButton(entry);
    if (!button) return false;
    button->setScale(scale);
    button->setTag(entry.tag);
    engine::Menu* menu = engine::Menu::create({button});
    if (!menu) return false;
    menu->setPosition(config_->menuPosition.x * f.sx, config_->menuPosition.y * f.sy);
    addChild(menu, 100);
    // Indexed by tag, not by build order, because the tag sets how far and how long the menu
    // slides.
    menus_[entry.tag] = menu;
    return true;
}

// Creates one button; the sound switch shows and applies the current state
// of is_music_on.
engine::MenuItemImage* SettingsPanel::createButton(const PanelEntry& entry) {
    auto callback = [this](engine::MenuItem* sender) { panel_clicked(sender); };
    // Normal and selected picture are the same here, so the visible answer to a tap comes from the
    // press animation in runPress.
    if (entry.reaction != PanelReaction::Sound) {
        return engine::MenuItemImage::create(entry.image, entry.image, callback);
    }
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    // The volumes are set again each time a panel is built, so a new screen follows the choice
    // made on an earlier one.
    if (!is_music_on) {
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
        return engine::MenuItemImage::create(kSoundOff, kSoundOff, callback);
    }
    engine::MenuItemImage* button = engine::MenuItemImage::create(kSoundOn, kSoundOn, callback);
    audio.setBackgroundMusicVolume(0.3f);
    audio.setEffectsVolume(1.0f);
    audio.resumeBackgroundMusic();
    return button;
}

void SettingsPanel::panel_clicked(engine::MenuItem* sender) {
    if (!sender) return;
    const int tag = sender->tag();
    if (tag < 1 || tag > last_tag_) return;
    panel_desable(0.0f);
    scheduleOnce(
        "panel_enable", [this](float dt) { panel_enable(dt); }, 1.0);
    playSound(kTapSound);

    const PanelEntry& entry =
        tag == kParentsCornerTag ? kParentsCornerEntry : config_->entries[tag - 1];
    const PanelFactors f = panelFactors();
    if (entry.tapSoundTwice) playSound(kTapSound);
    runPress(sender, entry, tag == kParentsCornerTag ? f.corner : f.button);
    switch (entry.reaction) {
        case PanelReaction::Toggle:
            toggleOpen(sender);
            break;
        case PanelReaction::ToLevelScreen:
            scheduleOnce(
                "goto_levelScreen", [this](float dt) { leaveToLevelScreen(dt); }, 0.5);
            break;
        case PanelReaction::RateUs:
            engine::log("RATE US");
            AdmobHelper::rateUs();
            break;
        case PanelReaction::Sound:
            toggleSound(static_cast<engine::MenuItemImage*>(sender));
            break;
        case PanelReaction::MoreGames:
            engine::log("More_games");
            AdmobHelper::moreGames();
            break;
        case PanelReaction::Share:
            AdmobHelper::shareApp();
            break;
        case PanelReaction::ParentsCorner:
            engine::log("Parents corner");
            gameHost().openParentsCorner();
            break;
    }
}

// Runs the entry's press animation (a chain of scale-tos) on the button.
void SettingsPanel::runPress(engine::MenuItem* button, const PanelEntry& entry, float s) {
    if (entry.press.empty()) return;
    std::vector<engine::ActionPtr> steps;
    for (const PanelPressStep& step : entry.press) {
        // Each target is an absolute scale, not relative to the step before, so a chain has to end
        // with factor 1.0 to leave the button at its resting size.
        steps.push_back(engine::act::scaleTo(step.seconds, s * step.factor));
    }
    button->runAction(engine::act::sequence(std::move(steps)));
}

// Opens or closes the stack: menu i slides by (i - 1) * 100 * sy (120 with
// large targets) over
// 0.5 + (i - 1) * 0.2 s with a back-out ease.
void SettingsPanel::toggleOpen(engine::MenuItem* settingsButton) {
    open_ = !open_;
    const float direction = open_ ? 1.0f : -1.0f;
    if (config_->rotateToggle) {
        settingsButton->runAction(engine::act::rotateBy(0.5, 180.0f * direction));
    }
    const PanelFactors f = panelFactors();
    for (int i = 1; i <= last_tag_; ++i) {
        if (!menus_[i]) continue;
        const double seconds = 0.5 + static_cast<double>(i - 1) * 0.2;
        const engine::Vec2 offset{0.0f, -static_cast<float>(i - 1) * f.step * f.sy * direction};
        menus_[i]->runAction(
            engine::act::seq(engine::act::delay(0.0),
                             engine::act::easeBackOut(engine::act::moveBy(seconds, offset))));
    }
}

// Flips is_music_on; only the volumes change, nothing is stopped or started.
void SettingsPanel::toggleSound(engine::MenuItemImage* soundButton) {
    engine::AudioEngine& audio = engine::AudioEngine::instance();
    if (!is_music_on) {
        is_music_on = true;
        soundButton->setNormalImage(kSoundOn);
        soundButton->setSelectedImage(kSoundOn);
        audio.setEffectsVolume(1.0f);
        audio.setBackgroundMusicVolume(0.3f);
        // Played after the volume is back up. The tap sound from panel_clicked was started while
        // effects were still at volume 0, so this one lets the player hear that sound is on.
        playSound(kTapSound);
    } else {
        is_music_on = false;
        soundButton->setNormalImage(kSoundOff);
        soundButton->setSelectedImage(kSoundOff);
        audio.setEffectsVolume(0.0f);
        audio.setBackgroundMusicVolume(0.0f);
    }
}

void SettingsPanel::panel_desable(float /*dt*/) {
    // Slot 0 is null because tags start at 1, and slot 6 is null without a parents' corner, hence
    // the check.
    for (engine::Menu* menu : menus_) {
        if (menu) menu->setEnabled(false);
    }
}

// Runs from the one-shot timer that panel_clicked sets, 1.0 s after a tap.
void SettingsPanel::panel_enable(float /*dt*/) {
    for (engine::Menu* menu : menus_) {
        if (menu) menu->setEnabled(true);
    }
}
