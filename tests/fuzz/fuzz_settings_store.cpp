// Fuzzes the settings-store loader with arbitrary file contents.
//
// Beyond "no crash", it checks what the loader promises: a rejected document
// leaves the map untouched, and an accepted one survives a serialize/parse
// round trip with every key and value intact. The salvage of a damaged file
// keeps only values that are written back and read again unchanged, and a
// document with nothing salvaged has no values at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/store/settings_store.h"
#include "engine/system/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, int> sentinel{{"sentinel", 12345}};

    // What a damaged file keeps, with one key under the largest-wins rule.
    const engine::SettingsStore::Rules rules{
        {"chack_lock_level", engine::SettingsStore::MergeRule::Largest}};
    const engine::SettingsStore::Parsed salvaged = engine::SettingsStore::parseEntries(text, rules);
    if (!salvaged.document && !salvaged.values.empty()) std::abort();
    if (salvaged.document) {
        std::map<std::string, int> back;
        if (!engine::SettingsStore::parse(engine::SettingsStore::serialize(salvaged.values),
                                          back) ||
            back != salvaged.values)
            std::abort();
    }

    std::map<std::string, int> values = sentinel;
    if (!engine::SettingsStore::parse(text, values)) {
        // A rejected file must not leave half-parsed values behind.
        if (values != sentinel) std::abort();
        return 0;
    }

    // A clean document is read the same by both.
    if (!salvaged.document || !salvaged.problems.empty() || salvaged.values != values) std::abort();

    // What was read must be written back and read again unchanged, or a
    // flush after loading would silently alter the child's progress.
    std::map<std::string, int> reread;
    if (!engine::SettingsStore::parse(engine::SettingsStore::serialize(values), reread)) {
        std::abort();
    }
    if (reread != values) std::abort();
    return 0;
}
