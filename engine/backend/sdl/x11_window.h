// engine/backend/sdl/x11_window.h - full screen on an X11 display with no
// window manager.
//
// SDL asks the window manager for full screen (the _NET_WM_STATE message) and
// takes its window to be the display's size at once. With no window manager
// nobody acts on the message: the X window keeps its old size while the game
// draws a display-sized frame into it, and its right and bottom parts are cut
// off. Leaving full screen has the same problem the other way round. These
// helpers see that case and move the X window themselves.
//
// Off X11 (another video driver, or an SDL built without it) there is nothing
// to see: withoutWindowManager() is false and moveResize() does nothing.
#pragma once

#include <SDL.h>

namespace engine::sdl::x11 {

// True when the window is on X11 and no window manager (one that announces
// itself as EWMH asks, _NET_SUPPORTING_WM_CHECK) runs on its screen.
bool withoutWindowManager(SDL_Window* window);

// Places the X window at `rect` (screen pixels), through the X server
// directly; false when the window is not on X11. Without a window manager
// the server applies it at once and SDL hears of it as a normal configure.
bool moveResize(SDL_Window* window, const SDL_Rect& rect);

}  // namespace engine::sdl::x11
