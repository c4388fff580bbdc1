// The page's program. It takes the desktop shell's command line (the page
// passes it: none when a person plays, tools/web-run's options for a
// scripted run), sets the web platform up (engine/backend/web) as the shell
// sets up its own, starts the game and hands the frame loop to the browser.
// - Played: one frame per display refresh, on the canvas.
// - Headless (--headless --script FILE): the script runs on the fixed 1/60 s
//   clock; the trace goes to standard output, which the page passes on line
//   by line; a shot hands the canvas to the page as a PNG.
// The host is the page's (host/web/host.js): the family host when a person
// plays, the scripted host of a scripted run, none with --host none. When
// the run ends the page hears the exit code, as the shell's would be.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/family_options.h"
#include "app/options.h"
#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/web/js_host.h"
#include "engine/backend/web/web_platform.h"
#include "engine/director/director.h"
#include "engine/script/script.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/system/phone_log.h"
#include "engine/system/random.h"
#include "engine/trace/trace.h"

extern "C" {
// The parents' corner of the page's host reads and switches the family
// options: bits 1 read aloud, 2 letter slots, 4 colour marks, 8 spelling help,
// 16 adaptive practice.
EMSCRIPTEN_KEEPALIVE int tovimo_web_family_options() {
    const engine::FamilyOptions o = familyOptions();
    return (o.readAloud ? 1 : 0) | (o.letterSlots ? 2 : 0) | (o.colourMarks ? 4 : 0) |
           (o.spellingHelp ? 8 : 0) | (o.adaptive ? 16 : 0);
}
// The page switches one option at a time: only the options whose bit
// differs from what is in force are written, so the others keep following
// the page's defaults; every call saves.
EMSCRIPTEN_KEEPALIVE void tovimo_web_set_family_options(int bits) {
    switchFamilyOptions(
        {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
}
// The host activity's native method; it does nothing, as on the phone.
EMSCRIPTEN_KEEPALIVE void callCppMethod() {}
// A card of the host covers the game (another page would): the game goes to
// the background until it is uncovered.
void tovimo_web_set_covered(int covered);
// The host's voice lines ("ask a grown-up"), when the assets have them.
EMSCRIPTEN_KEEPALIVE void tovimo_web_play_effect(const char* file) {
    if (file && engine::assetExists(file)) engine::AudioEngine::instance().playEffect(file);
}
}

namespace {

// Where settings are kept: the folder in memory, its files in the browser's
// storage under this key.
constexpr const char* kDataFolder = "/data";
constexpr const char* kStorageKey = "tovimo-kids";

engine::web::JsHost gHost;
std::unique_ptr<engine::web::WebPlatform> gPlatform;
std::optional<engine::script::Script> gScript;

// Ends the run: the trace flushed, the page told the exit code.
void finish(int code) {
    engine::web::WebPlatform::stopLoop();
    engine::trace::close();
    std::fflush(stdout);
    std::fflush(stderr);
    EM_ASM(
        {
            if (Module['onRunEnd']) Module['onRunEnd']($0);
        },
        code);
}

// One line on standard error, then the end of the run.
int quit(int code, const std::string& why) {
    std::fprintf(stderr, "tovimo: %s\n", why.c_str());
    finish(code);
    return 0;
}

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

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tovimo_web_set_covered(int covered) {
    if (!gPlatform) return;
    if (covered)
        gPlatform->enterBackground();
    else
        gPlatform->enterForeground();
}

int main(int argc, char** argv) {
    const tovimo::app::ParseResult parsed = tovimo::app::parseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(tovimo::app::helpText().c_str(), stdout);
        finish(0);
        return 0;
    }
    if (parsed.version) {
        std::fputs(tovimo::app::versionText().c_str(), stdout);
        finish(0);
        return 0;
    }
    if (parsed.error) return quit(2, *parsed.error);
    const tovimo::app::Options& o = parsed.options;
    if (o.headless && o.script.empty()) return quit(2, "--headless needs --script FILE");
    const std::string host = !o.host.empty() ? o.host : (o.headless ? "scripted" : "desktop");
    if (o.headless || !o.trace.empty()) {
        if (!engine::trace::open(o.trace)) return quit(2, "cannot open trace file " + o.trace);
    }
    if (!o.script.empty()) {
        const std::optional<std::string> text = engine::script::readScriptFile(o.script);
        if (!text) return quit(2, "cannot read script " + o.script);
        gScript = engine::script::parseScript(*text);
        if (gScript->error) {
            std::fprintf(stderr, "%s\n", gScript->error->message.c_str());
            finish(2);
            return 0;
        }
    }
    // The page's host of that name: its variant and the scale it answers.
    const bool hasHost = EM_ASM_INT(
        {
            if (!Module['makeHost']) return 0;
            Module['host'] = Module['makeHost'](UTF8ToString($0), $1, $2);
            return Module['host'] ? 1 : 0;
        },
        host.c_str(), o.hostScale, static_cast<double>(o.hostScaleAfter));
    if (!hasHost && host != "none") return quit(2, "no host named " + host + " in the page");

    engine::setAssetFolder(o.assetsDir.empty() ? "/assets" : o.assetsDir);
    if (!o.arc4random.empty()) engine::setArc4randomSequence(o.arc4random);
    engine::web::Parts parts;
    parts.fixedClock = o.headless;
    parts.viewSize = {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)};
    parts.title = "Tovimo Kids";
    parts.settingsFolder = o.dataDir.empty() ? kDataFolder : o.dataDir;
    parts.storageKey = kStorageKey;
    parts.host = hasHost ? &gHost : nullptr;
    parts.lifecycle = appLifecycle();
    parts.handlingInput = [](bool handling) { gHost.setHandlingInput(handling); };
    gPlatform = engine::web::WebPlatform::create(std::move(parts));
    if (!gPlatform) {
        EM_ASM({
            if (Module['onNoCanvas']) Module['onNoCanvas']();
        });
        return quit(1, "cannot open the canvas");
    }
    engine::installPlatform(gPlatform.get());
    const bool debugLog = tovimo::app::debugLogToStderr(o);
    engine::setLogToStderr(debugLog);
    engine::setAndroidDebugLogToStderr(debugLog);

    // No VM loads the game here: the start-up hook runs without one.
    engine::runStartupHook();
    if (!engine::startApplication()) return quit(1, "the game did not start");
    EM_ASM({
        if (Module['onGameStarted']) Module['onGameStarted']();
    });

    if (o.headless) {
        gPlatform->runScript(*gScript, [](int code) { finish(code); });
    } else {
        gPlatform->runPlayed();
    }
    return 0;
}
