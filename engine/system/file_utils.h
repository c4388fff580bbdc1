// engine/system/file_utils.h - where assets and data live.
//
// Asset names are plain file names ("Tap.mp3"); they resolve inside the asset
// folder. A name that would leave the folder (absolute, or with "..") does not
// resolve. The game reads assets through the asset reader
// (engine/system/asset_reader.h), whose default reads this folder.
#pragma once

#include <optional>
#include <string>

#include "engine/core/math.h"

namespace engine {

// Changing the folder also forgets the cached image sizes.
void setAssetFolder(const std::string& folder);
// One line saying why the asset folder cannot be used (missing, not a
// folder, unreadable), naming it (cut short when very long); nullopt when it
// can be read.
std::optional<std::string> assetFolderProblem();
const std::string& assetFolder();
// Full path of an asset, or "" when the name is unsafe.
std::string assetPath(const std::string& name);
// Whether the asset reader can read `name`.
bool assetExists(const std::string& name);
// Whole file contents, or nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

// Pixel size of a PNG or JPEG held in `bytes`, read from its header; nullopt
// for anything else (truncated, corrupt, another format, a claimed side of
// more than kMaxImageSide pixels, or more than kMaxImagePixels in all: a
// small file claiming 16384 x 16384 would take a gigabyte to decode).
std::optional<Size> imageSizeFromBytes(const std::string& bytes);
// Pixel size of an asset image, cached. A missing or unreadable image logs one
// line naming the file (once) and gives the placeholder size 64 x 64.
Size assetImageSize(const std::string& name);
inline constexpr Size kPlaceholderImageSize{64.0f, 64.0f};
inline constexpr float kMaxImageSide = 16384.0f;
inline constexpr double kMaxImagePixels = 4096.0 * 4096.0;
void clearImageSizeCache();
// True for JPEG bytes with no end marker near their end: a file cut short,
// which its decoder draws with the rest grey and reports nothing.
bool isCutJpeg(const std::string& bytes);
// True the first time `name` is reported as a bad asset in this process
// (the image readers and decoders name each bad file once between them).
bool firstReportOf(const std::string& name);
// When set, receives the bytes of an image file each time its size is read
// from the file (so once per name while the size cache holds it), so that a
// backend can decode from them instead of opening the file again.
using ImageBytesObserver = void (*)(const std::string& name, std::string&& bytes);
void setImageBytesObserver(ImageBytesObserver observer);

}  // namespace engine
