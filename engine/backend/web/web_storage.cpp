// The mirror itself is JavaScript (engine/backend/web/library_web.js), next
// to the file system it wraps.
#include "engine/backend/web/web_storage.h"

#include <emscripten.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/store/settings_store.h"

extern "C" {
int engine_web_keep_folder(const char* folder, const char* key);
void engine_web_store_ask();

// The transaction of a save is open: the store merges into the folder.
EMSCRIPTEN_KEEPALIVE int engine_web_store_begin() {
    return engine::SettingsStore::instance()->beginSave() ? 1 : 0;
}
// The transaction committed (1) or failed with `error` (0).
EMSCRIPTEN_KEEPALIVE void engine_web_store_end(int committed, const char* error) {
    engine::SettingsStore::instance()->endSave(committed != 0, error ? error : "");
}
}

namespace engine::web {

bool keepInBrowserStorage(const std::string& folder, const std::string& key) {
    // A save that fails is said on standard error (the console of a played
    // page, where the debug log is off) and to the page, whatever the log.
    SettingsStore::instance()->setFailureSink([](const std::string& line) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
        EM_ASM(
            {
                if (Module['onSaveFailed']) Module['onSaveFailed'](UTF8ToString($0));
            },
            line.c_str());
    });
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (key.empty()) return false;
    if (engine_web_keep_folder(folder.c_str(), key.c_str()) == 0) return false;
    SettingsStore::instance()->deferCommits([] { engine_web_store_ask(); });
    return true;
}

}  // namespace engine::web
