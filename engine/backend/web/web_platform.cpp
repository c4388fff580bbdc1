// The browser's loop around the window or headless platform.
#include "engine/backend/web/web_platform.h"

#include <emscripten.h>

#include <cstdio>
#include <utility>

#include "engine/backend/headless/headless.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/backend/sdl/window_platform.h"
#include "engine/backend/web/web_storage.h"
#include "engine/director/director.h"
#include "engine/script/runner.h"
#include "engine/trace/dump.h"
#include "engine/trace/trace.h"

extern "C" {
// engine/backend/web/library_web.js
void engine_web_first_frame();
void engine_web_frame_time(double ms);
void engine_web_run_end(int code);
int engine_web_shot(const char* file);
}

// The browser's Back (the page turns it into this call): the game's back
// key, through the window's own input path as a key of a person would come.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_web_back_key() {
    SDL_Window* window = SDL_GetKeyboardFocus();
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_AC_BACK;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.windowID = window ? SDL_GetWindowID(window) : 0;
        SDL_PushEvent(&e);
    }
}

// Millimetres per CSS pixel, estimated from the page's main pointer (see
// WebPlatform::screenMillimetres).
EM_JS(double, engine_web_css_pixel_mm, (), {
    const coarse = !!(self.matchMedia && self.matchMedia('(pointer: coarse)').matches);
    return 25.4 / (coarse ? 150 : 96);
});

// A dump of the running scene into the trace (as a script's `dump` writes),
// for a page's checks that look up where the game drew its targets.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_web_dump() {
    engine::emitDump();
}

namespace engine::web {

Size WebPlatform::screenMillimetres() const {
    if (parts_.fixedClock || !window_) return {};
    const Size points = window_->letterbox().points();
    const auto mm = static_cast<float>(engine_web_css_pixel_mm());
    return {points.width * mm, points.height * mm};
}

namespace {

// How long one browser task runs fixed-clock frames before the page gets
// its turn (input, the trace's lines, the driver's messages).
constexpr double kBatchMilliseconds = 12.0;

// The one loop the browser runs.
std::function<void()> gLoop;

void loopOnce() {
    if (gLoop) gLoop();
}

void startLoop(std::function<void()> body, bool fixedClock) {
    gLoop = std::move(body);
    emscripten_set_main_loop(loopOnce, 0, 0);
    // The fixed clock waits for no display: the next batch runs at once.
    if (fixedClock) emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, 0);
}

// A shot: the current frame drawn on the canvas, which the page reads.
class CanvasShot final : public FrameShooter {
public:
    explicit CanvasShot(sdl::Window& window) : window_(window) {}
    bool shoot(const std::string& file) override {
        sdl::Renderer& r = window_.renderer();
        r.drawFrame(Director::instance().frameInfo());
        SDL_RenderPresent(r.sdl());
        return engine_web_shot(file.c_str()) != 0;
    }

private:
    sdl::Window& window_;
};

}  // namespace

WebPlatform::WebPlatform(Parts parts) : parts_(std::move(parts)) {}

WebPlatform::~WebPlatform() = default;

std::unique_ptr<WebPlatform> WebPlatform::create(Parts parts) {
    std::unique_ptr<WebPlatform> p(new WebPlatform(std::move(parts)));
    const Parts& o = p->parts_;
    sdl::WindowOptions wo;
    wo.title = o.title;
    wo.width = static_cast<int>(o.viewSize.width);
    wo.height = static_cast<int>(o.viewSize.height);
    // On the fixed clock the view keeps the size it was given, and the
    // canvas its CSS pixels (shots are the design's size, as natively);
    // played, the canvas draws at the device's pixels.
    wo.sizeView = !o.fixedClock;
    wo.highDensity = !o.fixedClock;
    // The renderer draws 2D with no depth test: a canvas without a depth
    // buffer spares a software rasteriser its clearing every frame.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    }
    p->window_ = sdl::Window::open(wo);
    // SDL falls back to its software renderer where there is no GL context:
    // in a page that means no WebGL, and the page says so.
    SDL_RendererInfo info{};
    if (p->window_ && (SDL_GetRendererInfo(p->window_->renderer().sdl(), &info) != 0 ||
                       (info.flags & SDL_RENDERER_SOFTWARE) != 0)) {
        p->window_.reset();
    }
    if (!p->window_) {
        std::fprintf(stderr, "cannot open the canvas: no WebGL\n");
        return nullptr;
    }
    if (!o.settingsFolder.empty()) keepInBrowserStorage(o.settingsFolder, o.storageKey);
    if (o.fixedClock) {
        headless::Parts hp;
        hp.lifecycle = o.lifecycle;
        hp.shooter = std::make_unique<CanvasShot>(*p->window_);
        hp.text = std::make_unique<sdl::TtfTextMeasurer>();
        hp.viewSize = o.viewSize;
        hp.settingsFolder = o.settingsFolder;
        hp.host = o.host;
        p->inner_ = std::make_unique<headless::HeadlessPlatform>(std::move(hp));
        return p;
    }
    p->hooks_.lifecycle = o.lifecycle;
    if (o.handlingInput) {
        p->hooks_.onEvent = [f = o.handlingInput](const SDL_Event&) {
            f(true);
            return false;
        };
        p->hooks_.afterEvent = [f = o.handlingInput] { f(false); };
    }
    auto window = std::make_unique<sdl::WindowPlatform>(
        sdl::WindowPlatform::Parts{o.settingsFolder, o.viewSize, true, o.host});
    window->attach(*p->window_, p->hooks_);
    p->inner_ = std::move(window);
    return p;
}

int WebPlatform::fixedFramesPerSecond() const {
    return inner_->fixedFramesPerSecond();
}

bool WebPlatform::stepFrame() {
    if (parts_.fixedClock) {
        // A person's input plays no part in a scripted run.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        return inner_->stepFrame();
    }
    const double start = emscripten_get_now();
    const bool more = inner_->stepFrame();
    if (++frames_ == 1) engine_web_first_frame();
    engine_web_frame_time(emscripten_get_now() - start);
    return more;
}

// The loop's body may be running: it is replaced by the next start, not here.
void WebPlatform::stopLoop() {
    emscripten_cancel_main_loop();
}

void WebPlatform::runPlayed() {
    startLoop(
        [this] {
            if (!stepFrame()) {
                stopLoop();
                engine_web_run_end(0);
            }
        },
        false);
}

void WebPlatform::runScript(const script::Script& script, std::function<void(int)> done) {
    if (script.error) {
        std::fprintf(stderr, "%s\n", script.error->message.c_str());
        done(2);
        return;
    }
    auto runner = std::make_shared<script::Runner>(script, *this);
    startLoop(
        [this, runner, done = std::move(done)] {
            const double until = emscripten_get_now() + kBatchMilliseconds;
            while (emscripten_get_now() < until) {
                if (!runner->beforeFrame()) {
                    stopLoop();
                    done(0);
                    return;
                }
                stepFrame();
                runner->afterDraw();
            }
        },
        true);
}

}  // namespace engine::web
