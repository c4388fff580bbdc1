// game_bench - what a frame of the game costs, and where the time goes.
//
// Starts the game in-process exactly as the desktop shell does (the scripted
// Java host in an in-process JVM, the bundled assets, a fresh data folder)
// and measures, with Google Benchmark:
//   frame/*         headless frame cost per scene (median and p99 us per
//                   frame): the loading screen, the level screen, and
//                   phase_1 after 500 key taps with their 500 finished
//                   particle systems still in the scene;
//   render/*        one frame of the loading screen drawn through our
//                   renderer, alternating with the same quads and textures
//                   drawn by a minimal raw-SDL loop (the floor);
//   startup/*       process start to the first presented frame;
//   scene/*         creating each scene class and presenting its first
//                   frame, with cold and with warm image and texture caches;
//   bridge/*        the scale poll's host call (AdmobHelper::getScale_View),
//                   against a JNI call with the method looked up once.
// After the run it prints every ratio against its baseline from the same
// run. Frame times are measured per frame on the steady clock (manual time),
// so the counters are real per-frame figures, not averages over a batch.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activities/colour_quiz.h"
#include "activities/counting_quiz.h"
#include "activities/letter_keyboard.h"
#include "activities/number_keyboard.h"
#include "activities/number_word_quiz.h"
#include "activities/picture_quiz.h"
#include "activities/word_spelling.h"
#include "bridge/host_calls.h"
#include "engine/backend/headless/headless.h"
#include "engine/backend/sdl/renderer.h"
#include "engine/backend/sdl/texture_cache.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/engine.h"
#include "engine/jni/jni_helper.h"
#include "engine/trace/trace.h"
#include "host/shell/jvm.h"
#include "screens/level_screen.h"
#include "screens/loading_screen.h"
#include "screens/main_screen.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Director;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// --- the running game --------------------------------------------------------

struct Game {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<engine::sdl::Renderer> renderer;
    std::string rendererName;
    double startupSeconds = 0.0;
    bool hostStarted = false;
};
Game g;

// Opens a hidden window with a renderer to draw into (GL where the video
// driver offers it, else software).
bool openWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    g.window = SDL_CreateWindow("game_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                1024, 768, SDL_WINDOW_HIDDEN);
    if (!g.window) return false;
    g.sdl = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED);
    if (!g.sdl) g.sdl = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
    if (!g.sdl) return false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g.sdl, &info);
    g.rendererName = info.name ? info.name : "?";
    engine::sdl::initImageDecoders();
    g.renderer = std::make_unique<engine::sdl::Renderer>(g.sdl);
    return true;
}

// Waits until the renderer has really drawn (GL queues work) and shows it.
void present() {
    SDL_RenderPresent(g.sdl);
    SDL_Rect one{0, 0, 1, 1};
    uint32_t pixel = 0;
    SDL_RenderReadPixels(g.sdl, &one, SDL_PIXELFORMAT_RGBA8888, &pixel, 4);
}

void drawFrame() {
    g.renderer->drawFrame(Director::instance().frameInfo());
    present();
}

// The scripted host in a JVM, as `tovimo --headless` starts it; it runs the
// game's start-up hook through JNI_OnLoad.
bool startHost(std::string& error) {
    tovimo::shell::JvmSettings settings;
    settings.classPath = tovimo::shell::hostClassPath("scripted", error);
    if (settings.classPath.empty()) return false;
    settings.library = tovimo::shell::nativeLibraryPath();
    settings.hostScale = 0.9;  // a phone with a banner strip
    JavaVM* vm = tovimo::shell::startJvm(settings, error);
    if (!vm) return false;
    return tovimo::shell::loadHostClass(vm, TOVIMO_APP_ACTIVITY_CLASS_NAME, error);
}

bool startGame(Clock::time_point processStart) {
    engine::setLogToStderr(false);  // the game logs every frame; we time the game, not the tty
    const std::string data =
        (std::filesystem::temp_directory_path() / ("tovimo-bench-" + std::to_string(getpid())))
            .string();
    engine::setAssetFolder(TOVIMO_ASSETS_DIR);
    engine::SettingsStore::instance()->open(data);
    // Labels measured with the fonts' metrics, as the shell measures them.
    static engine::sdl::TtfTextMeasurer measurer;
    engine::setTextMeasurer(&measurer);
    std::string error;
    g.hostStarted = startHost(error);
    if (!g.hostStarted) {
        std::fprintf(stderr, "game_bench: no Java host (%s); running without one\n", error.c_str());
        engine::runStartupHook();
    }
    if (!engine::startApplication()) return false;
    if (!openWindow()) {
        std::fprintf(stderr, "game_bench: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    engine::headless::runFrame();
    drawFrame();
    g.startupSeconds = secondsSince(processStart);
    std::filesystem::remove_all(data);
    return true;
}

void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::headless::runFrame();
}

// Makes `scene` the running scene (a plain replace takes effect on the next
// frame) and runs that frame.
void show(engine::Scene* scene) {
    Director::instance().replaceScene(scene);
    engine::headless::runFrame();
}

engine::Node* layerOf(engine::Scene* scene) {
    return scene && !scene->children().empty() ? scene->children().front().get() : nullptr;
}

// A tap at a design-space point, through the same path as a finger.
void tapAt(engine::Vec2 world) {
    const engine::Vec2 view = Director::instance().view().designToView(world);
    auto& events = engine::EventDispatcher::instance();
    events.dispatchTouch(engine::TouchPhase::Began, view);
    events.dispatchTouch(engine::TouchPhase::Ended, view);
}

// Median and 99th percentile of per-frame times, as counters in us.
void reportFrameTimes(benchmark::State& state, std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) {
        return seconds[static_cast<std::size_t>(q * static_cast<double>(seconds.size() - 1))];
    };
    state.counters["median_us"] = at(0.5) * 1e6;
    state.counters["p99_us"] = at(0.99) * 1e6;
}

// A counter of the instructions this thread retires: in user space only
// (`withKernel` false) or with the kernel's part too (system calls such as
// write), which needs perf_event_paranoid <= 1 or root. Reads as -1 when the
// machine offers no such counter.
class InstructionCounter {
public:
    explicit InstructionCounter(bool withKernel) {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = withKernel ? 0 : 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0) close(fd_);
    }
    InstructionCounter(const InstructionCounter&) = delete;
    InstructionCounter& operator=(const InstructionCounter&) = delete;
    long long read() const {
        long long v = -1;
        if (fd_ < 0 || ::read(fd_, &v, sizeof v) != sizeof v) return -1;
        return v;
    }

private:
    int fd_ = -1;
};

// The median of `values` (sorted in place); -1 when empty.
double median(std::vector<long long>& values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return static_cast<double>(values[values.size() / 2]);
}

// Times `frames` headless frames one by one. The counters "instr" and
// "instr_kernel" are the median instructions of one frame, in user space and
// with the kernel's part (less what reading the counters costs by itself).
void timeFrames(benchmark::State& state, const std::function<void()>& beforeEachFrame = {}) {
    std::vector<double> samples;
    samples.reserve(4096);
    std::vector<long long> user, all, userIdle, allIdle;
    const InstructionCounter userCount(false), allCount(true);
    for (auto _ : state) {
        if (beforeEachFrame) beforeEachFrame();
        const long long u0 = userCount.read(), a0 = allCount.read();
        const long long u1 = userCount.read(), a1 = allCount.read();
        const auto t0 = Clock::now();
        engine::headless::runFrame();
        const double s = secondsSince(t0);
        const long long u2 = userCount.read(), a2 = allCount.read();
        state.SetIterationTime(s);
        samples.push_back(s);
        userIdle.push_back(u1 - u0);
        allIdle.push_back(a1 - a0);
        user.push_back(u2 - u1);
        all.push_back(a2 - a1);
    }
    reportFrameTimes(state, samples);
    if (userCount.read() >= 0) state.counters["instr"] = median(user) - median(userIdle);
    if (allCount.read() >= 0) state.counters["instr_kernel"] = median(all) - median(allIdle);
}

// --- frame cost per scene ----------------------------------------------------

void BM_FrameLoadingScreen(benchmark::State& state) {
    // The loading screen replaces itself after 10 s, so a fresh one takes
    // over every 9 s of game time (that frame is not timed).
    int onScene = 0;
    show(Loading_Screen::createScene());
    timeFrames(state, [&] {
        if (++onScene < 540) return;
        onScene = 0;
        show(Loading_Screen::createScene());
    });
    state.counters["nodes"] = static_cast<double>(engine::Node::liveCount());
}

void BM_FrameLevelScreen(benchmark::State& state) {
    show(Level_screen::createScene());
    engine::headless::runFrame();
    timeFrames(state);
    state.counters["nodes"] = static_cast<double>(engine::Node::liveCount());
}

void BM_FramePhase1After500Taps(benchmark::State& state) {
    engine::Scene* scene = phase_1::createScene();
    show(scene);
    runFrames(120);  // past the scale-in
    // The 26 key sprites, found by their images.
    std::vector<engine::Vec2> keys;
    for (const auto& child : layerOf(scene)->children()) {
        if (child->imageFile().rfind("AtoZ_up_Bnt_btu_", 0) == 0) {
            const engine::Size s = child->contentSize();
            keys.push_back(child->convertToWorldSpace({s.width / 2, s.height / 2}));
        }
    }
    for (int i = 0; i < 500 && !keys.empty(); ++i) {
        tapAt(keys[i % keys.size()]);
        runFrames(31);  // past the 0.5 s touch lock
    }
    runFrames(180);  // every burst has finished
    int particles = 0, finished = 0;
    for (const auto& child : layerOf(scene)->children()) {
        if (auto* p = dynamic_cast<engine::ParticleSystem*>(child.get())) {
            ++particles;
            finished += p->isFinished();
        }
    }
    timeFrames(state);
    state.counters["particle_nodes"] = particles;
    state.counters["finished"] = finished;
}

// The level screen again with the trace open (on a temporary file), as in a
// headless run: the per-frame debug lines are then formatted and written.
void BM_FrameLevelScreenTraceOn(benchmark::State& state) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("tovimo-bench-trace-" + std::to_string(getpid())))
                                 .string();
    show(Level_screen::createScene());
    engine::headless::runFrame();
    if (!engine::trace::open(file)) {
        state.SkipWithError("cannot open the trace file");
        return;
    }
    timeFrames(state);
    engine::trace::close();
    std::filesystem::remove(file);
}

// The picture quiz after `state.range(0)` right answers: arc4random 0 keeps
// the right button on S1; each answer is a tap there and 1.6 s of frames
// (the next question comes 1.5 s after the tap).
void BM_FramePhase3AfterQuestions(benchmark::State& state) {
    engine::setArc4randomSequence({0});
    engine::Scene* scene = Phase_3::createScene();
    show(scene);
    runFrames(150);  // past the scale-in to 0.9 and the first grow
    // S1 in design space, where the layer's scale-in towards its top puts it.
    const engine::Vec2 s1{226.0f, 768.0f - 0.9f * (768.0f - 262.0f)};
    for (int64_t i = 0; i < state.range(0); ++i) {
        tapAt(s1);
        runFrames(96);
    }
    engine::Node* label = nullptr;
    for (const auto& child : layerOf(scene)->children()) {
        if (dynamic_cast<engine::Label*>(child.get()) && child->numberOfRunningActions() > 0)
            label = child.get();
    }
    timeFrames(state);
    state.counters["label_actions"] = label ? label->numberOfRunningActions() : -1;
}

// --- render cost against the raw-SDL floor -------------------------------------

// The loading screen 5 s in, with every item on screen; not advanced further.
engine::Scene* frozenLoadingScene() {
    engine::Scene* scene = Loading_Screen::createScene();
    show(scene);
    runFrames(300);
    return scene;
}

// The floor: the same quads, batched the same way, as precomputed vertex
// arrays over textures loaded straight from the files; a frame is just a
// clear, one SDL_RenderGeometry call per batch and the present.
class RawSdlFrame {
public:
    explicit RawSdlFrame(const engine::Scene& scene) {
        engine::RenderList list;
        engine::collectDrawCommands(scene, list);
        quads_ = list.quadCount();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(g.sdl, &w, &h);
        for (const auto& cmd : list.commands()) {
            SDL_Texture*& tex = textures_[cmd.texture.file];
            if (!tex && cmd.texture.kind == engine::TextureKey::Kind::Image) {
                tex = IMG_LoadTexture(g.sdl, engine::assetPath(cmd.texture.file).c_str());
                if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
            Batch b{tex, {}, {}};
            for (const auto& q : cmd.quads) {
                const int base = static_cast<int>(b.vertices.size());
                for (int i = 0; i < 4; ++i) {
                    SDL_Vertex v;
                    v.position = {q.corner[i].x * static_cast<float>(w) / 1024.0f,
                                  (768.0f - q.corner[i].y) * static_cast<float>(h) / 768.0f};
                    v.color = {q.color.r, q.color.g, q.color.b, q.color.a};
                    v.tex_coord = {q.uv[i].x, q.uv[i].y};
                    b.vertices.push_back(v);
                }
                for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
            }
            batches_.push_back(std::move(b));
        }
    }
    ~RawSdlFrame() {
        for (auto& [file, tex] : textures_) {
            if (tex) SDL_DestroyTexture(tex);
        }
    }
    // Draws and presents the frame.
    void draw() const {
        SDL_SetRenderDrawColor(g.sdl, 0, 0, 0, 255);
        SDL_RenderClear(g.sdl);
        for (const Batch& b : batches_) {
            SDL_RenderGeometry(g.sdl, b.texture, b.vertices.data(),
                               static_cast<int>(b.vertices.size()), b.indices.data(),
                               static_cast<int>(b.indices.size()));
        }
        present();
    }
    std::size_t batches() const { return batches_.size(); }
    std::size_t quads() const { return quads_; }

private:
    struct Batch {
        SDL_Texture* texture;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };
    std::vector<Batch> batches_;
    std::map<std::string, SDL_Texture*> textures_;
    std::size_t quads_ = 0;
};

// One frame of the loading screen through our renderer, then the same frame
// through the raw-SDL floor, alternating, so that both see the same machine
// state; the iteration time is ours, and the counters hold both medians.
void BM_RenderLoadingScreen(benchmark::State& state) {
    engine::Scene* scene = frozenLoadingScene();
    const RawSdlFrame raw(*scene);
    drawFrame();  // textures loaded before timing
    raw.draw();
    std::vector<double> ours, floor;
    for (auto _ : state) {
        auto t0 = Clock::now();
        drawFrame();
        const double s = secondsSince(t0);
        t0 = Clock::now();
        raw.draw();
        floor.push_back(secondsSince(t0));
        state.SetIterationTime(s);
        ours.push_back(s);
    }
    reportFrameTimes(state, ours);
    std::vector<double> sortedFloor = floor;
    std::sort(sortedFloor.begin(), sortedFloor.end());
    state.counters["raw_median_us"] = sortedFloor[sortedFloor.size() / 2] * 1e6;
    state.counters["draw_calls"] = g.renderer->lastDrawCalls();
    state.counters["raw_draw_calls"] = static_cast<double>(raw.batches());
    state.counters["quads"] = static_cast<double>(raw.quads());
    state.SetLabel(g.rendererName);
}

// --- start-up and scene creation -------------------------------------------------

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(g.startupSeconds);
    state.SetLabel(g.hostStarted ? "JVM host" : "no host");
}

struct SceneClass {
    const char* name;
    engine::Scene* (*create)();
};
const SceneClass kSceneClasses[] = {
    {"Loading_Screen", &Loading_Screen::createScene},
    {"Main_Screen", &Main_Screen::createScene},
    {"Level_screen", &Level_screen::createScene},
    {"phase_1", &phase_1::createScene},
    {"Phase_2", &Phase_2::createScene},
    {"Phase_3", &Phase_3::createScene},
    {"Phase_4", &Phase_4::createScene},
    {"Phase_5", &Phase_5::createScene},
    {"Phase_6", &Phase_6::createScene},
    {"Phase_8", &Phase_8::createScene},
};

// Creating a scene, making it the running one and presenting its first frame.
// Cold: the image-size cache and the texture cache are emptied first.
void BM_SceneCreation(benchmark::State& state, const SceneClass* cls, bool cold) {
    show(cls->create());
    drawFrame();
    for (auto _ : state) {
        if (cold) {
            engine::clearImageSizeCache();
            g.renderer->textures().clear();
        }
        const auto t0 = Clock::now();
        show(cls->create());
        drawFrame();
        state.SetIterationTime(secondsSince(t0));
    }
}

// --- the host bridge -------------------------------------------------------------

void BM_BridgeScalePoll(benchmark::State& state) {
    if (!g.hostStarted) {
        state.SkipWithError("no Java host");
        return;
    }
    for (auto _ : state) AdmobHelper::getScale_View();
}

// The baseline: the same host method through JNI with the class and method
// looked up once, outside the loop.
void BM_BridgeCachedJniCall(benchmark::State& state) {
    engine::JniMethodInfo info;
    if (!g.hostStarted || !engine::JniHelper::getStaticMethodInfo(
                              info, TOVIMO_APP_ACTIVITY_CLASS_NAME, "getScaleLevel", "()F")) {
        state.SkipWithError("no Java host");
        return;
    }
    float sink = 0;
    for (auto _ : state) {
        sink += info.env->CallStaticFloatMethod(info.classID, info.methodID);
        benchmark::DoNotOptimize(sink);
    }
    info.env->DeleteLocalRef(info.classID);
}

// --- action handles -------------------------------------------------------------

// N nodes with one running action each, on a layer of the running scene; the
// layer leaves (with its actions) when the benchmark ends.
struct ActionField {
    engine::Layer* layer = nullptr;
    std::vector<engine::Node*> nodes;
    std::vector<engine::ActionHandle> handles;
    explicit ActionField(int n) {
        layer = engine::Layer::create();
        if (engine::Scene* scene = engine::Director::instance().runningScene()) {
            scene->addChild(layer);
        }
        for (int i = 0; i < n; ++i) {
            engine::Node* node = engine::Node::create();
            layer->addChild(node);
            nodes.push_back(node);
            handles.push_back(node->runAction(engine::act::delay(1000.0)));
        }
    }
    ~ActionField() { layer->removeFromParent(); }
    ActionField(const ActionField&) = delete;
    ActionField& operator=(const ActionField&) = delete;
};

// Looking a handle up among N running actions (the baseline: N = 10).
void BM_ActionHandleLookup(benchmark::State& state) {
    ActionField field(static_cast<int>(state.range(0)));
    const std::size_t n = field.handles.size();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.handles[i].get());
        i = (i + 7919) % n;
    }
}

// Stopping one of N running actions through its handle and starting another
// in its place (the baseline: N = 10).
void BM_ActionStopAndRestart(benchmark::State& state) {
    ActionField field(static_cast<int>(state.range(0)));
    const std::size_t n = field.handles.size();
    std::size_t i = 0;
    for (auto _ : state) {
        field.nodes[i]->stopAction(field.handles[i]);
        field.handles[i] = field.nodes[i]->runAction(engine::act::delay(1000.0));
        i = (i + 7919) % n;
    }
}

// --- the ratios ------------------------------------------------------------------

// Prints the usual console table, then each figure against its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.benchmark_name();
            const double perIter = r.GetAdjustedRealTime();  // in the run's time unit
            double scale = 1.0;
            switch (r.time_unit) {
                case benchmark::kNanosecond:
                    scale = 1e-3;
                    break;
                case benchmark::kMicrosecond:
                    scale = 1.0;
                    break;
                case benchmark::kMillisecond:
                    scale = 1e3;
                    break;
                case benchmark::kSecond:
                    scale = 1e6;
                    break;
            }
            times_[name] = perIter * scale;
            for (const auto& [k, c] : r.counters) counters_[name][k] = c.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nFigures against their baselines (same run, renderer %s):\n",
                    g.rendererName.c_str());
        for (const char* scene :
             {"frame/loading_screen", "frame/level_screen", "frame/phase_1_after_500_taps"}) {
            const std::string key = find(scene);
            if (key.empty()) continue;
            std::printf("  %-44s median %8.1f us   p99 %8.1f us   (%.2f%% of a 60 fps frame)\n",
                        scene, counters_[key]["median_us"], counters_[key]["p99_us"],
                        counters_[key]["median_us"] / (1e6 / 60.0) * 100.0);
        }
        ratio("render: engine / raw SDL, loading screen", "render/loading_screen", "median_us",
              "raw_median_us", 1.10);
        for (const SceneClass& c : kSceneClasses) {
            const std::string base = std::string("scene/") + c.name;
            ratio(("scene " + std::string(c.name) + ": cold / warm").c_str(), base + "/cold",
                  base + "/warm");
        }
        ratio("bridge: scale poll / cached JNI call", "bridge/scale_poll",
              "bridge/cached_jni_call");
        ratio("action handle lookup: 1000 / 10 running", "action/handle_lookup/1000",
              "action/handle_lookup/10");
        ratio("action stop and restart: 1000 / 10 running", "action/stop_restart/1000",
              "action/stop_restart/10");
        const std::string startup = find("startup/first_frame");
        if (!startup.empty()) {
            std::printf("  %-44s %8.1f ms\n", "start-up to first presented frame",
                        times_[startup] / 1000.0);
        }
    }

private:
    std::string find(const std::string& prefix) const {
        for (const auto& [name, t] : times_) {
            if (name.rfind(prefix, 0) == 0) return name;
        }
        return {};
    }
    // Prints the time per iteration of benchmark a over that of b.
    void ratio(const char* what, const std::string& a, const std::string& b) {
        const std::string ka = find(a), kb = find(b);
        if (ka.empty() || kb.empty() || times_[kb] <= 0) return;
        print(what, times_[ka], times_[kb], 0);
    }
    // Prints counter a over counter b of one benchmark, with its goal.
    void ratio(const char* what, const std::string& bench, const std::string& a,
               const std::string& b, double goal) {
        const std::string k = find(bench);
        if (k.empty() || counters_[k][b] <= 0) return;
        print(what, counters_[k][a], counters_[k][b], goal);
    }
    void print(const char* what, double a, double b, double goal) {
        std::printf("  %-44s %8.3f  (%.1f us / %.1f us)%s\n", what, a / b, a, b,
                    goal > 0 ? (a / b <= goal ? "  goal met" : "  ABOVE GOAL") : "");
    }
    std::map<std::string, double> times_;  // us per iteration
    std::map<std::string, std::map<std::string, double>> counters_;
};

}  // namespace

int main(int argc, char** argv) {
    const auto processStart = Clock::now();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!startGame(processStart)) return 1;

    using benchmark::RegisterBenchmark;
    const auto us = benchmark::kMicrosecond;
    RegisterBenchmark("frame/loading_screen", BM_FrameLoadingScreen)
        ->UseManualTime()
        ->Iterations(3000)
        ->Unit(us);
    RegisterBenchmark("frame/level_screen", BM_FrameLevelScreen)
        ->UseManualTime()
        ->Iterations(3000)
        ->Unit(us);
    RegisterBenchmark("frame/level_screen_trace_on", BM_FrameLevelScreenTraceOn)
        ->UseManualTime()
        ->Iterations(3000)
        ->Unit(us);
    for (int questions : {0, 30, 300}) {
        RegisterBenchmark(
            ("frame/phase_3_after_" + std::to_string(questions) + "_questions").c_str(),
            BM_FramePhase3AfterQuestions)
            ->Arg(questions)
            ->UseManualTime()
            ->Iterations(3000)
            ->Unit(us);
    }
    RegisterBenchmark("frame/phase_1_after_500_taps", BM_FramePhase1After500Taps)
        ->UseManualTime()
        ->Iterations(3000)
        ->Unit(us);
    RegisterBenchmark("render/loading_screen", BM_RenderLoadingScreen)
        ->UseManualTime()
        ->Iterations(600)
        ->Unit(us);
    RegisterBenchmark("startup/first_frame", BM_StartupToFirstFrame)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const SceneClass& c : kSceneClasses) {
        for (bool cold : {true, false}) {
            RegisterBenchmark((std::string("scene/") + c.name + (cold ? "/cold" : "/warm")).c_str(),
                              BM_SceneCreation, &c, cold)
                ->UseManualTime()
                ->Iterations(cold ? 20 : 50)
                ->Unit(us);
        }
    }
    RegisterBenchmark("bridge/scale_poll", BM_BridgeScalePoll)->Unit(benchmark::kNanosecond);
    RegisterBenchmark("bridge/cached_jni_call", BM_BridgeCachedJniCall)
        ->Unit(benchmark::kNanosecond);

    for (int n : {10, 1000}) {
        RegisterBenchmark(("action/handle_lookup/" + std::to_string(n)).c_str(),
                          BM_ActionHandleLookup)
            ->Arg(n)
            ->Unit(benchmark::kNanosecond);
        RegisterBenchmark(("action/stop_restart/" + std::to_string(n)).c_str(),
                          BM_ActionStopAndRestart)
            ->Arg(n)
            ->Unit(benchmark::kNanosecond);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The JVM's threads are still running: leave without static destructors.
    std::fflush(stdout);
    std::_Exit(0);
}
