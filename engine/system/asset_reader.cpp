// The installed asset reader, and the folder reader of loose files.
#include "engine/system/asset_reader.h"

#include <fstream>

#include "engine/system/file_utils.h"

namespace engine {

namespace {
AssetReader* g_reader = nullptr;
}  // namespace

std::optional<std::string> FolderAssetReader::read(const std::string& name) {
    return readFile(assetPath(name));
}

bool FolderAssetReader::exists(const std::string& name) {
    const std::string path = assetPath(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

void setAssetReader(AssetReader* reader) {
    if (reader != g_reader) clearImageSizeCache();
    g_reader = reader;
}

AssetReader& assetReader() {
    static FolderAssetReader folder;
    return g_reader ? *g_reader : folder;
}

std::optional<std::string> readAsset(const std::string& name) {
    if (assetPath(name).empty()) return std::nullopt;  // unsafe: never reaches a reader
    return assetReader().read(name);
}

}  // namespace engine
