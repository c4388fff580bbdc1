// The family options in the settings store.
#include "app/family_options.h"

#include <map>
#include <utility>

#include "bridge/host_calls.h"
#include "engine/store/settings_store.h"

namespace {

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
    engine::FamilyOptions now;
    for (const FamilyOptionRow& row : kFamilyOptionRows)
        now.*row.field = stored(row.key, defaults.*row.field);
    return now;
}

void setFamilyOptions(const engine::FamilyOptions& options) {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    for (const FamilyOptionRow& row : kFamilyOptionRows)
        store->setIntegerForKey(row.key, options.*row.field ? 1 : 0);
    store->save();
    tellWatchers();
}

bool switchFamilyOptions(const engine::FamilyOptions& options) {
    const engine::FamilyOptions now = familyOptions();
    engine::SettingsStore* store = engine::SettingsStore::instance();
    bool changed = false;
    for (const FamilyOptionRow& row : kFamilyOptionRows) {
        if (now.*row.field == options.*row.field) continue;
        store->setIntegerForKey(row.key, options.*row.field ? 1 : 0);
        changed = true;
    }
    store->save();
    if (changed) tellWatchers();
    return !store->lastSaveFailed();
}

bool setFamilyOption(FamilyOption option, bool on) {
    engine::FamilyOptions options = familyOptions();
    for (const FamilyOptionRow& row : kFamilyOptionRows)
        if (row.option == option) options.*row.field = on;
    return switchFamilyOptions(options);
}

int watchFamilyOptions(std::function<void(const engine::FamilyOptions&)> changed) {
    static int next = 0;
    watchers().emplace(++next, std::move(changed));
    return next;
}

void unwatchFamilyOptions(int token) {
    watchers().erase(token);
}
