// Scripted input pushed onto the window's event queue.
#include "engine/backend/sdl/window_platform.h"

#include <cmath>
#include <utility>

#include "engine/audio/deferred_audio.h"
#include "engine/backend/sdl/mixer_audio.h"
#include "engine/director/director.h"
#include "engine/system/log.h"

namespace engine::sdl {

// Forwards platform calls to an attached window and turns scripted touches and keys into SDL
// events on the queue that real mouse and keyboard input uses. Touches go through pushMouse() and
// keys through pushKey(); both only queue, so an event takes effect once the queue is polled.
// attach() sets the borrowed window_ and hooks_ together, which is why a check of window_ also
// covers *hooks_. Until then frames, input and lifecycle calls do nothing, and viewSize() answers
// from parts_.
WindowPlatform::WindowPlatform(Parts parts) : parts_(std::move(parts)) {}

WindowPlatform::WindowPlatform(Window& window, const LoopHooks& hooks) : WindowPlatform(Parts{}) {
    attach(window, hooks);
}

void WindowPlatform::attach(Window& window, const LoopHooks& hooks) {
    window_ = &window;
    hooks_ = &hooks;
}

bool WindowPlatform::stepFrame() {
    return window_ && window_->stepFrame(*hooks_);
}

void WindowPlatform::drawFrame(const FrameInfo& frame) {
    if (window_) window_->renderer().drawFrame(frame);
}

// The device opens on a thread of its own while the window opens and the
// first frame is drawn (the sound server's answer and the mixer's start
// take tens of milliseconds); whatever the game asks before that plays once
// it is open. The page has no threads: it opens the device in place, and
// without a device the facade keeps no backend there, so calls cost nothing.
std::unique_ptr<AudioBackend> WindowPlatform::openAudio() {
    if (!parts_.sound) return nullptr;
    const auto open = []() -> std::unique_ptr<AudioBackend> {
        auto audio = std::make_unique<MixerAudio>();
        if (!audio->isOpen()) return nullptr;
        return audio;
    };
#ifdef __EMSCRIPTEN__
    return open();
#else
    return std::make_unique<DeferredAudio>(open);
#endif
}

Size WindowPlatform::screenMillimetres() const {
    if (!window_) return {};
    const Letterbox& box = window_->letterbox();
    if (parts_.screen.known()) return parts_.screen.on(box.points());
    float diagonal = 0, horizontal = 0, vertical = 0;
    const int display = SDL_GetWindowDisplayIndex(window_->sdlWindow());
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0 ||
        horizontal <= 0 || vertical <= 0)
        return {};
    // SDL's DPI counts the display's pixels.
    constexpr float kMillimetresPerInch = 25.4f;
    return {box.pixels().width / horizontal * kMillimetresPerInch,
            box.pixels().height / vertical * kMillimetresPerInch};
}

Size WindowPlatform::viewSize() const {
    return window_ ? window_->designBox().size : parts_.viewSize;
}

void WindowPlatform::touchDown(Vec2 design) {
    pushMouse(SDL_MOUSEBUTTONDOWN, design);
}

void WindowPlatform::touchMove(Vec2 design) {
    pushMouse(SDL_MOUSEMOTION, design);
}

void WindowPlatform::touchUp(Vec2 design) {
    pushMouse(SDL_MOUSEBUTTONUP, design);
}

void WindowPlatform::cancelTouch() {
    if (window_) window_->cancelTouch();
}

void WindowPlatform::pressKey(KeyCode code) {
    const SDL_Keycode key = sdlKeyFor(code);
    // A code with no SDL key stops here with a log line, so no key event without an identity is
    // queued.
    if (key == SDLK_UNKNOWN) {
        log("script: no key of the window for key code %d", static_cast<int>(code));
        return;
    }
    pushKey(key);
}

void WindowPlatform::toggleFullScreen() {
    pushKey(SDLK_F11);
}

ShotResult WindowPlatform::shot(const std::string& pngFile) {
    if (!window_) return ShotResult::NoRenderer;
    // The frame may have been left undrawn (it showed nothing new).
    window_->renderer().drawKeptFrame();
    return window_->renderer().savePng(pngFile) ? ShotResult::Written : ShotResult::Failed;
}

void WindowPlatform::enterBackground() {
    if (window_) window_->enterBackground(*hooks_);
}

void WindowPlatform::enterForeground() {
    if (window_) window_->enterForeground(*hooks_);
}

// The design point as a mouse would reach it: the view's pixel, offset by
// the design's box on the window.
void WindowPlatform::pushMouse(Uint32 type, Vec2 design) {
    if (!window_) return;
    const Vec2 view = Director::instance().view().designToView(design);
    const Vec2 origin = window_->designBox().origin;
    SDL_Event e{};
    e.type = type;
    const Uint32 windowId = SDL_GetWindowID(window_->sdlWindow());
    // Rounds to the nearest pixel after adding the origin, halves away from zero: view x 100.5
    // with origin 20 gives 121.
    const auto x = static_cast<Sint32>(std::lround(view.x + origin.x));
    const auto y = static_cast<Sint32>(std::lround(view.y + origin.y));
    // SDL_Event is a union, so only the member that matches the type may be filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = windowId;
        // The left button is reported as held, so the motion reads as a drag and not as a hover.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = windowId;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void WindowPlatform::pushKey(SDL_Keycode key) {
    if (!window_) return;
    // Press and release are queued together, in this order, so a scripted key is never left held
    // down.
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

}  // namespace engine::sdl
