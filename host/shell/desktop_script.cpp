/*
 * Plays a parsed script of timed commands against a real window. Before a frame, commands run in
 * order until one has to wait for time, frames or a picture; after drawing, a pending picture is
 * saved, which lets the script go on. Taps and keys are pushed into SDL's event queue, so they
 * arrive the way a person's input does. When the commands run out, the window is asked to quit.
 */
#include "host/shell/desktop_script.h"

#include <cmath>

#include "engine/director/director.h"
#include "engine/system/log.h"
#include "engine/trace/dump.h"
#include "engine/view/glview.h"

namespace tovimo::shell {

using engine::headless::Command;

// Letters of either case give the same key, since SDL's letter keycodes are the lower-case ones:
// "C" is SDLK_a + 2, SDLK_c. Longer names use SDL's own key names, and one it does not know gives
// SDLK_UNKNOWN.
SDL_Keycode sdlKeyForName(const std::string& name) {
    if (name == "back") return SDLK_ESCAPE;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return SDLK_a + (c - 'a');
        if (c >= 'A' && c <= 'Z') return SDLK_a + (c - 'A');
        if (c >= '0' && c <= '9') return SDLK_0 + (c - '0');
    }
    return SDL_GetKeyFromName(name.c_str());
}

WindowScript::WindowScript(engine::headless::Script script, engine::sdl::Window& window,
                           const engine::sdl::LoopHooks& hooks)
    : script_(std::move(script)), window_(window), hooks_(hooks) {}

void WindowScript::beforeFrame() {
    const double now = engine::Director::instance().time();
    while (next_ < script_.commands.size()) {
        if (framesLeft_ > 0) {
            --framesLeft_;
            return;
        }
        // A little slack so that float sums of frame times do not add a frame.
        if (now + 1e-9 < waitUntil_) return;
        run(script_.commands[next_++]);
        // Commands that need no waiting share one call. A shot stops the loop too, so that later
        // commands cannot change the frame before it is saved.
        if (framesLeft_ > 0 || now + 1e-9 < waitUntil_ || shot_) return;
    }
    if (!shot_ && framesLeft_ == 0 && now + 1e-9 >= waitUntil_) window_.requestQuit();
}

void WindowScript::run(const Command& c) {
    const double now = engine::Director::instance().time();
    switch (c.kind) {
        case Command::Kind::Wait:
            waitUntil_ = now + c.seconds;
            break;
        case Command::Kind::Frames:
            framesLeft_ = c.frames;
            break;
        case Command::Kind::Tap:
            pushMouse(SDL_MOUSEBUTTONDOWN, {c.x, c.y});
            pushMouse(SDL_MOUSEBUTTONUP, {c.x, c.y});
            break;
        case Command::Kind::Down:
            pushMouse(SDL_MOUSEBUTTONDOWN, {c.x, c.y});
            break;
        case Command::Kind::Move:
            pushMouse(SDL_MOUSEMOTION, {c.x, c.y});
            break;
        case Command::Kind::Up:
            pushMouse(SDL_MOUSEBUTTONUP, {c.x, c.y});
            break;
        // This acts during the call, while pushed input stays queued until SDL's events are
        // polled.
        case Command::Kind::Cancel:
            window_.cancelTouch();
            break;
        case Command::Kind::Key:
            pushKey(c.arg);
            break;
        case Command::Kind::Background:
            window_.enterBackground(hooks_);
            break;
        case Command::Kind::Foreground:
            window_.enterForeground(hooks_);
            break;
        case Command::Kind::Dump:
            engine::emitDump();
            break;
        case Command::Kind::Shot:
            shot_ = c.arg;
            break;
    }
}

void WindowScript::afterDraw(engine::sdl::Renderer& renderer) {
    if (!shot_) return;
    // One failed save leaves ok_ false for the rest of the run, but the script continues.
    if (!renderer.savePng(*shot_)) ok_ = false;
    shot_.reset();
}

void WindowScript::pushMouse(Uint32 type, engine::Vec2 design) {
    // Without a view, design coordinates are used as window points unchanged.
    engine::Vec2 view = design;
    if (engine::GLView* v = engine::Director::instance().openGLView())
        view = v->designToView(design);
    SDL_Event e{};
    e.type = type;
    const Uint32 windowId = SDL_GetWindowID(window_.sdlWindow());
    const auto x = static_cast<Sint32>(std::lround(view.x));
    const auto y = static_cast<Sint32>(std::lround(view.y));
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = windowId;
        // The left button is marked as held, so the motion reads as a drag.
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

void WindowScript::pushKey(const std::string& name) {
    const SDL_Keycode key = sdlKeyForName(name);
    if (key == SDLK_UNKNOWN) {
        // An unknown key is only logged; ok_ is untouched and the next command still runs.
        engine::log("script: unknown key %s", name.c_str());
        return;
    }
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(window_.sdlWindow());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
}

}  // namespace tovimo::shell
