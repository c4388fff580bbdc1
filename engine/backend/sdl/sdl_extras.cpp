// SDL2_mixer and SDL2_ttf, opened on first use (linked in the browser build).
#include "engine/backend/sdl/sdl_extras.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "engine/system/log.h"

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__

template <typename Library>
const Library* linked(const Library& table) {
    static const Library kept = table;
    return &kept;
}

#else

// Opens `soname` and fills `table` through `fill`; null after one log line
// when the library or one of its functions is missing. The library stays
// open for the process's life.
template <typename Library, typename Fill>
const Library* opened(const char* soname, Fill fill) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        log("%s could not be opened (%s)", soname, why ? why : "unknown error");
        return nullptr;
    }
    static Library table;
    const char* missing = fill(table, handle);
    if (missing) {
        log("%s has no %s", soname, missing);
        return nullptr;
    }
    return &table;
}

// Looks `name` up into `slot`; false when it is not there.
template <typename Slot>
bool look(void* handle, const char* name, Slot& slot) {
    slot = reinterpret_cast<Slot>(dlsym(handle, name));
    return slot != nullptr;
}

#endif

}  // namespace

const MixerLibrary* mixerLibrary() {
#ifdef __EMSCRIPTEN__
#define TOVIMO_LINKED(name) table.name = &::name;
    static const MixerLibrary* library = [] {
        MixerLibrary table;
        TOVIMO_MIXER_FUNCTIONS(TOVIMO_LINKED)
        return linked(table);
    }();
#undef TOVIMO_LINKED
#else
#define TOVIMO_LOOK(name) \
    if (!look(handle, #name, table.name)) return #name;
    static const MixerLibrary* library = opened<MixerLibrary>(
        "libSDL2_mixer-2.0.so.0", [](MixerLibrary& table, void* handle) -> const char* {
            TOVIMO_MIXER_FUNCTIONS(TOVIMO_LOOK)
            return nullptr;
        });
#undef TOVIMO_LOOK
#endif
    return library;
}

const TtfLibrary* ttfLibrary() {
#ifdef __EMSCRIPTEN__
#define TOVIMO_LINKED(name) table.name = &::name;
    static const TtfLibrary* library = [] {
        TtfLibrary table;
        TOVIMO_TTF_FUNCTIONS(TOVIMO_LINKED)
        return linked(table);
    }();
#undef TOVIMO_LINKED
#else
#define TOVIMO_LOOK(name) \
    if (!look(handle, #name, table.name)) return #name;
    static const TtfLibrary* library = opened<TtfLibrary>(
        "libSDL2_ttf-2.0.so.0", [](TtfLibrary& table, void* handle) -> const char* {
            TOVIMO_TTF_FUNCTIONS(TOVIMO_LOOK)
            return nullptr;
        });
#undef TOVIMO_LOOK
#endif
    return library;
}

}  // namespace engine::sdl
