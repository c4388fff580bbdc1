// Playing in a real window, and the software renderer behind headless shots.
#include "host/shell/window_mode.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/sdl/mixer_audio.h"
#include "engine/backend/sdl/renderer.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/director/director.h"
#include "engine/store/settings_store.h"
#include "engine/system/log.h"
#include "engine/view/glview.h"
#include "host/shell/desktop_host.h"
#include "host/shell/desktop_script.h"

#ifndef TOVIMO_APP_ACTIVITY_CLASS_NAME
#define TOVIMO_APP_ACTIVITY_CLASS_NAME "org/tovimo/kids/AppActivity"
#endif

namespace tovimo::shell {

namespace {

// Draws headless shots: the software renderer on a surface the size of the
// view's frame, kept between shots so textures load once.
class ShotSurface {
public:
    ~ShotSurface() { release(); }

    bool shoot(const std::string& file) {
        engine::Director& director = engine::Director::instance();
        engine::Size frame{1024, 768};
        engine::Size design{1024, 768};
        if (engine::GLView* view = director.openGLView()) {
            frame = view->frameSize();
            design = view->designResolutionSize();
        }
        const int w = std::max(1, static_cast<int>(frame.width));
        const int h = std::max(1, static_cast<int>(frame.height));
        if (!surface_ || surface_->w != w || surface_->h != h) {
            release();
            surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            sdl_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
            if (!sdl_) {
                engine::log("shot %s: no software renderer: %s", file.c_str(), SDL_GetError());
                release();
                return false;
            }
            renderer_ = std::make_unique<engine::sdl::Renderer>(sdl_);
        }
        renderer_->setDesignSize(design);
        renderer_->drawFrame(director.frameInfo());
        SDL_RenderPresent(sdl_);
        return renderer_->savePng(file);
    }

private:
    void release() {
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        sdl_ = nullptr;
        surface_ = nullptr;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::sdl::Renderer> renderer_;
};

ShotSurface& shotSurface() {
    static ShotSurface surface;
    return surface;
}

// The game is paused while the window is in the background or a host card
// covers it; each change reaches the app's lifecycle exactly once.
class PauseState {
public:
    explicit PauseState(const engine::headless::Lifecycle& lifecycle) : lifecycle_(lifecycle) {}
    void setWindowAway(bool away) {
        windowAway_ = away;
        apply();
    }
    void setCovered(bool covered) {
        covered_ = covered;
        apply();
    }

private:
    void apply() {
        const bool want = windowAway_ || covered_;
        if (want == paused_) return;
        paused_ = want;
        const auto& fn = want ? lifecycle_.enterBackground : lifecycle_.enterForeground;
        if (fn) fn();
    }
    const engine::headless::Lifecycle& lifecycle_;
    bool windowAway_ = false;
    bool covered_ = false;
    bool paused_ = false;
};

std::optional<engine::headless::Script> loadScript(const std::string& file) {
    std::string text;
    if (file == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tovimo: cannot read script %s\n", file.c_str());
            return std::nullopt;
        }
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    engine::headless::Script script = engine::headless::parseScript(text);
    if (script.error) {
        std::fprintf(stderr, "%s\n", script.error->message.c_str());
        return std::nullopt;
    }
    return script;
}

bool usesDesktopHost(const Options& options) {
    return options.host.empty() || options.host == "desktop" || options.host == "demo";
}

// The events a person makes: what they ask for while one is handled is theirs.
bool isUserInput(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool displayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display SDL falls back to its offscreen driver, which opens
    // windows nobody can see or close: that is not a display, unless the user
    // asked for such a driver (SDL_VIDEODRIVER), e.g. to take screenshots.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    const bool invisible = name == "offscreen" || name == "dummy";
    const bool ok = SDL_GetNumVideoDisplays() > 0 && (!invisible || SDL_getenv("SDL_VIDEODRIVER"));
    // Video stays started for the window: one start-up of the video driver
    // (with its display connection and D-Bus set-up) is all the shell pays.
    if (!ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

void installShotRenderer() {
    engine::headless::setShotRenderer(
        [](const std::string& file) { return shotSurface().shoot(file); });
}

void reportFailedSavesOnStderr() {
    engine::SettingsStore::instance()->setFailureSink(
        [](const std::string& line) { std::fprintf(stderr, "tovimo: %s\n", line.c_str()); });
}

void installWindowAudio() {
    // The device is tried once per process: a second attempt after a failure
    // would only fail (and say so) again.
    static bool tried = false;
    if (tried || engine::AudioEngine::instance().backend()) return;
    tried = true;
    auto audio = std::make_unique<engine::sdl::MixerAudio>();
    // Without a device the facade keeps no backend: calls cost nothing.
    if (audio->isOpen()) engine::AudioEngine::instance().setBackend(std::move(audio));
}

std::unique_ptr<engine::sdl::Window> openWindow(const Options& options, bool sizeView) {
    engine::sdl::WindowOptions wo;
    wo.width = options.frameWidth;
    wo.height = options.frameHeight;
    wo.fullscreen = options.fullscreen;
    wo.sizeView = sizeView;
    return engine::sdl::Window::open(wo);
}

int runWindowed(const Options& options, const engine::headless::Lifecycle& lifecycle,
                std::unique_ptr<engine::sdl::Window> opened) {
    std::optional<engine::headless::Script> script;
    if (!options.script.empty()) {
        script = loadScript(options.script);
        if (!script) return 2;
    }
    std::unique_ptr<engine::sdl::Window> window =
        opened ? std::move(opened) : openWindow(options, true);
    if (!window) {
        std::fprintf(stderr,
                     "tovimo: no display to open a window on; run headless instead: "
                     "tovimo --headless --script FILE\n");
        return 1;
    }
    // The window opens while the game starts beside it, so the game's title
    // arrives once the game is there.
    if (const engine::Application* app = engine::Application::instance())
        SDL_SetWindowTitle(window->sdlWindow(), app->windowTitle().c_str());
    installWindowAudio();
    reportFailedSavesOnStderr();

    PauseState pause(lifecycle);
    engine::sdl::LoopHooks hooks;
    std::unique_ptr<DesktopHost> desktop;
    if (usesDesktopHost(options)) {
        desktop = std::make_unique<DesktopHost>(
            DesktopHost::Callbacks{[&pause](bool covered) { pause.setCovered(covered); },
                                   [&window] { window->requestQuit(); }});
        DesktopHost::registerNatives(TOVIMO_APP_ACTIVITY_CLASS_NAME);
    }
    std::unique_ptr<WindowScript> driver;
    if (script) driver = std::make_unique<WindowScript>(std::move(*script), *window, hooks);

    hooks.enterBackground = [&pause] { pause.setWindowAway(true); };
    hooks.enterForeground = [&pause] { pause.setWindowAway(false); };
    hooks.onEvent = [&desktop, &window](const SDL_Event& e) {
        if (!desktop) return false;
        const bool taken = desktop->handleEvent(
            e,
            [&window](engine::Vec2 p) {
                const engine::Vec2 inView = window->toView(p);
                engine::GLView* v = engine::Director::instance().openGLView();
                return v ? v->viewToDesign(inView) : engine::Vec2{inView.x, 768.0f - inView.y};
            },
            window->size());
        // The game handles the event next; until afterEvent, requests are a person's.
        if (!taken) desktop->setHandlingUserInput(isUserInput(e));
        return taken;
    };
    hooks.afterEvent = [&desktop] {
        if (desktop) desktop->setHandlingUserInput(false);
    };
    hooks.beforeFrame = [&](double dt) {
        if (desktop) desktop->update(dt);
        if (driver) driver->beforeFrame();
    };
    hooks.drawOverlay = [&desktop](engine::sdl::Renderer& r) {
        if (desktop) desktop->draw(r);
    };
    hooks.afterDraw = [&driver](engine::sdl::Renderer& r) {
        if (driver) driver->afterDraw(r);
    };

    window->run(hooks);
    const int code = driver && !driver->ok() ? 1 : 0;

    // Closing the window quits cleanly: sound stops. Every setting was
    // flushed when it was written; this flush merges whatever is left, so it
    // cannot undo what another process saved meanwhile.
    engine::SettingsStore::instance()->flush();
    engine::AudioEngine::instance().setBackend(nullptr);
    desktop.reset();
    driver.reset();
    window.reset();
    return code;
}

}  // namespace tovimo::shell
