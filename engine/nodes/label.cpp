// engine/nodes/label.cpp - a line of text measured with the font's metrics.
#include "engine/nodes/label.h"

#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/render/render_list.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine {

namespace {

struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::set<std::string> bad;  // paths already reported as unusable
    bool initFailed = false;    // SDL_ttf would not start (reported once)
};

FontCache& fonts() {
    static auto* cache = new FontCache();
    return *cache;
}

// The font at `pointSize`, opened once per font file and size; null (after
// one log line per file) when it cannot be used.
TTF_Font* fontFor(const std::string& file, int pointSize) {
    FontCache& cache = fonts();
    if (!TTF_WasInit()) {
        // Fonts opened before a shutdown of SDL_ttf are gone with it.
        cache.open.clear();
        if (TTF_Init() != 0) {
            if (!cache.initFailed) log("SDL_ttf could not start: %s", TTF_GetError());
            cache.initFailed = true;
            return nullptr;
        }
    }
    // Keyed by the resolved path, so that another asset folder means other fonts.
    const std::string path = assetPath(file);
    const auto id = std::make_pair(path, pointSize);
    if (auto it = cache.open.find(id); it != cache.open.end()) return it->second;
    const std::string& badKey = path.empty() ? file : path;  // unsafe names have no path
    if (cache.bad.count(badKey)) return nullptr;
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pointSize);
    if (!font) {
        cache.bad.insert(badKey);
        log("Font \"%s\" is missing or unreadable; estimating the text size", file.c_str());
        return nullptr;
    }
    cache.open.emplace(id, font);
    return font;
}

// Number of characters (UTF-8 code points) in `s`.
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = createNode<Label>();
    if (!label) return nullptr;
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(colors::white);
    label->text_ = text;
    label->font_ = fontFile;
    label->fontSize_ = fontSize;
    label->updateSize();
    return label;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateSize();
}

void Label::updateSize() {
    const int points = std::max(1, static_cast<int>(std::lround(fontSize_)));
    if (TTF_Font* font = fontFor(font_, points)) {
        int w = 0, h = 0;
        if (text_.empty()) {
            setContentSize({0.0f, static_cast<float>(TTF_FontHeight(font))});
            return;
        }
        if (TTF_SizeUTF8(font, text_.c_str(), &w, &h) == 0) {
            setContentSize({static_cast<float>(w), static_cast<float>(h)});
            return;
        }
    }
    // Estimate: 0.6 em per character, 1.2 em high.
    setContentSize({0.6f * fontSize_ * static_cast<float>(codePoints(text_)), 1.2f * fontSize_});
}

void Label::draw(RenderList& out, const Affine& world, float alpha) const {
    if (text_.empty()) return;
    TextureKey key;
    key.kind = TextureKey::Kind::Text;
    key.file = font_;
    key.text = text_;
    key.fontSize = fontSize_;
    out.add(key, makeQuad(world, contentSize(), tintColor(color(), alpha)));
}

}  // namespace engine
