// app/level_unlock.h - the level unlock ("chack_lock_level") and Start over.
//
// The key is merged by its largest value (a value that only grows never goes
// back when two processes write it), so it cannot be cleared by writing 0.
// It counts up instead: an even value of 2 or more is open, anything else
// locked. Unlocking moves a locked value to the next even one (0 -> 2, as
// the game has always written), locking again (Start over, for a younger
// child) to the next odd one (2 -> 3). Whichever process wrote the later of
// the two steps wins the merge, and a file written before this rule (0, 2 or
// nothing) reads as it always did.
#pragma once

#include "app/globals.h"
#include "engine/store/settings_store.h"

namespace level_unlock {

// Whether `value` of the key means open.
inline bool isOpen(int value) {
    return value >= 2 && value % 2 == 0;
}
// The value that opens the levels after `value` (itself when already open).
inline int opened(int value) {
    if (isOpen(value)) return value;
    return value < 2 ? 2 : value + 1;
}
// The value that locks them again after `value` (itself when locked).
inline int locked(int value) {
    return isOpen(value) ? value + 1 : value;
}

inline bool levelsOpen(const engine::SettingsStore& store) {
    return isOpen(store.getIntegerForKey(kKeyLevelLock));
}
inline void openLevels(engine::SettingsStore& store) {
    store.setIntegerForKey(kKeyLevelLock, opened(store.getIntegerForKey(kKeyLevelLock)));
}
inline void lockLevels(engine::SettingsStore& store) {
    const int now = store.getIntegerForKey(kKeyLevelLock);
    if (!isOpen(now)) return;
    store.setIntegerForKey(kKeyLevelLock, locked(now));
}

}  // namespace level_unlock
