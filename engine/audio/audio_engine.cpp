// The audio facade: traces every call, keeps the volumes, forwards to the
// backend with asset names resolved to paths.
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

// The asset path for `file`, or "" with a log line when the name is unsafe.
std::string resolve(const std::string& file) {
    std::string path = assetPath(file);
    if (path.empty()) log("audio: refusing unsafe sound name '%s'", file.c_str());
    return path;
}

// 0..1; NaN counts as silence.
float clampVolume(float v) {
    // NaN is tested first because every comparison with it is false, so std::clamp would hand it
    // back unchanged. Otherwise 1.7 becomes 1 and -0.2 becomes 0.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void traceMusic(const char* op) {
    trace::emit("music", {{"op", trace::str(op)}});
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Takes ownership and destroys the previous backend. Null is accepted: calls are then still
    // traced and volumes still kept, but nothing plays.
    backend_ = std::move(backend);
    if (backend_) {
        // Volumes set while no backend was attached live only in these fields, so a new backend
        // must be given them here.
        backend_->setMusicVolume(musicVolume_);
        backend_->setEffectsVolume(effectsVolume_);
    }
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    // Traced before the backend and name checks, so the trace shows the name as requested even
    // when nothing plays.
    trace::emit(
        "music",
        {{"op", trace::str("play")}, {"file", trace::str(file)}, {"loop", trace::boolean(loop)}});
    if (!backend_) return;
    const std::string path = resolve(file);
    // A refused name never reaches the backend, so music already playing is not interrupted by
    // this call.
    if (!path.empty()) backend_->playMusic(path, loop);
}

void AudioEngine::pauseBackgroundMusic() {
    traceMusic("pause");
    if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    traceMusic("resume");
    if (backend_) backend_->resumeMusic();
}

void AudioEngine::stopBackgroundMusic() {
    traceMusic("stop");
    if (backend_) backend_->stopMusic();
}

// Volumes are clamped to 0..1; the trace shows the value kept.
void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    trace::emit("volume",
                {{"channel", trace::str("music")}, {"value", trace::numFloat(musicVolume_)}});
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    // Gain and the channel volume are traced as separate values; pitch, pan and gain go on to the
    // backend as given, without clamping.
    trace::emit("sfx", {{"file", trace::str(file)},
                        {"loop", trace::boolean(loop)},
                        {"pitch", trace::numFloat(pitch)},
                        {"pan", trace::numFloat(pan)},
                        {"gain", trace::numFloat(gain)},
                        {"volume", trace::numFloat(effectsVolume_)}});
    // The id is taken before the name is checked, so a refused name uses one up: after reset(), a
    // good, a refused and a good name return 1, 0 and 3 when a backend is set.
    const unsigned id = nextId_++;
    // Without a backend the name is not checked, and the caller still gets a fresh id.
    if (!backend_) return id;
    const std::string path = resolve(file);
    if (path.empty()) return 0;
    backend_->playEffect(id, path, loop, pitch, pan, gain);
    return id;
}

void AudioEngine::pauseAllEffects() {
    trace::emit("sfx_all", {{"op", trace::str("pause")}});
    if (backend_) backend_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    trace::emit("sfx_all", {{"op", trace::str("resume")}});
    if (backend_) backend_->resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    trace::emit("volume",
                {{"channel", trace::str("sfx")}, {"value", trace::numFloat(effectsVolume_)}});
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

// Drops the backend and returns to full volumes (tests and shutdown).
void AudioEngine::reset() {
    // Dropped first, so the old backend never hears of the volume change; the next one receives
    // full volumes from setBackend().
    backend_.reset();
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    // Numbering starts over, so an id kept from before the reset can equal a new effect's id.
    nextId_ = 1;
}

}  // namespace engine
