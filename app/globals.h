// app/globals.h - the process-wide state and the constant word tables.
//
// Scenes never pass data to each other: whatever must outlive a scene lives
// here. Every value below starts from its launch value at every start of the
// process; only the two settings keys survive it. All of it is read and
// written on the game thread only, so nothing is locked or atomic.
#pragma once

#include "engine/core/node.h"
#include "engine/store/settings_store.h"

class Baby_setting_panel;
class Setting_Playarea;

// A non-owning handle to a panel that its scene owns. It reads as null once
// the panel's scene has ended, so a stale global never dangles.
template <class T>
class PanelHandle {
public:
    PanelHandle() = default;
    // Points the handle at `panel` (null clears it).
    PanelHandle& operator=(T* panel) {
        handle_ = panel ? engine::NodeHandle(panel) : engine::NodeHandle();
        return *this;
    }
    // The panel, or nullptr when none was stored or it has been freed.
    T* get() const { return static_cast<T*>(handle_.get()); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    engine::NodeHandle handle_;
};

// Settings-store keys (integers, flushed right after every write).
inline constexpr const char* kKeyFirstRun = "temp";
inline constexpr const char* kKeyLevelLock = "chack_lock_level";

// Number of the activity the level screen opens: 1 to 7. Launch value 3.
extern int WhichLevel;
// Lock of activity 2: 1 locked (its button opens the rate-us popup), 2 open.
extern int get_rateus_item;
// Vertical scale factor given by the host; 1.0 means "not known yet".
extern float scale_view;
// The sound switch shared by both settings panels (memory only).
extern bool is_music_on;
// The question cursor shared by the quiz activities.
extern int phas_2_Value;
// Opening layout of the play-area panel; only 1 (downward) is ever set.
extern int setting_panel_open_mode;
// Tag of each colour picture of the colour quiz (entries 10..18 unused).
extern const int Set_Tag[19];

// The settings store through which "chack_lock_level" is read and written.
extern engine::SettingsStore* chack_lock;
// The settings store through which "temp" is written; set on a first run only.
extern engine::SettingsStore* temp;

// The main screen's settings panel and each activity's play-area panel.
extern PanelHandle<Baby_setting_panel> Mainscreen_setting;
extern PanelHandle<Setting_Playarea> setting_panelphase1;
extern PanelHandle<Setting_Playarea> setting_panelphase2;
extern PanelHandle<Setting_Playarea> setting_panelphase3;
extern PanelHandle<Setting_Playarea> setting_panelphase4;
extern PanelHandle<Setting_Playarea> setting_panelphase5;
extern PanelHandle<Setting_Playarea> setting_panelphase6;
extern PanelHandle<Setting_Playarea> setting_panelphase8;

// JNI path of the host activity class (a build setting).
extern const char* AppActivityClassName;

// "A" to "Z".
extern const char* const Keyname[26];
// One word per letter: the words spelled, shown in the picture quiz, and
// shown on the letter keyboard. The three tables hold the same words.
extern const char* const (&Alphabate)[26];
extern const char* const (&Choise_String)[26];
extern const char* const (&Alphabate_Name)[26];
// The names of the numbers 1 to 20 as shown on screen.
extern const char* const (&No)[20];
extern const char* const (&No_used)[20];
