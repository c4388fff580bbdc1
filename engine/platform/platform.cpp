// The installed backend, and how it is plugged into the engine.
#include "engine/platform/platform.h"

#include "engine/store/settings_store.h"
#include "engine/view/letterbox.h"

namespace engine {

namespace {

// Plugs one backend at a time into the engine: its draw hook, text measurer, sound, view size,
// settings folder and host. Installing first unhooks the previous platform, then connects the new
// one, so the two are not wired in together. The pointers here own nothing and are plain globals
// without locking.
Platform* gPlatform = nullptr;
// The host installed from the platform, to take out with it.
Host* gPlatformHost = nullptr;

}  // namespace

void installPlatform(Platform* platform) {
    Director& director = Director::instance();
    if (gPlatform) {
        director.setDrawHook(nullptr);
        setTextMeasurer(nullptr);
        AudioEngine::instance().setBackend(nullptr);
        // A host that someone else installed since then stays: only the one this platform brought
        // is removed.
        if (gPlatformHost && installedHost() == gPlatformHost) setHost(nullptr);
        gPlatformHost = nullptr;
    }
    gPlatform = platform;
    // With null the work ends here, with the old hooks gone and installedPlatform() already
    // answering null.
    if (!platform) return;
    director.setDrawHook([platform](const FrameInfo& frame) { platform->drawFrame(frame); });
    setTextMeasurer(platform->textMeasurer());
    AudioEngine::instance().setBackend(platform->openAudio());
    director.view().setFrameSize(platform->viewSize());
    if (const std::string folder = platform->settingsFolder(); !folder.empty())
        SettingsStore::instance()->open(folder);
    if (Host* host = platform->host()) {
        setHost(host);
        gPlatformHost = host;
    }
}

float millimetresPerDesignPoint() {
    const Platform* platform = installedPlatform();
    if (!platform) return 0.0f;
    return millimetresPerPoint(Director::instance().view().designSize(),
                               platform->screenMillimetres());
}

Platform* installedPlatform() {
    return gPlatform;
}

}  // namespace engine
