// engine/backend/sdl/asset_rw.h - SDL's readers over the bytes of an asset.
//
// The SDL backend opens nothing by path: every picture, font and sound comes
// from the asset reader (engine/system/asset_reader.h) as bytes, which SDL
// reads from memory.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>

namespace engine::sdl {

// Fonts' bytes by a key of the owner's (the asset name, or its resolved
// path where the asset folder may change), kept for as long as any font
// opened from them is open: SDL_ttf reads the file's glyphs as it renders.
using FontBytes = std::map<std::string, std::string>;

// Opens asset `name` at `pixelSize`, its bytes read once into kept[key];
// null when the name is unsafe or the asset cannot be read or is no font.
TTF_Font* openFont(FontBytes& kept, const std::string& key, const std::string& name, int pixelSize);

// An SDL reader over `bytes` (which must outlive it), or null.
SDL_RWops* readerOver(const std::string& bytes);

}  // namespace engine::sdl
