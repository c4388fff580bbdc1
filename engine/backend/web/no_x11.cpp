// There is no X server under a page: the window code's X11 helpers find no
// window manager to work around, and leave the canvas to the browser.
#include "engine/backend/sdl/x11_window.h"

namespace engine::sdl::x11 {

bool withoutWindowManager(SDL_Window* /*window*/) {
    return false;
}

bool moveResize(SDL_Window* /*window*/, const SDL_Rect& /*rect*/) {
    return false;
}

}  // namespace engine::sdl::x11
