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
#include "app/startup.h"
#include "bridge/host_calls.h"
#include "engine/app/application.h"
#include "engine/backend/web/js_host.h"
#include "engine/backend/web/web_platform.h"
#include "engine/director/director.h"
#include "engine/system/file_utils.h"
#include "engine/trace/trace.h"
#include "host/family/family_host.h"
#include "screens/family/family_layer.h"

extern "C" {
// The family options in force (bits 1 read aloud, 2 letter slots, 4 colour
// marks, 8 spelling help), for the browser checks of the store.
EMSCRIPTEN_KEEPALIVE int tovimo_web_family_options() {
    const engine::FamilyOptions o = familyOptions();
    return (o.readAloud ? 1 : 0) | (o.letterSlots ? 2 : 0) | (o.colourMarks ? 4 : 0) |
           (o.spellingHelp ? 8 : 0);
}
// Switches the family options as the corner would: only those whose bit
// differs from what is in force are written, and the store saves. The
// browser checks use it to save from a second tab.
EMSCRIPTEN_KEEPALIVE void tovimo_web_set_family_options(int bits) {
    switchFamilyOptions({(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
}
// The host activity's native method; it does nothing, as on the phone.
EMSCRIPTEN_KEEPALIVE void callCppMethod() {}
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

// The game's host methods as "name sig" lines, for the page's test hosts.
std::string hostMethodRows() {
    std::string rows;
    for (const HostMethod& m : hostMethods()) {
        rows += m.name;
        rows += ' ';
        rows += m.signature;
        rows += '\n';
    }
    return rows;
}

// Where settings are kept: the folder in memory, its files in the browser's
// storage under this key.
constexpr const char* kDataFolder = "/data";
constexpr const char* kStorageKey = "tovimo-kids";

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

// The page's program: the web platform on the canvas, the page's host.
class WebProgram : public tovimo::app::Program {
public:
    engine::web::WebPlatform* platform() const { return platform_.get(); }
    tovimo::family::FamilyLayer* cards() const { return cards_.get(); }
    tovimo::family::FamilyHost* familyHost() const { return familyHost_.get(); }

protected:
    int leave(int code, const std::string& message) override {
        if (message.empty()) {
            finish(code);
            return 0;
        }
        return quit(code, message);
    }
    int leaveUnstarted(int code) override {
        finish(code);
        return 0;
    }
    std::optional<std::string> unsupported(const tovimo::app::Options& o) override {
        if (o.headless && o.script.empty()) return "--headless needs --script FILE";
        return std::nullopt;
    }
    std::string defaultHost(const tovimo::app::Options& o) override {
        return o.headless ? "scripted" : "desktop";
    }
    std::string unreadableScript(const std::string& file, const std::string& /*why*/) override {
        return "cannot read script " + file;
    }
    // The family hosts are the desktop's; the page has the test hosts: the
    // page's host of that name, its variant and the scale it answers.
    std::optional<std::string> findHost(const tovimo::app::Options& o) override {
        if (host() == "desktop" || host() == "demo") {
            familyHost_ = std::make_unique<tovimo::family::FamilyHost>(host() == "demo");
            return std::nullopt;
        }
        // The page's test hosts answer the bridge's own rows: "name sig"
        // pairs, one a line.
        hasHost_ = EM_ASM_INT(
            {
                if (!Module['makeHost']) return 0;
                Module['host'] = Module['makeHost'](UTF8ToString($0), $1, $2, UTF8ToString($3));
                return Module['host'] ? 1 : 0;
            },
            host().c_str(), o.hostScale, static_cast<double>(o.hostScaleAfter),
            hostMethodRows().c_str());
        if (!hasHost_ && host() != "none") return "no host named " + host() + " in the page";
        return std::nullopt;
    }
    void setUpAssets(const tovimo::app::Options& o) override {
        engine::setAssetFolder(o.assetsDir.empty() ? "/assets" : o.assetsDir);
    }
    std::optional<std::string> installPlatform(const tovimo::app::Options& o) override {
        engine::web::Parts parts;
        parts.fixedClock = o.headless;
        parts.viewSize = {static_cast<float>(o.frameWidth), static_cast<float>(o.frameHeight)};
        parts.title = "Tovimo Kids";
        parts.settingsFolder = o.dataDir.empty() ? kDataFolder : o.dataDir;
        parts.storageKey = kStorageKey;
        parts.host = familyHost_ ? static_cast<engine::Host*>(familyHost_.get())
                     : hasHost_  ? &host_
                                 : nullptr;
        parts.lifecycle = appLifecycle();
        parts.handlingInput = [this](bool handling) { host_.setHandlingInput(handling); };
        platform_ = engine::web::WebPlatform::create(std::move(parts));
        if (!platform_) {
            EM_ASM({
                if (Module['onNoCanvas']) Module['onNoCanvas']();
            });
            return "cannot open the canvas";
        }
        engine::installPlatform(platform_.get());
        if (familyHost_) startFamilyCards(!o.script.empty());
        return std::nullopt;
    }
    bool startGame(const tovimo::app::Options& /*o*/) override {
        // No VM loads the game here: the start-up hook runs without one.
        engine::runStartupHook();
        if (!engine::startApplication()) return false;
        EM_ASM({
            if (Module['onGameStarted']) Module['onGameStarted']();
        });
        return true;
    }
    int loop(const tovimo::app::Options& o) override {
        if (o.headless) {
            platform_->runScript(*script(), [](int code) { finish(code); });
        } else {
            platform_->runPlayed();
        }
        return 0;
    }

private:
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
        abilities.setGameCovered = [this](bool covered) {
            if (!platform_) return;
            if (covered) {
                platform_->enterBackground();
            } else {
                platform_->enterForeground();
            }
        };
        cards_ = std::make_unique<tovimo::family::FamilyLayer>(std::move(abilities));
        if (scripted) cards_->seedGate(tovimo::family::kScriptedGateSeed);
    }

    engine::web::JsHost host_;
    std::unique_ptr<tovimo::family::FamilyHost> familyHost_;
    std::unique_ptr<tovimo::family::FamilyLayer> cards_;
    bool hasHost_ = false;
    std::unique_ptr<engine::web::WebPlatform> platform_;
};

// The program outlives main: the browser runs its frame loop after main
// returns.
WebProgram& program() {
    static WebProgram p;
    return p;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* tovimo_web_family_state() {
    static std::string state;
    const tovimo::family::FamilyLayer* cards = program().cards();
    if (!cards) return "{}";
    state = "{\"card\":" + jsonString(tovimo::family::cardKindName(cards->card())) +
            ",\"locked\":" + std::to_string(cards->gateLockedFor()) +
            ",\"entry\":" + jsonString(cards->gateEntry()) + ",\"texts\":[";
    bool first = true;
    for (const auto& t : cards->texts()) {
        state += (first ? "" : ",") + jsonString(t.text);
        first = false;
    }
    state += "],\"buttons\":[";
    first = true;
    for (const auto& b : cards->buttons()) {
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
    if (tovimo::family::FamilyHost* host = program().familyHost()) host->openParentsCorner();
}

int main(int argc, char** argv) {
    return program().run(argc, argv);
}
