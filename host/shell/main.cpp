// The desktop shell: sets up the platform as the phone would (asset and data
// folders, trace, random source, screen size, Java host), starts the game and
// then runs either a headless script or a window.
#include <SDL.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/options.h"
#include "app/startup.h"
#include "engine/app/application.h"
#include "engine/backend/headless/headless.h"
#include "engine/backend/sdl/image_prefetch.h"
#include "engine/backend/sdl/offscreen_shot.h"
#include "engine/backend/sdl/renderer.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/backend/sdl/window_platform.h"
#include "engine/host/host.h"
#include "engine/jni/jni_helper.h"
#include "engine/script/script.h"
#include "engine/store/data_folder.h"
#include "engine/store/settings_store.h"
#include "engine/system/decoder_messages.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "host/family/family_host.h"
#include "host/shell/jvm.h"
#include "host/shell/window_mode.h"
#include "screens/family/family_layer.h"

#ifndef TOVIMO_APP_ACTIVITY_CLASS_NAME
#define TOVIMO_APP_ACTIVITY_CLASS_NAME "org/tovimo/kids/AppActivity"
#endif

// This program hosts a Java VM.
#include "host/shell/jvm_sanitizer_defaults.h"
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

using tovimo::app::Options;

// Prints one line and leaves with `code`, the trace flushed.
// Lets a VM that is still being created finish first (see WindowedStart).
void abandonPendingStart();

[[noreturn]] void quit(int code, const std::string& message = {}) {
    abandonPendingStart();
    // A save still being written is finished (and its failure told) first.
    engine::SettingsStore::instance()->waitForSaves();
    if (!message.empty()) std::fprintf(stderr, "tovimo: %s\n", message.c_str());
    engine::trace::close();
    // A trace that could not be written (said on standard error when it
    // failed) fails a run that was otherwise fine.
    if (code == 0 && engine::trace::failed()) code = 3;
    std::fflush(stdout);
    std::fflush(stderr);
    // Leak check before leaving; static destructors are skipped on purpose
    // (the JVM's threads may still be running).
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    std::_Exit(code);
}

// The settings folder: --data, or the desktop's data folder. With no folder
// at all the game says so, and the store runs on defaults in memory (the
// platform leaves a store without a folder as it is).
std::string settingsFolder(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    const engine::DataFolder folder = engine::defaultDataFolder("tovimo");
    for (const std::string& note : folder.notes) engine::log("settings: %s", note.c_str());
    if (folder.path.empty()) {
        std::fprintf(stderr, "tovimo: no data folder (%s); settings are kept in memory only\n",
                     folder.problem.c_str());
        engine::SettingsStore::instance()->openInMemory(folder.problem);
    }
    return folder.path;
}

std::string assetsFolder(const Options& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("TOVIMO_ASSETS"); env && *env) return env;
#ifdef TOVIMO_INSTALLED_ASSETS
    // An installed shell: the assets are in the package's share folder.
    std::string installed = tovimo::shell::executableFolder() + "/" TOVIMO_INSTALLED_ASSETS;
    if (std::error_code ec; std::filesystem::is_directory(installed, ec)) return installed;
#endif
    return TOVIMO_BUNDLED_ASSETS;
}

// What --help may promise here: the Java test hosts only where their jars
// are, and the headless contract where it is installed.
tovimo::app::HelpContext helpContext() {
    tovimo::app::HelpContext context;
    std::string error;
    context.testHosts = !tovimo::shell::hostClassPath("scripted", error).empty();
#ifdef TOVIMO_INSTALLED_DOCS
    const std::filesystem::path doc = std::filesystem::path(tovimo::shell::executableFolder()) /
                                      TOVIMO_INSTALLED_DOCS / "headless.md";
    if (std::error_code ec; std::filesystem::is_regular_file(doc, ec))
        context.headlessDoc = std::filesystem::weakly_canonical(doc, ec).string();
#endif
    return context;
}

// The family hosts answer in C++: no Java VM for them.
bool isNativeHost(const std::string& host) {
    return host == "desktop" || host == "demo";
}

// The Java VM of a host, or why there is none.
struct HostVm {
    JavaVM* vm = nullptr;
    std::string error;
};

// Creates the VM for `host` ("none" wants none). Reports nothing and touches
// nothing of the game, so that it can run while the platform is being set
// up; startHost tells of a failure.
HostVm createHostVm(const Options& o, const std::string& host) {
    HostVm created;
    if (host == "none" || isNativeHost(host)) return created;
    tovimo::shell::JvmSettings settings;
    settings.classPath = tovimo::shell::hostClassPath(host, created.error);
    if (settings.classPath.empty()) return created;
    settings.archive = tovimo::shell::hostArchivePath(host);
    settings.library = tovimo::shell::nativeLibraryPath();
    if (settings.library.empty()) {
        created.error = "cannot find the path of the tovimo library";
        return created;
    }
    settings.hostScale = o.hostScale;
    settings.hostScaleAfter = o.hostScaleAfter;
    std::string error;
    created.vm = tovimo::shell::startJvm(settings, error);
    if (!created.vm) created.error = "cannot start the Java VM: " + error;
    return created;
}

// Starts the Java host in its VM (loading the host class runs the start-up
// hook through JNI_OnLoad), or with the native host (the platform installed
// it) or without a host calls the start-up hook directly.
void startHost(const std::string& host, const HostVm& created) {
    if (host == "none" || isNativeHost(host)) {
        engine::runStartupHook();
        return;
    }
    if (!created.vm) quit(1, created.error);
    std::string error;
    if (!tovimo::shell::loadHostClass(created.vm, TOVIMO_APP_ACTIVITY_CLASS_NAME, error))
        quit(1, error);
}

// Threads that decode the first scene's images.
constexpr int kDecodeThreads = 4;

// The window's start, on a thread of its own. The Java VM is created there
// first, while this thread starts video and sets up the platform. Then (at
// finish) the host class, the start-up hook, the first scene and the
// decoding of its images follow on that thread while this one opens the
// window and creates the renderer (the slowest step of all). The game
// touches nothing of the window and the window nothing of the game until
// both are done, so the game's events come in the same order as when the
// steps ran one after another. After the join this thread is the game's.
class WindowedStart {
public:
    WindowedStart(const Options& o, const std::string& host) {
        engine::sdl::keepImageBytes(true);
        thread_ = std::thread([this, &o, &host, go = go_.get_future()]() mutable {
            const HostVm created = createHostVm(o, host);
            if (!go.get()) return;
            startHost(host, created);
            started_ = engine::startApplication();
            if (started_) engine::sdl::decodeKeptImages(kDecodeThreads);
            decoded_ = true;
            // The VM was created here; the frame loop calls the host from
            // the main thread, which attaches in finish().
            if (JavaVM* vm = engine::JniHelper::javaVM()) vm->DetachCurrentThread();
            // SDL frees what it keeps for a thread it did not start (its
            // error text) only when told.
            SDL_TLSCleanup();
        });
    }
    WindowedStart(const WindowedStart&) = delete;
    WindowedStart& operator=(const WindowedStart&) = delete;
    ~WindowedStart() { abandon(); }

    // The platform is set up: the game starts while the window opens.
    std::unique_ptr<engine::sdl::Window> finish(const Options& o) {
        go_.set_value(true);
        std::unique_ptr<engine::sdl::Window> window = tovimo::shell::openWindow(o, false);
        if (window) {
            // While the game starts: the renderer draws once, so the driver
            // is ready for the first frame, and each image of the first
            // scene becomes a texture as soon as it is decoded.
            engine::sdl::Renderer& renderer = window->renderer();
            renderer.warmUp();
            engine::sdl::uploadDecodedImages(
                [&renderer](const std::string& file, SDL_Surface* image) {
                    renderer.textures().adoptImage(file, image, renderer.frameNumber());
                },
                [this] { return decoded_.load(); });
        }
        thread_.join();
        if (!started_) quit(1, "the game did not start");
        engine::JniHelper::env();
        return window;
    }

    // The shell leaves before the game started (no display, a bad script):
    // the thread ends once its VM is there, without starting the game. A
    // no-op on the start thread itself, which leaves on its own.
    void abandon() {
        if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
        go_.set_value(false);
        thread_.join();
    }

private:
    std::promise<bool> go_;
    std::thread thread_;
    bool started_ = false;
    // Set by the start thread once it has nothing more to decode.
    std::atomic<bool> decoded_{false};
};

// The window's start while it runs, for quit().
WindowedStart* pendingStart = nullptr;

void abandonPendingStart() {
    if (pendingStart) pendingStart->abandon();
}

// In a window: the desktop host. Headless: the scripted test host, or the
// desktop host where the test hosts are not installed (a package has none).
std::string defaultHost(const Options& o) {
    if (!o.headless) return "desktop";
    std::string error;
    return tovimo::shell::hostClassPath("scripted", error).empty() ? "desktop" : "scripted";
}

// The desktop's program: the SDL window or the headless backend, the
// desktop's own hosts or a Java host in a VM of the shell's.
class ShellProgram : public tovimo::app::Program {
protected:
    int leave(int code, const std::string& message) override { quit(code, message); }
    std::string help() override { return tovimo::app::helpText(helpContext()); }
    std::string defaultHost(const Options& o) override { return ::defaultHost(o); }

    std::optional<std::string> traceOpened(const Options& o) override {
        // libpng's and libmpg123's own complaints go to the trace, naming the file.
        engine::routeDecoderMessagesToTrace();
        // In a window the VM is created beside everything that follows, from
        // here on.
        if (!o.headless) pendingStart = &windowed_.emplace(o, host());
        if (!o.headless && !tovimo::shell::displayAvailable())
            return "no display to open a window on; run headless instead: tovimo --headless "
                   "--script FILE";
        return std::nullopt;
    }

    void setUpAssets(const Options& o) override {
        engine::setAssetFolder(assetsFolder(o));
        if (auto problem = engine::assetFolderProblem()) engine::log("%s", problem->c_str());
    }

    std::optional<std::string> installPlatform(const Options& o) override {
        const std::string settings = settingsFolder(o);
        // The backend, installed before the game starts: its text sizes (the
        // fonts' real metrics, headless too), its sound, its screen and the
        // settings folder are there for the first scene.
        const engine::Size frame{static_cast<float>(o.frameWidth),
                                 static_cast<float>(o.frameHeight)};
        engine::ScreenSize screen;
        screen.diagonalInches = static_cast<float>(o.screenInches);
        screen.millimetres = {static_cast<float>(o.screenMmWidth),
                              static_cast<float>(o.screenMmHeight)};
        // The desktop's own host comes with the platform (main never returns,
        // so it lives as long as the game).
        if (isNativeHost(host()))
            native_ = std::make_unique<tovimo::family::FamilyHost>(host() == "demo");
        if (o.headless) {
            engine::headless::Parts parts;
            parts.lifecycle = lifecycle_;
            // Shots are drawn offscreen by the SDL software renderer.
            parts.shooter = std::make_unique<engine::sdl::OffscreenShot>();
            parts.text = std::make_unique<engine::sdl::TtfTextMeasurer>();
            parts.viewSize = frame;
            parts.screen = screen;
            parts.settingsFolder = settings;
            parts.host = native_.get();
            headless_ = std::make_unique<engine::headless::HeadlessPlatform>(std::move(parts));
            engine::installPlatform(headless_.get());
        } else {
            windowPlatform_ = std::make_unique<engine::sdl::WindowPlatform>(
                engine::sdl::WindowPlatform::Parts{settings, frame, true, native_.get(), screen});
            engine::installPlatform(windowPlatform_.get());
        }
        // A failed save is said on standard error, in a window and headless.
        tovimo::shell::reportFailedSavesOnStderr();
        return std::nullopt;
    }

    bool startGame(const Options& o) override {
        if (o.headless) {
            startHost(host(), createHostVm(o, host()));
            return engine::startApplication();
        }
        window_ = windowed_->finish(o);
        pendingStart = nullptr;
        return true;
    }

    int loop(const Options& o) override {
        if (o.headless) {
            // A family host's cards, driven by the script as a person would:
            // the game pauses under a covering card; Leave only closes the
            // dialog.
            std::unique_ptr<tovimo::family::FamilyLayer> cards;
            if (native_) {
                tovimo::family::HostAbilities abilities;
                abilities.setGameCovered = [this](bool covered) {
                    const auto& fn =
                        covered ? lifecycle_.enterBackground : lifecycle_.enterForeground;
                    if (fn) fn();
                };
                cards = std::make_unique<tovimo::family::FamilyLayer>(std::move(abilities));
                cards->seedGate(tovimo::family::kScriptedGateSeed);
            }
            quit(engine::headless::runScript(*script(), *headless_));
        }
        quit(tovimo::shell::runWindowed(o, lifecycle_, *windowPlatform_, std::move(script()),
                                        std::move(window_)));
    }

private:
    engine::Lifecycle lifecycle_{
        [] {
            if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
        },
        [] {
            if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
        },
    };
    std::optional<WindowedStart> windowed_;
    std::unique_ptr<tovimo::family::FamilyHost> native_;
    std::unique_ptr<engine::headless::HeadlessPlatform> headless_;
    std::unique_ptr<engine::sdl::WindowPlatform> windowPlatform_;
    std::unique_ptr<engine::sdl::Window> window_;
};

}  // namespace

int main(int argc, char** argv) {
    // Image decodes and other large buffers get pages of their own, which go
    // back to the system when freed instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // The program never returns from run() once it started: quit() ends it.
    static ShellProgram program;
    return program.run(argc, argv);
}
