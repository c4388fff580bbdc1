// The family options in the settings store.
#include "app/family_options.h"

#include <map>
#include <utility>

#include "bridge/host_calls.h"
#include "engine/store/settings_store.h"

namespace {

constexpr const char* kReadAloud = "family_read_aloud";
constexpr const char* kLetterSlots = "family_letter_slots";
constexpr const char* kColourMarks = "family_colour_marks";
constexpr const char* kAdaptive = "family_adaptive";

// The stored choice of `key`, or `fallback` when there is none (any value
// other than 0 or 1 counts as none).
bool stored(const char* key, bool fallback) {
    const int value = engine::SettingsStore::instance()->getIntegerForKey(key, -1);
    if (value == 0 || value == 1) return value == 1;
    return fallback;
}

std::map<int, std::function<void(const engine::FamilyOptions&)>>& watchers() {
    static std::map<int, std::function<void(const engine::FamilyOptions&)>> all;
    return all;
}

// Tells every watch of the options now in force; a watch may end (or
// start) another while it is told.
void tellWatchers() {
    const engine::FamilyOptions now = familyOptions();
    const auto all = watchers();
    for (const auto& [token, changed] : all) {
        if (watchers().count(token)) changed(now);
    }
}

}  // namespace

engine::FamilyOptions familyOptions() {
    const engine::FamilyOptions defaults = gameHost().familyDefaults();
    return {stored(kReadAloud, defaults.readAloud), stored(kLetterSlots, defaults.letterSlots),
            stored(kColourMarks, defaults.colourMarks), stored(kAdaptive, defaults.adaptive)};
}

void setFamilyOptions(const engine::FamilyOptions& options) {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    store->setIntegerForKey(kReadAloud, options.readAloud ? 1 : 0);
    store->setIntegerForKey(kLetterSlots, options.letterSlots ? 1 : 0);
    store->setIntegerForKey(kColourMarks, options.colourMarks ? 1 : 0);
    store->setIntegerForKey(kAdaptive, options.adaptive ? 1 : 0);
    store->save();
    tellWatchers();
}

void switchFamilyOptions(const engine::FamilyOptions& options) {
    const engine::FamilyOptions now = familyOptions();
    engine::SettingsStore* store = engine::SettingsStore::instance();
    bool changed = false;
    const auto write = [&](const char* key, bool was, bool on) {
        if (was == on) return;
        store->setIntegerForKey(key, on ? 1 : 0);
        changed = true;
    };
    write(kReadAloud, now.readAloud, options.readAloud);
    write(kLetterSlots, now.letterSlots, options.letterSlots);
    write(kColourMarks, now.colourMarks, options.colourMarks);
    write(kAdaptive, now.adaptive, options.adaptive);
    store->save();
    if (changed) tellWatchers();
}

void setFamilyOption(FamilyOption option, bool on) {
    engine::FamilyOptions options = familyOptions();
    if (option == FamilyOption::ReadAloud) options.readAloud = on;
    if (option == FamilyOption::LetterSlots) options.letterSlots = on;
    if (option == FamilyOption::ColourMarks) options.colourMarks = on;
    if (option == FamilyOption::Adaptive) options.adaptive = on;
    switchFamilyOptions(options);
}

int watchFamilyOptions(std::function<void(const engine::FamilyOptions&)> changed) {
    static int next = 0;
    watchers().emplace(++next, std::move(changed));
    return next;
}

void unwatchFamilyOptions(int token) {
    watchers().erase(token);
}
