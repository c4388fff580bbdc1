// Text metrics read from the fonts.
#include "engine/backend/sdl/ttf_text.h"

#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine::sdl {

TtfTextMeasurer::~TtfTextMeasurer() {
    if (!TTF_WasInit()) return;
    for (auto& [id, font] : open_) TTF_CloseFont(font);
}

// The font at `pointSize`, opened once per font file and size; null (after
// one log line per file) when it cannot be used.
TTF_Font* TtfTextMeasurer::fontFor(const std::string& file, int pointSize) {
    if (!TTF_WasInit()) {
        // Fonts opened before a shutdown of SDL_ttf are gone with it.
        open_.clear();
        if (TTF_Init() != 0) {
            if (!initFailed_) log("SDL_ttf could not start: %s", TTF_GetError());
            initFailed_ = true;
            return nullptr;
        }
    }
    // Keyed by the resolved path, so that another asset folder means other fonts.
    const std::string path = assetPath(file);
    const auto id = std::make_pair(path, pointSize);
    if (auto it = open_.find(id); it != open_.end()) return it->second;
    const std::string& badKey = path.empty() ? file : path;  // unsafe names have no path
    if (bad_.count(badKey)) return nullptr;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
    if (!font) {
        bad_.insert(badKey);
        log("Font \"%s\" is missing or unreadable; estimating the text size", file.c_str());
        return nullptr;
    }
    open_.emplace(id, font);
    return font;
}

std::optional<Size> TtfTextMeasurer::measure(const std::string& fontFile, int pointSize,
                                             const std::string& text) {
    TTF_Font* font = fontFor(fontFile, pointSize);
    if (!font) return std::nullopt;
    if (text.empty()) return Size{0.0f, static_cast<float>(TTF_FontHeight(font))};
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return std::nullopt;
    return Size{static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine::sdl
