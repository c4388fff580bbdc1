// The page's program. It takes the desktop shell's command line (the page
// passes it: none when a person plays, tools/web-run's options for a
// scripted run), sets the web platform up (engine/backend/web) as the shell
// sets up its own, starts the game and hands the frame loop to the browser.
// - Played: one frame per display refresh, on the canvas.
// - Headless (--headless --script FILE): the script runs on the fixed 1/60 s
//   clock; the trace goes to standard output, which the page passes on line
//   by line; a shot hands the canvas to the page as a PNG.
// The host: the family host (host/family, the desktop's, with the family
// layer's cards drawn on the canvas) when a person plays or with --host
// desktop|demo; the page's test hosts (host/web/host.js) otherwise: the
// scripted host of a scripted run, empty, throwing, none with --host none.
// When the run ends the page hears the exit code, as the shell's would be.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/family_options.h"
#include "app/options.h"
#include "engine/app/application.h"
#include "engine/backend/web/js_host.h"
#include "engine/backend/web/web_platform.h"
#include "engine/director/director.h"
#include "engine/script/script.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/system/phone_log.h"
#include "engine/system/random.h"
#include "engine/trace/trace.h"
#include "host/family/family_host.h"
#include "screens/family/family_layer.h"

extern "C" {
// The host activity's native method; it does nothing, as on the phone.
EMSCRIPTEN_KEEPALIVE void callCppMethod() {}
// The family options in force (bits 1 read aloud, 2 letter slots, 4 colour
// marks, 8 spelling help), for the browser checks of the store.
EMSCRIPTEN_KEEPALIVE int tovimo_web_family_options() {
    const engine::FamilyOptions o = familyOptions();
    return (o.readAloud ? 1 : 0) | (o.letterSlots ? 2 : 0) | (o.colourMarks ? 4 : 0) |
           (o.spellingHelp ? 8 : 0);
}
// Switches the family options as the corner would (bits 1 read aloud, 2
// letter slots, 4 colour marks): only those that differ from what is in
// force are written, and the store saves. The browser checks use it to save
// from a second tab.
EMSCRIPTEN_KEEPALIVE void tovimo_web_set_family_options(int bits) {
    switchFamilyOptions({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
}
// The family layer's card as the browser checks see it (they tap the
// canvas where its buttons are drawn): JSON
// {"card":..., "locked":seconds, "entry":..., "texts":[...],
//  "buttons":[{"name":..., "x":..., "y":..., "w":..., "h":...}]},
// in the design space (origin bottom left). "{}" without a family layer.
EMSCRIPTEN_KEEPALIVE const char* tovimo_web_family_state();
// Opens the parents' corner (its gate first), as the settings panel's entry does.
EMSCRIPTEN_KEEPALIVE void tovimo_web_family_open_corner();
}

namespace {

// Where settings are kept: the folder in memory, its files in the browser's
// storage under this key.
constexpr const char* kDataFolder = "/data";
constexpr const char* kStorageKey = "tovimo-kids";

engine::web::JsHost gHost;
std::unique_ptr<tovimo::family::FamilyHost> gFamilyHost;
std::unique_ptr<tovimo::family::FamilyLayer> gCards;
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

// A string as a JSON string literal.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

// The family layer's cards on the canvas: what only the page does for them.
void startFamilyCards(bool scripted) {
    tovimo::family::HostAbilities abilities;
    abilities.leave = [] {
        EM_ASM({
            if (Module['onLeave']) Module['onLeave']();
        });
    };
    // A covering card stands for another page: the game goes to the
    // background until it is uncovered.
    abilities.setGameCovered = [](bool covered) {
        if (!gPlatform) return;
        if (covered) {
            gPlatform->enterBackground();
        } else {
            gPlatform->enterForeground();
        }
    };
    gCards = std::make_unique<tovimo::family::FamilyLayer>(std::move(abilities));
    if (scripted) gCards->seedGate(tovimo::family::kScriptedGateSeed);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tovimo_web_family_state() {
    static std::string state;
    if (!gCards) return "{}";
    state = "{\"card\":" + jsonString(tovimo::family::cardKindName(gCards->card())) +
            ",\"locked\":" + std::to_string(gCards->gateLockedFor()) +
            ",\"entry\":" + jsonString(gCards->gateEntry()) + ",\"texts\":[";
    bool first = true;
    for (const auto& t : gCards->texts()) {
        state += (first ? "" : ",") + jsonString(t.text);
        first = false;
    }
    state += "],\"buttons\":[";
    first = true;
    for (const auto& b : gCards->buttons()) {
        state += std::string(first ? "" : ",") +
                 "{\"name\":" + jsonString(tovimo::family::controlName(b.control)) +
                 ",\"x\":" + std::to_string(b.box.minX()) +
                 ",\"y\":" + std::to_string(b.box.minY()) +
                 ",\"w\":" + std::to_string(b.box.size.width) +
                 ",\"h\":" + std::to_string(b.box.size.height) + "}";
        first = false;
    }
    state += "]}";
    return state.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE void tovimo_web_family_open_corner() {
    if (gFamilyHost) gFamilyHost->openParentsCorner();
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
    // The family hosts are the desktop's; the page has the test hosts.
    const bool familyHost = host == "desktop" || host == "demo";
    if (familyHost) gFamilyHost = std::make_unique<tovimo::family::FamilyHost>(host == "demo");
    // The page's host of that name: its variant and the scale it answers.
    const bool hasHost =
        familyHost || EM_ASM_INT(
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
    parts.host = familyHost ? static_cast<engine::Host*>(gFamilyHost.get())
                 : hasHost  ? &gHost
                            : nullptr;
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
    if (familyHost) startFamilyCards(!o.script.empty());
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
