// The desktop shell: sets up the platform as the phone would (asset and data
// folders, trace, random source, screen size, Java host), starts the game and
// then runs either a headless script or a window.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/backend/headless/headless.h"
#include "engine/backend/sdl/image_prefetch.h"
#include "engine/backend/sdl/offscreen_shot.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/jni/jni_helper.h"
#include "engine/script/script.h"
#include "engine/store/settings_store.h"
#include "engine/system/android_log.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/system/random.h"
#include "engine/trace/trace.h"
#include "engine/view/glview.h"
#include "host/shell/jvm.h"
#include "host/shell/options.h"
#include "host/shell/window_mode.h"

#ifndef TOVIMO_APP_ACTIVITY_CLASS_NAME
#define TOVIMO_APP_ACTIVITY_CLASS_NAME "org/tovimo/kids/AppActivity"
#endif

// This program hosts a Java VM.
#include "host/shell/jvm_sanitizer_defaults.h"
extern "C" void __lsan_do_leak_check() __attribute__((weak));

namespace {

using tovimo::shell::Options;

// Prints one line and leaves with `code`, the trace flushed.
[[noreturn]] void quit(int code, const std::string& message = {}) {
    if (!message.empty()) std::fprintf(stderr, "tovimo: %s\n", message.c_str());
    engine::trace::close();
    std::fflush(stdout);
    std::fflush(stderr);
    // Leak check before leaving; static destructors are skipped on purpose
    // (the JVM's threads may still be running).
    if (__lsan_do_leak_check) __lsan_do_leak_check();
    std::_Exit(code);
}

std::string dataFolder(const Options& o) {
    if (!o.dataDir.empty()) return o.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tovimo";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/tovimo";
    return ".tovimo";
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

// Starts the Java host (which runs the start-up hook through JNI_OnLoad), or
// without a host calls the start-up hook directly.
void startHost(const Options& o, const std::string& host) {
    if (host == "none") {
        engine::runStartupHook(nullptr);
        return;
    }
    std::string error;
    tovimo::shell::JvmSettings settings;
    settings.classPath = tovimo::shell::hostClassPath(host, error);
    if (settings.classPath.empty()) quit(1, error);
    settings.library = tovimo::shell::nativeLibraryPath();
    if (settings.library.empty()) quit(1, "cannot find the path of the tovimo library");
    settings.hostScale = o.hostScale;
    settings.hostScaleAfter = o.hostScaleAfter;
    JavaVM* vm = tovimo::shell::startJvm(settings, error);
    if (!vm) quit(1, "cannot start the Java VM: " + error);
    if (!tovimo::shell::loadHostClass(vm, TOVIMO_APP_ACTIVITY_CLASS_NAME, error)) quit(1, error);
}

// Threads that decode the first scene's images.
constexpr int kDecodeThreads = 4;

// The window's start: the Java host, the start-up hook, the first scene and
// the decoding of its images run on a thread of their own while this thread
// opens the window and creates the renderer (the slowest step of all). The
// game touches nothing of the window and the window nothing of the game until
// both are done, so the game's events come in the same order as when the
// steps ran one after another. After the join this thread is the game's.
std::unique_ptr<engine::sdl::Window> startWindowed(const Options& o, const std::string& host) {
    engine::sdl::keepImageBytes(true);
    bool started = false;
    std::thread game([&] {
        startHost(o, host);
        started = engine::startApplication();
        if (started) engine::sdl::decodeKeptImages(kDecodeThreads);
        // The VM was created here; the frame loop calls the host from the
        // main thread, which attaches below.
        if (JavaVM* vm = engine::JniHelper::javaVM()) vm->DetachCurrentThread();
    });
    std::unique_ptr<engine::sdl::Window> window = tovimo::shell::openWindow(o, false);
    game.join();
    if (!started) quit(1, "the game did not start");
    engine::JniHelper::env();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    // Image decodes and other large buffers get pages of their own, which go
    // back to the system when freed instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const tovimo::shell::ParseResult parsed = tovimo::shell::parseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(tovimo::shell::helpText(), stdout);
        return 0;
    }
    if (parsed.error) quit(2, *parsed.error);
    const Options& o = parsed.options;
    const std::string host = !o.host.empty() ? o.host : (o.headless ? "scripted" : "desktop");

    if (o.headless || !o.trace.empty()) {
        if (!engine::trace::open(o.trace)) quit(2, "cannot open trace file " + o.trace);
    }
    if (!o.headless && !tovimo::shell::displayAvailable())
        quit(1,
             "no display to open a window on; run headless instead: tovimo --headless --script "
             "FILE");
    // The script, headless or in a window, is read and checked before the
    // game starts.
    std::optional<engine::script::Script> script;
    if (!o.script.empty()) {
        const std::optional<std::string> text = engine::script::readScriptFile(o.script);
        if (!text) quit(2, "cannot read script " + o.script);
        script = engine::script::parseScript(*text);
        if (script->error) {
            // Same form as a runtime script error: "line N: ...".
            std::fprintf(stderr, "%s\n", script->error->message.c_str());
            quit(2);
        }
    }

    engine::setAssetFolder(assetsFolder(o));
    if (auto problem = engine::assetFolderProblem()) engine::log("%s", problem->c_str());
    engine::SettingsStore::instance()->open(dataFolder(o));
    if (!o.arc4random.empty()) engine::setArc4randomSequence(o.arc4random);
    engine::GLView::setDefaultFrameSize(
        {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)});
    // Text is measured with the fonts' real metrics, headless too.
    engine::sdl::installTtfTextMeasurer();
    if (!o.headless) {
        tovimo::shell::installWindowAudio();
        tovimo::shell::reportFailedSavesOnStderr();
    }
    // The game's debug log writes a few lines every frame (the level screen's
    // unlock poll, the scale poll), which would bury the terminal: it goes to
    // the trace, and to standard error only when asked. Script errors and
    // failures are printed on their own, whatever this says.
    const bool debugLog = tovimo::shell::debugLogToStderr(o);
    engine::setLogToStderr(debugLog);
    engine::setAndroidDebugLogToStderr(debugLog);

    std::unique_ptr<engine::sdl::Window> window;
    if (o.headless) {
        startHost(o, host);
        if (!engine::startApplication()) quit(1, "the game did not start");
    } else {
        window = startWindowed(o, host);
    }

    engine::Lifecycle lifecycle{
        [] {
            if (auto* app = engine::Application::instance()) app->applicationDidEnterBackground();
        },
        [] {
            if (auto* app = engine::Application::instance()) app->applicationWillEnterForeground();
        },
    };
    if (o.headless) {
        // Shots are drawn offscreen by the SDL software renderer.
        engine::headless::HeadlessPlatform platform(std::move(lifecycle),
                                                    std::make_unique<engine::sdl::OffscreenShot>());
        quit(engine::headless::runScript(*script, platform));
    }
    quit(tovimo::shell::runWindowed(o, lifecycle, std::move(script), std::move(window)));
}
