// Playing in a real window.
#include "host/shell/window_mode.h"

#include <SDL.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/sdl/renderer.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/backend/sdl/window_platform.h"
#include "engine/director/director.h"
#include "engine/script/runner.h"
#include "engine/store/settings_store.h"
#include "engine/system/log.h"
#include "screens/family/family_layer.h"

namespace tovimo::shell {

namespace {

// The game is paused while the window is in the background or a host card
// covers it; each change reaches the app's lifecycle exactly once.
class PauseState {
public:
    explicit PauseState(const engine::Lifecycle& lifecycle) : lifecycle_(lifecycle) {}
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
    const engine::Lifecycle& lifecycle_;
    bool windowAway_ = false;
    bool covered_ = false;
    bool paused_ = false;
};

bool usesDesktopHost(const Options& options) {
    return options.host.empty() || options.host == "desktop" || options.host == "demo";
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

void reportFailedSavesOnStderr() {
    engine::SettingsStore::instance()->setFailureSink(
        [](const std::string& line) { std::fprintf(stderr, "tovimo: %s\n", line.c_str()); });
}

std::unique_ptr<engine::sdl::Window> openWindow(const Options& options, bool sizeView) {
    engine::sdl::WindowOptions wo;
    wo.width = options.frameWidth;
    wo.height = options.frameHeight;
    wo.fullscreen = options.fullscreen;
    wo.sizeView = sizeView;
    return engine::sdl::Window::open(wo);
}

int runWindowed(const Options& options, const engine::Lifecycle& lifecycle,
                engine::sdl::WindowPlatform& platform, std::optional<engine::script::Script> script,
                std::unique_ptr<engine::sdl::Window> opened) {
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

    PauseState pause(lifecycle);
    engine::sdl::LoopHooks hooks;
    // The family's cards are drawn by the engine over the game; the window
    // only leaves and pauses for them.
    std::unique_ptr<family::FamilyLayer> cards;
    if (usesDesktopHost(options)) {
        family::HostAbilities abilities;
        abilities.leave = [&window] { window->requestQuit(); };
        abilities.setGameCovered = [&pause](bool covered) { pause.setCovered(covered); };
        cards = std::make_unique<family::FamilyLayer>(std::move(abilities));
        // A scripted run repeats: its gates ask the same tasks every time.
        if (script) cards->seedGate(family::kScriptedGateSeed);
    }
    // A script feeds the window's own input path, through its platform.
    platform.attach(*window, hooks);
    std::unique_ptr<engine::script::Runner> driver;
    if (script) driver = std::make_unique<engine::script::Runner>(*script, platform);

    hooks.lifecycle.enterBackground = [&pause] { pause.setWindowAway(true); };
    hooks.lifecycle.enterForeground = [&pause] { pause.setWindowAway(false); };
    // Saves run on the store's own thread while the window is open: a slow
    // disk never holds a frame. What they did is told once a frame.
    engine::SettingsStore::instance()->startWriter();
    hooks.beforeFrame = [&](double) {
        engine::SettingsStore::instance()->poll();
        // The script has ended: the window closes.
        if (driver && !driver->beforeFrame()) window->requestQuit();
    };
    hooks.afterDraw = [&driver](engine::sdl::Renderer&) {
        if (driver) driver->afterDraw();
    };

    window->run(hooks);
    const int code = driver && !driver->shotsOk() ? 1 : 0;

    // Closing the window quits cleanly: sound stops. Every setting was
    // saved when it was written; this save merges whatever is left, so it
    // cannot undo what another process saved meanwhile, and the window
    // closes once it and every save before it are done.
    engine::SettingsStore::instance()->save();
    engine::SettingsStore::instance()->waitForSaves();
    engine::installPlatform(nullptr);
    cards.reset();
    driver.reset();
    window.reset();
    return code;
}

}  // namespace tovimo::shell
