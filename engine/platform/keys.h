// engine/platform/keys.h - the one key map: names of scripted input, and
// the letter and digit keys every backend and activity uses.
//
// Names a script (or anything else that feeds input by name) may press:
// "back" (also "escape"), "menu", "enter", "space", "left", "right", "up",
// "down", a letter a-z or a digit 0-9 (either case), and "f11". Every name
// but "f11" is a key of the game; "f11" is the full-screen key, which the
// platform keeps for itself (a window toggles full screen, headless runs
// have nothing to toggle) and which the game never sees.
#pragma once

#include <optional>
#include <string>

#include "engine/events/events.h"

namespace engine {

struct NamedKey {
    KeyCode code = KeyCode::None;  // the game's key (None for the full-screen key)
    bool fullScreen = false;       // the platform's full-screen key
};

// The key a name stands for; nullopt when there is none.
std::optional<NamedKey> keyForName(const std::string& name);

// The letter key for index 0 (A) to 25 (Z); KeyCode::None outside that.
KeyCode letterKey(int index);
// The digit key for 0 to 9; KeyCode::None outside that.
KeyCode digitKey(int digit);
// The letter a key stands for, 0 (A) to 25 (Z); -1 for any other key.
int letterIndex(KeyCode code);
// The digit a key stands for, 0 to 9; -1 for any other key.
int digitOf(KeyCode code);

}  // namespace engine
