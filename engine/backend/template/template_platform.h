// engine/backend/template/template_platform.h - the smallest backend that
// runs the game: what a new port (a phone, a tablet's own app) copies first.
//
// To add a backend:
// 1. Copy this folder to engine/backend/NAME and rename the namespace and
//    the target in backend.cmake (tovimo_backend_NAME).
// 2. Add one line to sources.cmake: tovimo_backend(NAME FOR <build>).
// 3. Fill in each part below with the device's own: every part is marked
//    with what the engine expects of it (engine/platform/platform.h has the
//    promises in full). Until a part is filled in the game still runs: it
//    draws nothing, measures text by estimate, is silent and has no host
//    methods.
// 4. Start the game as tests/backends/template_tour_test.cpp does: set the
//    asset folder (or an asset reader), install the platform, run the
//    start-up hook, start the application, then call stepFrame() from the
//    device's frame callback.
//
// As it stands the template is a working backend with a fixed clock: every
// stepFrame() is 1/60 s of game time, touches and keys go straight to the
// event dispatcher, drawFrame() collects the quads a renderer would draw
// (and counts them), and its
// host tells the trace of each request and has no methods. It builds with
// the engine's core alone (no SDL, no JNI).
#pragma once

#include <string>

#include "engine/host/host.h"
#include "engine/platform/platform.h"
#include "engine/script/script.h"

namespace engine::template_backend {

inline constexpr int kFramesPerSecond = 60;

// The host: what the game asks of the program around it (ads, the exit
// dialog, the rate page, the screen's scale). A phone forwards each request
// to its own app; this one writes a "host" trace event and answers
// {ok = false}, as a host without the method must.
class TemplateHost final : public Host {
public:
    HostAnswer call(const HostRequest& request) override;
};

// What the platform is given.
struct Parts {
    Size viewSize{1024, 768};    // the surface's pixels (a phone: its screen)
    std::string settingsFolder;  // where settings.xml lives; "" keeps the store as it is
    Lifecycle lifecycle;         // the app's background and foreground
    Host* host = nullptr;        // null: the host seam is left as it is
};

class TemplatePlatform final : public Platform {
public:
    explicit TemplatePlatform(Parts parts);

    // --- the frame step and the clock ---
    // A port with a display calls this from its own frame callback (a
    // phone's vsync) and uses the real frame time; here every frame is the
    // same length, so runs repeat exactly.
    bool stepFrame() override;
    int fixedFramesPerSecond() const override { return kFramesPerSecond; }

    // --- input: a device's touches become these, in view pixels ---
    void touchDown(Vec2 design) override;
    void touchMove(Vec2 design) override;
    void touchUp(Vec2 design) override;
    void cancelTouch() override;
    void pressKey(KeyCode code) override;
    void toggleFullScreen() override {}

    // --- drawing and text: draw the frame's quads here; measure text with
    // the device's fonts (null: estimated sizes) ---
    void drawFrame(const FrameInfo& frame) override;
    TextMeasurer* textMeasurer() override { return nullptr; }

    // --- sound: open the device's audio here (null: silence) ---
    std::unique_ptr<AudioBackend> openAudio() override { return nullptr; }

    Size viewSize() const override { return parts_.viewSize; }
    std::string settingsFolder() const override { return parts_.settingsFolder; }
    Host* host() override { return parts_.host; }

    // --- shots: a port with a renderer writes the frame it drew ---
    bool shotWaitsForFrame() const override { return false; }
    ShotResult shot(const std::string&) override { return ShotResult::NoRenderer; }

    // --- the lifecycle: the device's pause and resume ---
    void enterBackground() override;
    void enterForeground() override;

    // Frames handed to drawFrame so far, and the quads of the last one.
    long framesDrawn() const { return framesDrawn_; }
    std::size_t lastQuadCount() const { return lastQuads_; }

private:
    void touch(TouchPhase phase, Vec2 design);

    Parts parts_;
    Vec2 lastTouch_{};
    long framesDrawn_ = 0;
    std::size_t lastQuads_ = 0;
};

// Plays `script` against the started game, one stepFrame() per frame, until
// it ends. Returns 0, or 2 on a script with an error (its line on stderr).
int runScript(const script::Script& script, TemplatePlatform& platform);

}  // namespace engine::template_backend
