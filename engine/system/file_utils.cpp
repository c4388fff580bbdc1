// engine/system/file_utils.cpp - asset folder, safe names, files, image headers.
#include "engine/system/file_utils.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "engine/system/asset_reader.h"
#include "engine/system/log.h"

namespace engine {

namespace {

std::string& folder() {
    static auto* f = new std::string("assets");
    return *f;
}

std::map<std::string, Size>& sizeCache() {
    static auto* cache = new std::map<std::string, Size>();
    return *cache;
}

// True when `name` stays inside the asset folder: relative, and no part of
// it is "..".
bool isSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

uint32_t bigEndian32(const std::string& b, std::size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

uint32_t bigEndian16(const std::string& b, std::size_t at) {
    return (uint32_t(uint8_t(b[at])) << 8) | uint32_t(uint8_t(b[at + 1]));
}

// PNG: 8-byte signature, then the IHDR chunk (length 13) with width and height.
std::optional<Size> pngSize(const std::string& b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 8 + 8 + 13 || b.compare(0, 8, kSignature, 8) != 0) return std::nullopt;
    if (bigEndian32(b, 8) != 13 || b.compare(12, 4, "IHDR") != 0) return std::nullopt;
    const uint32_t w = bigEndian32(b, 16), h = bigEndian32(b, 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

// JPEG: walks the marker segments up to the first start-of-frame (SOF0..SOF15
// except DHT, JPG and DAC), which holds height then width.
std::optional<Size> jpegSize(const std::string& b) {
    if (b.size() < 4 || uint8_t(b[0]) != 0xFF || uint8_t(b[1]) != 0xD8) return std::nullopt;
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (uint8_t(b[at]) != 0xFF) return std::nullopt;
        const uint8_t marker = uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // markers without a length
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before a frame
        const uint32_t length = bigEndian16(b, at + 2);
        if (length < 2) return std::nullopt;
        const bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            // length(2) precision(1) height(2) width(2) ...
            if (length < 7 || at + 2 + 7 > b.size()) return std::nullopt;
            const uint32_t h = bigEndian16(b, at + 5), w = bigEndian16(b, at + 7);
            if (w == 0 || h == 0) return std::nullopt;
            return Size(static_cast<float>(w), static_cast<float>(h));
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

void setAssetFolder(const std::string& f) {
    // Sizes read from another folder no longer apply.
    if (f != folder()) sizeCache().clear();
    folder() = f;
}

const std::string& assetFolder() {
    return folder();
}

std::optional<std::string> assetFolderProblem() {
    const std::string& f = folder();
    std::string why;
    struct stat st {};
    DIR* d = nullptr;
    if (::stat(f.empty() ? "." : f.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        why = "not a folder";
    } else if ((d = ::opendir(f.empty() ? "." : f.c_str())) != nullptr) {
        ::closedir(d);
        return std::nullopt;
    } else {
        why = std::strerror(errno);  // from stat or from opendir
    }
    // The name comes from the command line or the environment: show it
    // printable and short.
    constexpr std::size_t kShown = 120;
    std::string name;
    for (std::size_t i = 0; i < f.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(f[i]);
        name += c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c);
    }
    if (f.size() > kShown) name += "... (" + std::to_string(f.size()) + " bytes)";
    return "asset folder \"" + name + "\" cannot be used (" + why +
           "); pictures, sounds and fonts will be missing";
}

std::string assetPath(const std::string& name) {
    if (!isSafeName(name)) return {};
    const std::string& base = folder();
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

bool assetExists(const std::string& name) {
    if (assetPath(name).empty()) return false;
    return assetReader().exists(name);
}

std::optional<std::string> readFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

std::optional<Size> imageSizeFromBytes(const std::string& bytes) {
    std::optional<Size> size = pngSize(bytes);
    if (!size) size = jpegSize(bytes);
    // A header may claim any size up to 2^31 pixels a side. No picture of the
    // game comes near kMaxImageSide or kMaxImagePixels (the largest is
    // 1024 x 768), and decoding or drawing one sized from such a claim would
    // take gigabytes: treat it as corrupt.
    if (size && (size->width < 1 || size->height < 1 || size->width > kMaxImageSide ||
                 size->height > kMaxImageSide ||
                 static_cast<double>(size->width) * size->height > kMaxImagePixels)) {
        return std::nullopt;
    }
    return size;
}

namespace {
ImageBytesObserver g_imageBytesObserver = nullptr;
}  // namespace

bool isCutJpeg(const std::string& bytes) {
    if (bytes.size() < 2 || uint8_t(bytes[0]) != 0xFF || uint8_t(bytes[1]) != 0xD8) return false;
    // The end marker, allowing for a little padding after it.
    constexpr std::size_t kTail = 1024;
    const std::size_t from = bytes.size() > kTail ? bytes.size() - kTail : 2;
    const std::size_t end = bytes.rfind("\xFF\xD9");
    return end == std::string::npos || end < from;
}

bool firstReportOf(const std::string& name) {
    static auto* reported = new std::set<std::string>;
    static auto* mutex = new std::mutex;
    std::lock_guard<std::mutex> lock(*mutex);
    return reported->insert(name).second;
}

void setImageBytesObserver(ImageBytesObserver observer) {
    g_imageBytesObserver = observer;
}

Size assetImageSize(const std::string& name) {
    auto& cache = sizeCache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::optional<Size> size;
    {
        if (auto bytes = readAsset(name)) {
            size = imageSizeFromBytes(*bytes);
            // Its decoder draws the missing part of a cut JPEG grey without a
            // word: the file is named here.
            if (size && isCutJpeg(*bytes) && firstReportOf(name)) {
                log("Image \"%s\" is cut short or damaged (no JPEG end marker); part of it may "
                    "be grey",
                    name.c_str());
            }
            if (size && g_imageBytesObserver) g_imageBytesObserver(name, std::move(*bytes));
        }
    }
    if (!size) {
        log("Image \"%s\" is missing or unreadable; using a placeholder", name.c_str());
        size = kPlaceholderImageSize;
    }
    cache.emplace(name, *size);
    return *size;
}

void clearImageSizeCache() {
    sizeCache().clear();
}

}  // namespace engine
