// Fonts and readers from the bytes of assets.
#include "engine/backend/sdl/asset_rw.h"

#include "engine/backend/sdl/sdl_extras.h"
#include "engine/system/asset_reader.h"

namespace engine::sdl {

SDL_RWops* readerOver(const std::string& bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

TTF_Font* openFont(FontBytes& kept, const std::string& key, const std::string& name,
                   int pixelSize) {
    auto it = kept.find(key);
    if (it == kept.end()) {
        std::optional<std::string> bytes = readAsset(name);
        if (!bytes) return nullptr;
        it = kept.emplace(key, std::move(*bytes)).first;
    }
    const TtfLibrary* ttf = ttfLibrary();
    if (!ttf) return nullptr;  // named in the log when it would not open
    SDL_RWops* rw = readerOver(it->second);
    return rw ? ttf->TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
}

}  // namespace engine::sdl
