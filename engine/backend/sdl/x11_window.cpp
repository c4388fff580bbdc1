#include "engine/backend/sdl/x11_window.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace engine::sdl::x11 {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

struct X11Window {
    Display* display = nullptr;
    ::Window window = 0;
};

bool x11Of(SDL_Window* window, X11Window& out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display != nullptr;
}

// The window named by `owner`'s _NET_SUPPORTING_WM_CHECK, or 0.
::Window supportingCheck(Display* display, ::Window owner, Atom check) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window result = 0;
    if (XGetWindowProperty(display, owner, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data) {
        result = *reinterpret_cast<::Window*>(data);
    }
    if (data) XFree(data);
    return result;
}

// A window manager that has gone leaves its check window's id on the root:
// asking that window is a BadWindow error, which must not end the program.
bool gotError = false;
int noteError(Display*, XErrorEvent*) {
    gotError = true;
    return 0;
}

}  // namespace

bool withoutWindowManager(SDL_Window* window) {
    X11Window x;
    if (!x11Of(window, x)) return false;
    const Atom check = XInternAtom(x.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return true;  // no client has ever named it
    const ::Window child = supportingCheck(x.display, DefaultRootWindow(x.display), check);
    if (child == 0) return true;
    // The check window names itself while its window manager lives.
    XSync(x.display, False);
    gotError = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(noteError);
    const ::Window self = supportingCheck(x.display, child, check);
    XSync(x.display, False);
    XSetErrorHandler(previous);
    return gotError || self != child;
}

bool moveResize(SDL_Window* window, const SDL_Rect& rect) {
    X11Window x;
    if (!x11Of(window, x) || rect.w <= 0 || rect.h <= 0) return false;
    XMoveResizeWindow(x.display, x.window, rect.x, rect.y, static_cast<unsigned>(rect.w),
                      static_cast<unsigned>(rect.h));
    XFlush(x.display);
    return true;
}

#else

bool withoutWindowManager(SDL_Window*) {
    return false;
}

bool moveResize(SDL_Window*, const SDL_Rect&) {
    return false;
}

#endif

}  // namespace engine::sdl::x11
