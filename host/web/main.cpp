// The page's program. It takes the desktop shell's command line (the page
// passes it: none when a person plays, tools/web-run's options for a
// scripted run), sets the platform up as the shell does (assets, settings,
// text, sound), starts the game and hands the frame loop to the browser.
// - Played: one frame per display refresh, on the canvas.
// - Headless (--headless --script FILE): the script runs on the fixed
//   1/60 s clock, as many frames per browser task as fit in a few
//   milliseconds; the trace goes to standard output, which the page passes
//   on line by line; a shot draws the frame on the canvas and hands the
//   canvas to the page as a PNG.
// When the run ends the page hears the exit code, as the shell's would be.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/headless/headless.h"
#include "engine/backend/sdl/mixer_audio.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/director/director.h"
#include "engine/script/runner.h"
#include "engine/script/script.h"
#include "engine/store/settings_store.h"
#include "engine/system/android_log.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/system/random.h"
#include "engine/trace/trace.h"
#include "engine/view/glview.h"
#include "host/shell/options.h"

extern "C" {
// host/web/library_tovimo.js
void tovimo_web_started();
void tovimo_web_first_frame();
void tovimo_web_frame_time(double ms);
void tovimo_web_exit(int code);
int tovimo_web_shot(const char* file);
}

namespace {

std::unique_ptr<engine::sdl::Window> g_window;
engine::sdl::LoopHooks g_hooks;
double g_last = 0;
long g_frames = 0;

engine::Lifecycle appLifecycle() {
    return {
        [] {
            if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
        },
        [] {
            if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
        },
    };
}

// Ends the run: the trace flushed, the page told the exit code.
void finish(int code) {
    emscripten_cancel_main_loop();
    engine::trace::close();
    std::fflush(stdout);
    std::fflush(stderr);
    tovimo_web_exit(code);
}

// --- played -----------------------------------------------------------------
void playedFrame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) g_window->handleEvent(e, g_hooks);
    const double now = emscripten_get_now() / 1000.0;
    const double dt = std::clamp(now - g_last, 0.0, engine::sdl::kMaxFrameSeconds);
    g_last = now;
    engine::Director::instance().stepFrame(dt);
    SDL_RenderPresent(g_window->renderer().sdl());
    if (++g_frames == 1) tovimo_web_first_frame();
    tovimo_web_frame_time(emscripten_get_now() - now * 1000.0);
}

// --- headless -----------------------------------------------------------------
// A shot: the current frame drawn on the canvas, which the page reads.
class CanvasShot final : public engine::FrameShooter {
public:
    bool shoot(const std::string& file) override {
        engine::sdl::Renderer& r = g_window->renderer();
        r.drawFrame(engine::Director::instance().frameInfo());
        SDL_RenderPresent(r.sdl());
        return tovimo_web_shot(file.c_str()) != 0;
    }
};

struct HeadlessRun {
    std::unique_ptr<engine::headless::HeadlessPlatform> platform;
    std::unique_ptr<engine::script::Runner> runner;
};
HeadlessRun g_run;

// Runs frames for a few milliseconds, then gives the page its turn.
void headlessBatch() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A person's input plays no part in a scripted run.
    }
    const double until = emscripten_get_now() + 12.0;
    while (emscripten_get_now() < until) {
        if (!g_run.runner->beforeFrame()) {
            finish(0);
            return;
        }
        engine::headless::runFrame();
        g_run.runner->afterDraw();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const tovimo::shell::ParseResult parsed = tovimo::shell::parseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(tovimo::shell::helpText(), stdout);
        finish(0);
        return 0;
    }
    if (parsed.error) {
        std::fprintf(stderr, "tovimo: %s\n", parsed.error->c_str());
        finish(2);
        return 0;
    }
    const tovimo::shell::Options& o = parsed.options;
    if (o.headless && o.script.empty()) {
        std::fprintf(stderr, "tovimo: --headless needs --script FILE\n");
        finish(2);
        return 0;
    }
    if (o.headless || !o.trace.empty()) {
        if (!engine::trace::open(o.trace)) {
            std::fprintf(stderr, "tovimo: cannot open trace file %s\n", o.trace.c_str());
            finish(2);
            return 0;
        }
    }
    std::optional<engine::script::Script> script;
    if (!o.script.empty()) {
        const std::optional<std::string> text = engine::script::readScriptFile(o.script);
        if (!text) {
            std::fprintf(stderr, "tovimo: cannot read script %s\n", o.script.c_str());
            finish(2);
            return 0;
        }
        script = engine::script::parseScript(*text);
        if (script->error) {
            std::fprintf(stderr, "%s\n", script->error->message.c_str());
            finish(2);
            return 0;
        }
    }

    engine::setAssetFolder(o.assetsDir.empty() ? "/assets" : o.assetsDir);
    engine::SettingsStore::instance()->open(o.dataDir.empty() ? "/data" : o.dataDir);
    if (!o.arc4random.empty()) engine::setArc4randomSequence(o.arc4random);
    engine::GLView::setDefaultFrameSize(
        {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)});
    engine::sdl::installTtfTextMeasurer();
    const bool debugLog = tovimo::shell::debugLogToStderr(o);
    engine::setLogToStderr(debugLog);
    engine::setAndroidDebugLogToStderr(debugLog);

    engine::runStartupHook(nullptr);
    engine::sdl::WindowOptions wo;
    wo.title = "Tovimo Kids";
    wo.width = o.frameWidth;
    wo.height = o.frameHeight;
    // Headless, the GL view keeps the frame size of the command line.
    wo.sizeView = !o.headless;
    g_window = engine::sdl::Window::open(wo);
    if (!g_window) {
        std::fprintf(stderr, "tovimo: cannot open the canvas\n");
        finish(1);
        return 0;
    }
    if (!o.headless) {
        auto audio = std::make_unique<engine::sdl::MixerAudio>();
        if (audio->isOpen()) engine::AudioEngine::instance().setBackend(std::move(audio));
    }
    if (!engine::startApplication()) {
        std::fprintf(stderr, "tovimo: the game did not start\n");
        finish(1);
        return 0;
    }
    tovimo_web_started();

    if (o.headless) {
        g_run.platform = std::make_unique<engine::headless::HeadlessPlatform>(
            appLifecycle(), std::make_unique<CanvasShot>());
        g_run.runner = std::make_unique<engine::script::Runner>(*script, *g_run.platform);
        emscripten_set_main_loop(headlessBatch, 0, 0);
        // No need to wait for the display: the next batch runs at once.
        emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
        return 0;
    }
    g_hooks.lifecycle = appLifecycle();
    engine::Director::instance().setDrawHook(
        [](const engine::FrameInfo& f) { g_window->renderer().drawFrame(f); });
    g_last = emscripten_get_now() / 1000.0;
    emscripten_set_main_loop(playedFrame, 0, 0);
    return 0;
}
