// engine/audio/deferred_audio.h - a sound device opened beside the start.
//
// Opening a sound device takes tens of milliseconds (the sound server is
// asked, the mixer's libraries start), which the first frame should not
// wait for. DeferredAudio runs the given opener on a thread of its own and
// is a backend at once: until the device is open it keeps what was asked of
// it, and hands that on as soon as the opener returns. What is kept is the
// state a listener would hear: the volumes, the music that should be
// playing (or none) and whether it is paused, and the effects started and
// not stopped since, oldest dropped beyond kPendingEffects, so the first
// sound plays once the device is open. Once open, every call goes straight
// to the device's backend.
//
// Promises: an opener that returns null (no device) leaves a backend whose
// calls do nothing. Calls may come from any thread; they are serialised.
// The destructor waits for the opener to return.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.h"

namespace engine {

class DeferredAudio final : public AudioBackend {
public:
    using Opener = std::function<std::unique_ptr<AudioBackend>()>;
    static constexpr std::size_t kPendingEffects = 8;

    // Starts `open` on a thread of its own.
    explicit DeferredAudio(Opener open);
    ~DeferredAudio() override;
    DeferredAudio(const DeferredAudio&) = delete;
    DeferredAudio& operator=(const DeferredAudio&) = delete;

    // Blocks until the opener has returned; true when it gave a backend.
    bool waitUntilOpen();
    // The opened backend (null before, or without a device).
    AudioBackend* opened();

    void playMusic(const std::string& path, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void stopMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void setEffectsVolume(float v) override;

private:
    // An effect call kept in order: a start, or a pause or resume of every
    // effect started before it.
    struct EffectCall {
        enum Kind { Play, PauseAll, ResumeAll } kind = Play;
        unsigned id = 0;
        std::string path;
        bool loop = false;
        float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
    };
    // Called on the opener's thread with what it opened.
    void deliver(std::unique_ptr<AudioBackend> backend);

    std::mutex mutex_;
    std::condition_variable done_;
    bool ready_ = false;
    std::unique_ptr<AudioBackend> inner_;
    // Kept until the device is open.
    std::optional<float> musicVolume_, effectsVolume_;
    std::optional<std::string> musicPath_;  // the music to start, if any
    bool musicLoop_ = false;
    bool musicPaused_ = false;
    std::vector<EffectCall> effects_;
    std::thread thread_;  // last: starts once everything above is there
};

}  // namespace engine
