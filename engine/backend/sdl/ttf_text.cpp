// Text metrics read from the fonts.
#include "engine/backend/sdl/ttf_text.h"

#include <algorithm>
#include <vector>

#include "engine/backend/sdl/sdl_extras.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine::sdl {

TtfTextMeasurer::~TtfTextMeasurer() {
    if (open_.empty()) return;  // SDL_ttf may never have been opened
    const TtfLibrary* ttf = ttfLibrary();
    if (!ttf->TTF_WasInit()) return;
    for (auto& [id, font] : open_) ttf->TTF_CloseFont(font);
}

// The font at `pointSize`, opened once per font file and size; null (after
// one log line per file) when it cannot be used.
TTF_Font* TtfTextMeasurer::fontFor(const std::string& file, int pointSize) {
    const TtfLibrary* ttf = ttfLibrary();
    if (!ttf) {
        initFailed_ = true;  // named in the log when it would not open
        return nullptr;
    }
    if (!ttf->TTF_WasInit()) {
        // Fonts opened before a shutdown of SDL_ttf are gone with it.
        open_.clear();
        if (ttf->TTF_Init() != 0) {
            if (!initFailed_) log("SDL_ttf could not start: %s", SDL_GetError());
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
    TTF_Font* font = path.empty() ? nullptr : openFont(fontBytes_, path, file, pointSize);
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
    const TtfLibrary* ttf = ttfLibrary();
    if (text.empty()) return Size{0.0f, static_cast<float>(ttf->TTF_FontHeight(font))};
    int w = 0, h = 0;
    if (ttf->TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return std::nullopt;
    return Size{static_cast<float>(w), static_cast<float>(h)};
}

namespace {

// The code points of UTF-8 `text`; a byte that starts no valid sequence
// counts as one character of its own.
std::vector<Uint32> codePointsOf(const std::string& text) {
    std::vector<Uint32> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        Uint32 cp = extra == 0 ? c : (c & (0x3Fu >> extra));
        bool valid = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3Fu);
        }
        if (!valid) {
            out.push_back(c);
            ++i;
        } else {
            out.push_back(cp);
            i += static_cast<std::size_t>(extra) + 1;
        }
    }
    return out;
}

}  // namespace

std::optional<InkSpan> TtfTextMeasurer::inkSpan(const std::string& fontFile, int pointSize,
                                                const std::string& text) {
    TTF_Font* font = fontFor(fontFile, pointSize);
    if (!font) return std::nullopt;
    const TtfLibrary* ttf = ttfLibrary();
    float pen = 0.0f;
    bool any = false;
    InkSpan span;
    Uint32 previous = 0;
    for (Uint32 cp : codePointsOf(text)) {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (ttf->TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) {
            return std::nullopt;
        }
        if (previous != 0) {
            pen += static_cast<float>(ttf->TTF_GetFontKerningSizeGlyphs32(font, previous, cp));
        }
        if (maxX > minX) {
            const float left = pen + static_cast<float>(minX);
            const float right = pen + static_cast<float>(maxX);
            span = any ? InkSpan{std::min(span.left, left), std::max(span.right, right)}
                       : InkSpan{left, right};
            any = true;
        }
        pen += static_cast<float>(advance);
        previous = cp;
    }
    return span;
}

}  // namespace engine::sdl
