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
#include "app/startup.h"
#include "engine/app/application.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/web/js_host.h"
#include "engine/backend/web/web_platform.h"
#include "engine/director/director.h"
#include "engine/system/file_utils.h"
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

// The page's program: the web platform on the canvas, the page's host.
class WebProgram : public tovimo::app::Program {
public:
    engine::web::WebPlatform* platform() const { return platform_.get(); }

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
    // The page's host of that name: its variant and the scale it answers.
    std::optional<std::string> findHost(const tovimo::app::Options& o) override {
        hasHost_ = EM_ASM_INT(
            {
                if (!Module['makeHost']) return 0;
                Module['host'] = Module['makeHost'](UTF8ToString($0), $1, $2);
                return Module['host'] ? 1 : 0;
            },
            host().c_str(), o.hostScale, static_cast<double>(o.hostScaleAfter));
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
        parts.host = hasHost_ ? &host_ : nullptr;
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
    engine::web::JsHost host_;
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

extern "C" EMSCRIPTEN_KEEPALIVE void tovimo_web_set_covered(int covered) {
    engine::web::WebPlatform* platform = program().platform();
    if (!platform) return;
    if (covered)
        platform->enterBackground();
    else
        platform->enterForeground();
}

int main(int argc, char** argv) {
    return program().run(argc, argv);
}
