// engine/backend/sdl/texture_cache.h - the GPU textures a frame samples.
//
// One texture per image file and one per (font, pixel size, text), created on
// first use on one SDL renderer and kept until released. Promises:
// - A missing or undecodable image gives a neutral placeholder (light grey with
//   a darker border) of the image's known size, and exactly one log line that
//   names the file. Never a crash, never a null texture for an image.
// - A text whose font cannot be opened gives no texture (nothing is drawn) and
//   one log line per font file.
// - Every texture remembers the last frame that used it, so the owner can
//   release what nothing draws any more (releaseUnusedSince).
// - An image whose every pixel is opaque (no alpha channel, no colour key, or
//   an alpha channel that is all 255) is known as opaque: drawn untinted and
//   fully opaque it needs no blending.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/backend/sdl/asset_rw.h"
#include "engine/render/render_list.h"

namespace engine::sdl {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture for `key` (loading it on first use) stamped with `frame`;
    // null for Solid keys and for text that cannot be rendered. For text,
    // `pixelScale` is the ratio of output pixels to design points, so text is
    // rasterised at the size it is shown.
    // `opaque`, when given, is set to whether the texture is an opaque image.
    SDL_Texture* get(const TextureKey& key, uint64_t frame, float pixelScale = 1.0f,
                     bool* opaque = nullptr);

    // Makes the texture of image `file` from `surface` (decoded ahead; taken
    // over and freed), stamped with `frame`, unless there is one already.
    // True when a texture was made.
    bool adoptImage(const std::string& file, SDL_Surface* surface, uint64_t frame);

    // Releases every texture whose last use is before `frame`. Returns how many.
    std::size_t releaseUnusedSince(uint64_t frame);
    // Releases everything (fonts included).
    void clear();
    std::size_t size() const { return textures_.size(); }
    // Textures made so far (images, placeholders and text), released or not.
    std::size_t made() const { return made_; }
    // True when the texture of `key` is a placeholder for a broken image.
    bool isPlaceholder(const TextureKey& key) const;

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
        bool placeholder = false;
        bool opaque = false;
    };
    SDL_Texture* loadImage(const std::string& file, bool& placeholder, bool& opaque);
    SDL_Texture* makePlaceholder(const std::string& file);
    SDL_Texture* renderText(const std::string& fontFile, int pixelSize, const std::string& text);
    TTF_Font* font(const std::string& fontFile, int pixelSize);

    SDL_Renderer* renderer_;
    std::unordered_map<std::string, Entry> textures_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> badFonts_;
    FontBytes fontBytes_;  // what fonts_ read (closed in the destructor, before this goes)
    std::size_t made_ = 0;
};

// Cache key text for a texture key (kind, file, text and size joined).
std::string textureCacheKey(const TextureKey& key, int pixelSize);

// True when every pixel of `surface` is fully opaque.
bool surfaceIsOpaque(SDL_Surface* surface);

// Starts SDL_image and SDL_ttf once per process; safe to call repeatedly.
bool initImageDecoders();

}  // namespace engine::sdl
