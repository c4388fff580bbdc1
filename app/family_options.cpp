// The family options in the settings store.
#include "app/family_options.h"

#include "bridge/host_calls.h"
#include "engine/store/settings_store.h"

namespace {

constexpr const char* kReadAloud = "family_read_aloud";
constexpr const char* kLetterSlots = "family_letter_slots";
constexpr const char* kColourMarks = "family_colour_marks";

// The stored choice of `key`, or `fallback` when there is none (any value
// other than 0 or 1 counts as none).
bool stored(const char* key, bool fallback) {
    const int value = engine::SettingsStore::instance()->getIntegerForKey(key, -1);
    if (value == 0 || value == 1) return value == 1;
    return fallback;
}

}  // namespace

engine::FamilyOptions familyOptions() {
    const engine::FamilyOptions defaults = gameHost().familyDefaults();
    return {stored(kReadAloud, defaults.readAloud), stored(kLetterSlots, defaults.letterSlots),
            stored(kColourMarks, defaults.colourMarks)};
}

void setFamilyOptions(const engine::FamilyOptions& options) {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    store->setIntegerForKey(kReadAloud, options.readAloud ? 1 : 0);
    store->setIntegerForKey(kLetterSlots, options.letterSlots ? 1 : 0);
    store->setIntegerForKey(kColourMarks, options.colourMarks ? 1 : 0);
    store->flush();
}
