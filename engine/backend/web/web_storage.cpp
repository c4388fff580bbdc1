// The mirror itself is JavaScript (engine/backend/web/library_web.js), next
// to the file system it wraps.
#include "engine/backend/web/web_storage.h"

#include <filesystem>
#include <system_error>

extern "C" {
int engine_web_keep_folder(const char* folder, const char* key);
}

namespace engine::web {

bool keepInBrowserStorage(const std::string& folder, const std::string& key) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (key.empty()) return false;
    return engine_web_keep_folder(folder.c_str(), key.c_str()) != 0;
}

}  // namespace engine::web
