#include "engine/backend/sdl/window_loop.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/x11_window.h"
#include "engine/director/director.h"
#include "engine/platform/keys.h"
#include "engine/platform/platform.h"
#include "engine/system/log.h"

namespace engine::sdl {

namespace {

// Keys with a code of their own; letters and digits are computed.
struct KeyEntry {
    SDL_Keycode sdl;
    KeyCode code;
};
// Several SDL keys may share one code, and row order matters: sdlKeyFor() returns the first match,
// so Escape must stay ahead of Backspace, and Return ahead of the keypad Enter.
constexpr KeyEntry kKeys[] = {
    {SDLK_ESCAPE, KeyCode::Back},
    {SDLK_BACKSPACE, KeyCode::Back},
    {SDLK_AC_BACK, KeyCode::Back},
    {SDLK_MENU, KeyCode::Menu},
    {SDLK_APPLICATION, KeyCode::Menu},
    {SDLK_RETURN, KeyCode::Enter},
    {SDLK_KP_ENTER, KeyCode::Enter},
    {SDLK_SPACE, KeyCode::Space},
    {SDLK_LEFT, KeyCode::Left},
    {SDLK_RIGHT, KeyCode::Right},
    {SDLK_UP, KeyCode::Up},
    {SDLK_DOWN, KeyCode::Down},
};

}  // namespace

KeyCode keyCodeFor(SDL_Keycode key) {
    for (const KeyEntry& k : kKeys) {
        if (k.sdl == key) return k.code;
    }
    if (key >= SDLK_a && key <= SDLK_z) return letterKey(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return digitKey(key - SDLK_0);
    // The number pad's digits are digits too (SDL numbers them 1..9, then 0).
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return digitKey(1 + (key - SDLK_KP_1));
    if (key == SDLK_KP_0) return digitKey(0);
    return KeyCode::Other;
}

SDL_Keycode sdlKeyFor(KeyCode code) {
    for (const KeyEntry& k : kKeys) {
        if (k.code == code) return k.sdl;
    }
    // A negative index means the code is not a letter, and the digit test then gets its turn.
    if (const int letter = letterIndex(code); letter >= 0) return SDLK_a + letter;
    if (const int digit = digitOf(code); digit >= 0) return SDLK_0 + digit;
    return SDLK_UNKNOWN;
}

std::unique_ptr<Window> Window::open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // When the shell has already started video to see whether there is a
    // display, this only counts one more user.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        engine::log("the window could not be opened: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    int width = std::max(options.width, 64), height = std::max(options.height, 48);
    // A window larger than the screen is shrunk with its aspect ratio kept
    // (also the one that full screen goes back to).
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const double fit = std::min({1.0, usable.w * 1.0 / width, usable.h * 1.0 / height});
        width = static_cast<int>(width * fit);
        height = static_cast<int>(height * fit);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options.highDensity) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!w->window_) {
        engine::log("the window could not be opened: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    w->sdlRenderer_ = SDL_CreateRenderer(
        w->window_, -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!w->sdlRenderer_) {
        engine::log("no accelerated renderer (%s); drawing in software", SDL_GetError());
        w->sdlRenderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!w->sdlRenderer_) {
        engine::log("no renderer for the window: %s", SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    // Where leaving full screen goes when the window opened in it. With no
    // window manager the window is put on the whole display here (see
    // toggleFullscreen()), once the renderer is there: a GL renderer makes
    // SDL create the X window anew.
    SDL_Rect bounds;
    if (options.fullscreen &&
        SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(w->window_)), &bounds) == 0) {
        w->windowed_ = {bounds.x + (bounds.w - width) / 2, bounds.y + (bounds.h - height) / 2,
                        width, height};
        if (x11::withoutWindowManager(w->window_)) x11::moveResize(w->window_, bounds);
    }
    w->renderer_ = std::make_unique<Renderer>(w->sdlRenderer_);
    w->renderer_->setLetterbox(true);
    if (options.sizeView) w->updateViewSize();
    return w;
}

// Teardown runs in reverse order of creation: the Renderer object works on sdlRenderer_, and the
// SDL renderer belongs to the window. The null checks matter because open() can drop a half-built
// window.
Window::~Window() {
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// In window points, the unit of SDL's mouse positions, which can differ from the renderer's output
// pixels.
Size Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::updateViewSize() {
    View& view = Director::instance().view();
    renderer_->setDesignSize(view.designSize());
    // The drawable may differ from the window's points (high density, or a
    // full-screen switch that the window has not caught up with yet): the
    // box is laid in drawable pixels, and pointers come in points.
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
    drawable_ = {dw, dh};
    const Size win = size();
    windowSize_ = {static_cast<int>(win.width), static_cast<int>(win.height)};
    letterbox_ =
        Letterbox(view.designSize(), win, {static_cast<float>(dw), static_cast<float>(dh)});
    view.setFrameSize(letterbox_.pointBox().size);
    redraw();
}

Vec2 Window::toView(Vec2 window) const {
    return letterbox_.viewAt(window);
}

std::optional<Vec2> Window::pointerAt(const SDL_Event& e) const {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return Vec2{static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        case SDL_MOUSEMOTION:
            return Vec2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // SDL's renderer has made the fraction one of its viewport (the
            // loop keeps that the whole drawable between frames; should it
            // not be, the mapping is undone here).
            Vec2 f{e.tfinger.x, e.tfinger.y};
            SDL_Rect vp{0, 0, 0, 0};
            SDL_RenderGetViewport(sdlRenderer_, &vp);
            if (drawable_.x > 0 && drawable_.y > 0 && vp.w > 0 && vp.h > 0 &&
                (vp.x != 0 || vp.y != 0 || vp.w != drawable_.x || vp.h != drawable_.y)) {
                f = {(static_cast<float>(vp.x) + f.x * static_cast<float>(vp.w)) /
                         static_cast<float>(drawable_.x),
                     (static_cast<float>(vp.y) + f.y * static_cast<float>(vp.h)) /
                         static_cast<float>(drawable_.y)};
            }
            return letterbox_.pointAtFraction(f);
        }
        default:
            return std::nullopt;
    }
}

// The current mode is read from SDL's window flags rather than kept in a field, so it also holds
// for a window that opened in full screen.
void Window::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        // Saved before the switch, because afterwards SDL reports the display-sized window and the
        // old place would be lost.
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        engine::log("full screen could not be %s: %s", full ? "left" : "entered", SDL_GetError());
        return;
    }
    // SDL has asked the window manager and already counts the window as
    // display-sized (or, leaving, as still display-sized). With no window
    // manager to do it, the window is moved and sized here; SDL hears of it
    // as an ordinary configure, so its sizes are true again.
    if (x11::withoutWindowManager(window_)) {
        // Leaving uses the saved rectangle; entering overwrites it with the display's bounds. If
        // those cannot be read, the target is emptied and the size test below skips the move.
        SDL_Rect target = windowed_;
        if (!full &&
            SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &target) != 0) {
            target = {0, 0, 0, 0};
        }
        if (target.w > 0 && target.h > 0) x11::moveResize(window_, target);
    }
    updateViewSize();
}

// One departure can raise several events, such as focus lost and then minimised; the flag lets
// only the first through. The open touch is cancelled before the lifecycle hook, so the game sees
// its touch closed before it is told to pause.
void Window::enterBackground(const LoopHooks& hooks) {
    if (background_) return;
    background_ = true;
    if (touch_ != TouchSource::None) endTouchInView(touchAt_, true);
    if (hooks.lifecycle.enterBackground) hooks.lifecycle.enterBackground();
}

void Window::enterForeground(const LoopHooks& hooks) {
    if (!background_) return;
    background_ = false;
    redraw();
    if (hooks.lifecycle.enterForeground) hooks.lifecycle.enterForeground();
}

void Window::beginTouch(Vec2 window) {
    // The bars take no input.
    const std::optional<Vec2> view = letterbox_.pressAt(window);
    if (!view) {
        touch_ = TouchSource::None;
        return;
    }
    touchAt_ = *view;
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, *view);
}

void Window::moveTouch(Vec2 window) {
    const Vec2 view = toView(window);
    touchAt_ = view;
    EventDispatcher::instance().dispatchTouch(TouchPhase::Moved, view);
}

void Window::endTouch(Vec2 window, bool cancelled) {
    endTouchInView(toView(window), cancelled);
}

// Every touch closes here. The source is cleared before dispatching, so a handler that calls
// cancelTouch() finds no touch and cannot close it twice.
void Window::endTouchInView(Vec2 view, bool cancelled) {
    touch_ = TouchSource::None;
    EventDispatcher::instance().dispatchTouch(cancelled ? TouchPhase::Cancelled : TouchPhase::Ended,
                                              view);
}

void Window::cancelTouch() {
    if (touch_ != TouchSource::None) endTouchInView(touchAt_, true);
}

void Window::handleEvent(const SDL_Event& e, const LoopHooks& hooks) {
    struct After {
        const LoopHooks& hooks;
        ~After() {
            if (hooks.afterEvent) hooks.afterEvent();
        }
    } after{hooks};
    if (e.type == SDL_QUIT) {
        quit_ = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                updateViewSize();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                enterBackground(hooks);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                enterForeground(hooks);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
                // What was shown may be gone: show it again.
                redraw();
                break;
            default:
                break;
        }
        return;
    }
    if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
        redraw();
        return;
    }
    if (e.type == SDL_APP_WILLENTERBACKGROUND) return enterBackground(hooks);
    if (e.type == SDL_APP_DIDENTERFOREGROUND) return enterForeground(hooks);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11) {
        if (!e.key.repeat) toggleFullscreen();
        return;
    }
    if (hooks.onEvent && hooks.onEvent(e)) {
        // Whatever took the event now owns the pointer: close the game's touch.
        if (touch_ != TouchSource::None &&
            (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
             e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP)) {
            endTouchInView(touchAt_, true);
        }
        return;
    }
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (touch_ == TouchSource::None) {
                touch_ = TouchSource::Mouse;
                beginTouch(*pointerAt(e));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || touch_ != TouchSource::Mouse) break;
            moveTouch(*pointerAt(e));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (touch_ == TouchSource::Mouse) endTouch(*pointerAt(e), false);
            break;
        case SDL_FINGERDOWN:
            if (touch_ == TouchSource::None) {
                touch_ = TouchSource::Finger;
                finger_ = e.tfinger.fingerId;
                beginTouch(*pointerAt(e));
            }
            break;
        case SDL_FINGERMOTION:
            if (touch_ == TouchSource::Finger && e.tfinger.fingerId == finger_)
                moveTouch(*pointerAt(e));
            break;
        case SDL_FINGERUP:
            if (touch_ == TouchSource::Finger && e.tfinger.fingerId == finger_)
                endTouch(*pointerAt(e), false);
            break;
        case SDL_KEYDOWN:
            if (!e.key.repeat)
                EventDispatcher::instance().dispatchKey(keyCodeFor(e.key.keysym.sym), true);
            break;
        case SDL_KEYUP:
            EventDispatcher::instance().dispatchKey(keyCodeFor(e.key.keysym.sym), false);
            break;
        default:
            break;
    }
}

bool Window::stepFrame(const LoopHooks& hooks) {
    Director& director = Director::instance();
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    if (lastFrame_ == 0) {
        // The first frame: the game may have set its design size meanwhile.
        updateViewSize();
        lastFrame_ = SDL_GetPerformanceCounter();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e, hooks);
    if (quit_) return false;
    // A drawable that changed without a size event (a full-screen switch
    // with no window manager) is caught here, and so is a design size the
    // game changed.
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(sdlRenderer_, &dw, &dh);
    SDL_GetWindowSize(window_, &ww, &wh);
    if (dw != drawable_.x || dh != drawable_.y || ww != windowSize_.x || wh != windowSize_.y ||
        renderer_->designSize() != director.view().designSize())
        updateViewSize();
    const Uint64 now = SDL_GetPerformanceCounter();
    const double dt = fixedFrame_ > 0.0
                          ? fixedFrame_
                          : std::clamp(static_cast<double>(now - lastFrame_) / ticksPerSecond, 0.0,
                                       kMaxFrameSeconds);
    lastFrame_ = now;
    if (hooks.beforeFrame) hooks.beforeFrame(dt);
    if (quit_) return false;
    // The frame is kept, and drawn only when it differs from what is shown.
    renderer_->beginFrame();
    director.stepFrame(dt);
    if (hooks.drawOverlay) hooks.drawOverlay(*renderer_);
    renderer_->endFrame(redrawFrames_ > 0);
    if (redrawFrames_ > 0) --redrawFrames_;
    // A shot taken here draws the kept frame if it was left out.
    if (hooks.afterDraw) hooks.afterDraw(*renderer_);
    if (renderer_->drewLastFrame()) {
        // Fingers that come in before the next frame are mapped by this
        // viewport: the whole drawable, so that they stay fractions of the
        // window and a tap in a bar is not moved onto the box's edge.
        SDL_RenderSetViewport(sdlRenderer_, nullptr);
        SDL_RenderPresent(sdlRenderer_);
        ++presents_;
    }
    return !quit_;
}

void Window::waitForNextFrame() {
    // Pace by the animation interval; vsync may already have waited.
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    const double interval = std::max(Director::instance().animationInterval(), 1.0 / 240.0);
    const double spent =
        static_cast<double>(SDL_GetPerformanceCounter() - lastFrame_) / ticksPerSecond;
    if (spent + 0.0005 < interval) {
        const auto ms = static_cast<int>(std::lround((interval - spent) * 1000.0));
        if (renderer_->drewLastFrame()) {
            SDL_Delay(static_cast<Uint32>(ms));
        } else {
            // Nothing was shown: input that comes meanwhile starts the next
            // frame at once (the event stays queued for it).
            SDL_WaitEventTimeout(nullptr, ms);
        }
    }
    if (background_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) SDL_Delay(30);
}

void Window::run(const LoopHooks& hooks) {
    Director& director = Director::instance();
    // An installed platform is left to do the drawing; only without one does the window hook its
    // own renderer into the director.
    const bool ownDraw = installedPlatform() == nullptr;
    if (ownDraw)
        director.setDrawHook([this](const FrameInfo& frame) { renderer_->drawFrame(frame); });
    // Resetting both makes run() repeatable: an earlier quit request is forgotten, and a zero
    // lastFrame_ makes stepFrame() restart its clock, so time between runs is not counted.
    quit_ = false;
    lastFrame_ = 0;
    while (stepFrame(hooks)) waitForNextFrame();
    // The hook captures this window, so it must not stay in the director, which can outlive it.
    if (ownDraw) director.setDrawHook(nullptr);
}

}  // namespace engine::sdl
