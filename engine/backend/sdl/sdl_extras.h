// engine/backend/sdl/sdl_extras.h - SDL2_mixer and SDL2_ttf, opened when first used.
//
// The window's first frame needs neither: the mixer (with its synthesiser,
// sound-server and tracker libraries) and the font library (with FreeType,
// HarfBuzz and GLib) would be loaded and relocated before main, in front
// of it. Native builds open each library on its first use instead, on
// whichever thread first needs it (the sound device's thread, the game's
// start thread measuring the first labels); the browser build links them
// and the tables point at the linked functions.
//
// Promises: a library that cannot be opened, or that lacks a function, is
// named once in the log and its table is null; callers then behave as
// without a sound device or without fonts. Thread-safe; opened at most once.
#pragma once

#include <SDL_mixer.h>
#include <SDL_ttf.h>

namespace engine::sdl {

// The functions the mixer backend calls, by their SDL2_mixer names.
// clang-format off
#define TOVIMO_MIXER_FUNCTIONS(X) \
    X(Mix_Init) X(Mix_Quit) X(Mix_OpenAudio) X(Mix_CloseAudio) X(Mix_AllocateChannels) \
    X(Mix_LoadWAV_RW) X(Mix_LoadMUS_RW) X(Mix_FreeChunk) X(Mix_FreeMusic) \
    X(Mix_PlayChannelTimed) X(Mix_PlayMusic) X(Mix_HaltChannel) X(Mix_HaltMusic) \
    X(Mix_Pause) X(Mix_Resume) X(Mix_PauseMusic) X(Mix_ResumeMusic) X(Mix_Playing) \
    X(Mix_PlayingMusic) X(Mix_PausedMusic) X(Mix_GetChunk) X(Mix_Volume) \
    X(Mix_VolumeMusic) X(Mix_SetPanning)

// The functions the text measurer and the texture cache call.
#define TOVIMO_TTF_FUNCTIONS(X) \
    X(TTF_Init) X(TTF_WasInit) X(TTF_OpenFontRW) X(TTF_CloseFont) X(TTF_FontHeight) \
    X(TTF_SizeUTF8) X(TTF_GlyphMetrics32) X(TTF_GetFontKerningSizeGlyphs32) \
    X(TTF_RenderUTF8_Blended)
// clang-format on

// A member named as the function it points to (a name cannot be parenthesised).
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define TOVIMO_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;

struct MixerLibrary {
    TOVIMO_MIXER_FUNCTIONS(TOVIMO_LIBRARY_MEMBER)
};

struct TtfLibrary {
    TOVIMO_TTF_FUNCTIONS(TOVIMO_LIBRARY_MEMBER)
};

#undef TOVIMO_LIBRARY_MEMBER

// The library's functions, opened on the first call; null when it cannot
// be used.
const MixerLibrary* mixerLibrary();
const TtfLibrary* ttfLibrary();

}  // namespace engine::sdl
