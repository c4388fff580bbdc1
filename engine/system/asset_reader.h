// engine/system/asset_reader.h - where the bytes of the game's assets come
// from.
//
// Every file the game reads (pictures, sounds, fonts, particle files) is
// read by its asset name ("Tap.mp3") through the installed reader. The
// default reads the asset folder (engine/system/file_utils.h); a backend
// whose assets are not loose files (a phone's packaged assets) installs its
// own. Names are checked before a reader sees them: a name that would leave
// the assets (absolute, or with "..") is never read.
#pragma once

#include <optional>
#include <string>

namespace engine {

class AssetReader {
public:
    virtual ~AssetReader() = default;
    // The whole of asset `name` (a safe relative name), or nullopt when
    // there is no such asset or it cannot be read. Never throws; may be
    // called from the image-decoding threads at once.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Whether `name` can be read; by default by reading it.
    virtual bool exists(const std::string& name) { return read(name).has_value(); }
};

// The default: files under the asset folder (setAssetFolder).
class FolderAssetReader final : public AssetReader {
public:
    std::optional<std::string> read(const std::string& name) override;
    bool exists(const std::string& name) override;
};

// Installs `reader` (not owned; it must outlive its installation); null puts
// the folder reader back. Forgets the cached image sizes, as a new folder
// does.
void setAssetReader(AssetReader* reader);
AssetReader& assetReader();

// The bytes of asset `name` through the installed reader; nullopt for an
// unsafe name or one the reader cannot read.
std::optional<std::string> readAsset(const std::string& name);

}  // namespace engine
