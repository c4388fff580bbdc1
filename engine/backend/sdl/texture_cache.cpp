#include "engine/backend/sdl/texture_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/backend/sdl/image_prefetch.h"
#include "engine/backend/sdl/sdl_extras.h"
#include "engine/system/asset_reader.h"
#include "engine/system/decoder_messages.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine::sdl {

namespace {

// Placeholder look: light grey face, darker grey border.
constexpr SDL_Color kPlaceholderFace{205, 205, 205, 255};
constexpr SDL_Color kPlaceholderBorder{120, 120, 120, 255};
constexpr int kPlaceholderBorderPx = 2;
constexpr int kMaxPlaceholderSide = 2048;
constexpr int kMaxTextPixelSize = 512;

}  // namespace

// Once per process, whichever thread comes first (the start-up decodes
// images on one thread while the renderer is created on another).
bool initImageDecoders() {
    static const bool ok = [] {
        const int imgFlags = IMG_INIT_PNG | IMG_INIT_JPG;
        if ((IMG_Init(imgFlags) & imgFlags) != imgFlags) {
            engine::log("SDL_image could not start PNG/JPEG support: %s", IMG_GetError());
            return false;
        }
        return true;
    }();
    return ok;
}

namespace {

// SDL_ttf, opened and started when the first text is drawn (usually on the
// start thread already, by the first label's measure); null when it cannot be.
const TtfLibrary* startedTtf() {
    const TtfLibrary* ttf = ttfLibrary();
    if (ttf && !ttf->TTF_WasInit() && ttf->TTF_Init() != 0) {
        static const bool said = [] {
            engine::log("SDL_ttf could not start: %s", SDL_GetError());
            return true;
        }();
        (void)said;
        return nullptr;
    }
    return ttf;
}

}  // namespace

std::string textureCacheKey(const TextureKey& key, int pixelSize) {
    std::string out;
    out.reserve(key.file.size() + key.text.size() + 16);
    out += static_cast<char>('0' + static_cast<int>(key.kind));
    out += '\x1f';
    out += key.file;
    if (key.kind == TextureKey::Kind::Text) {
        out += '\x1f';
        out += std::to_string(pixelSize);
        out += '\x1f';
        out += key.text;
    }
    return out;
}

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {
    initImageDecoders();
}

TextureCache::~TextureCache() {
    clear();
}

bool surfaceIsOpaque(SDL_Surface* s) {
    if (!s || SDL_HasColorKey(s) || s->format->palette) return false;
    const Uint32 amask = s->format->Amask;
    if (amask == 0) return true;
    if (s->format->BytesPerPixel != 4) return false;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(
            static_cast<const uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

SDL_Texture* TextureCache::get(const TextureKey& key, uint64_t frame, float pixelScale,
                               bool* opaque) {
    if (opaque) *opaque = false;
    if (key.kind == TextureKey::Kind::Solid) return nullptr;
    int pixelSize = 0;
    if (key.kind == TextureKey::Kind::Text) {
        if (key.text.empty()) return nullptr;
        pixelSize = static_cast<int>(std::lround(key.fontSize * std::max(pixelScale, 0.05f)));
        pixelSize = std::clamp(pixelSize, 1, kMaxTextPixelSize);
    }
    const std::string id = textureCacheKey(key, pixelSize);
    auto it = textures_.find(id);
    if (it == textures_.end()) {
        Entry entry;
        if (key.kind == TextureKey::Kind::Image) {
            entry.texture = loadImage(key.file, entry.placeholder, entry.opaque);
        } else {
            entry.texture = renderText(key.file, pixelSize, key.text);
        }
        if (!entry.texture && key.kind == TextureKey::Kind::Text) return nullptr;
        if (entry.texture) ++made_;
        it = textures_.emplace(id, entry).first;
    }
    it->second.lastUsed = frame;
    if (opaque) *opaque = it->second.opaque;
    return it->second.texture;
}

bool TextureCache::adoptImage(const std::string& file, SDL_Surface* surface, uint64_t frame) {
    if (!surface) return false;
    const std::string id = textureCacheKey(TextureKey{TextureKey::Kind::Image, file, {}, 0.0f}, 0);
    if (textures_.count(id)) {
        SDL_FreeSurface(surface);
        return false;
    }
    const bool opaque = surfaceIsOpaque(surface);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    // A texture that cannot be made now is made (or reported) on first use.
    if (!tex) return false;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    ++made_;
    textures_.emplace(id, Entry{tex, frame, false, opaque});
    return true;
}

std::size_t TextureCache::releaseUnusedSince(uint64_t frame) {
    std::size_t released = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastUsed < frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

void TextureCache::clear() {
    for (auto& [id, entry] : textures_) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
    }
    textures_.clear();
    if (!fonts_.empty()) {
        const TtfLibrary* ttf = ttfLibrary();
        for (auto& [id, f] : fonts_) ttf->TTF_CloseFont(f);
        fonts_.clear();
    }
}

bool TextureCache::isPlaceholder(const TextureKey& key) const {
    auto it = textures_.find(textureCacheKey(key, 0));
    return it != textures_.end() && it->second.placeholder;
}

// Decoded ahead, or from the bytes the size lookup read, or from the file.
// The decoded pixels are freed as soon as the texture holds them.
SDL_Texture* TextureCache::loadImage(const std::string& file, bool& placeholder, bool& opaque) {
    opaque = false;
    const std::string path = engine::assetPath(file);
    SDL_Surface* surface = path.empty() ? nullptr : takeImage(file);
    bool headerReads = surface != nullptr;
    if (!surface && !path.empty()) {
        // Read once, and decode only what the header check lets through: a small
        // file that claims a huge picture is never decoded.
        if (auto bytes = engine::readAsset(file); bytes && engine::imageSizeFromBytes(*bytes)) {
            headerReads = true;
            if (SDL_RWops* rw =
                    SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))) {
                const engine::DecodingFile decoding(file);
                surface = IMG_Load_RW(rw, 1);
            }
        }
    }
    if (surface) {
        const bool solid = surfaceIsOpaque(surface);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
        if (tex) {
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            placeholder = false;
            opaque = solid;
            return tex;
        }
        engine::log("image %s could not be made a texture: %s", file.c_str(), SDL_GetError());
    } else if (headerReads) {
        // The header reads, so the size cache said nothing: this is the one line.
        // Textures are released and loaded again as scenes come and go, so the
        // names already reported are remembered for the whole run.
        if (engine::firstReportOf(file)) {
            engine::log("image %s could not be decoded; drawing a placeholder", file.c_str());
        }
    }
    // A missing file or unreadable header was already reported once, by name,
    // when its size was first asked for; asking here makes sure of that line.
    placeholder = true;
    return makePlaceholder(file);
}

SDL_Texture* TextureCache::makePlaceholder(const std::string& file) {
    const Size size = engine::assetImageSize(file);
    const int w = std::clamp(static_cast<int>(std::lround(size.width)), 4, kMaxPlaceholderSide);
    const int h = std::clamp(static_cast<int>(std::lround(size.height)), 4, kMaxPlaceholderSide);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    const Uint32 border = SDL_MapRGBA(s->format, kPlaceholderBorder.r, kPlaceholderBorder.g,
                                      kPlaceholderBorder.b, kPlaceholderBorder.a);
    const Uint32 face = SDL_MapRGBA(s->format, kPlaceholderFace.r, kPlaceholderFace.g,
                                    kPlaceholderFace.b, kPlaceholderFace.a);
    SDL_FillRect(s, nullptr, border);
    const SDL_Rect inner{kPlaceholderBorderPx, kPlaceholderBorderPx, w - 2 * kPlaceholderBorderPx,
                         h - 2 * kPlaceholderBorderPx};
    SDL_FillRect(s, &inner, face);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

TTF_Font* TextureCache::font(const std::string& fontFile, int pixelSize) {
    const auto id = std::make_pair(fontFile, pixelSize);
    if (auto it = fonts_.find(id); it != fonts_.end()) return it->second;
    if (badFonts_.count(fontFile)) return nullptr;
    TTF_Font* f = startedTtf() ? openFont(fontBytes_, fontFile, fontFile, pixelSize) : nullptr;
    if (!f) {
        // No log line here: the label that measured this text with the same
        // font has already named the file.
        badFonts_.insert(fontFile);
        return nullptr;
    }
    fonts_.emplace(id, f);
    return f;
}

SDL_Texture* TextureCache::renderText(const std::string& fontFile, int pixelSize,
                                      const std::string& text) {
    TTF_Font* f = font(fontFile, pixelSize);
    if (!f) return nullptr;
    // White glyphs: the quad's vertex colour tints them.
    SDL_Surface* s =
        ttfLibrary()->TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return tex;
}

}  // namespace engine::sdl
