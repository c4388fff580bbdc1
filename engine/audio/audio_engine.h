// engine/audio/audio_engine.h - background music and sound effects.
//
// The facade records every call in the trace and forwards it to the backend
// (SDL2_mixer in a window; nothing in headless runs). Volumes are 0..1. Music
// keeps playing at volume 0 when muted by volume.
//
// The facade also knows how long each effect lasts (read from its file's
// frames, so headless runs know it too) and, on the trace's frame clock,
// which of the effects it started lately still sound: the game uses that to
// keep one voice from starting over another.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Sounds are named by their asset name ("Tap.mp3", already checked
    // safe); the backend reads them through the asset reader
    // (engine/system/asset_reader.h).
    virtual void playMusic(const std::string& name, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    // Plays the effect `name` under the facade's `id` (ids are the
    // facade's alone; a backend only keeps them to find its voices again).
    virtual void playEffect(unsigned id, const std::string& name, bool loop, float pitch, float pan,
                            float gain) = 0;
    // Stops the effect started under `id`; nothing when it has ended.
    virtual void stopEffect(unsigned /*id*/) {}
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
};

// Seconds of sound in the MP3 or WAV file at `path` once decoded (an MP3's
// encoder delay and padding left out), or 0 when it cannot be read or is no
// such file.
double soundFileSeconds(const std::string& path);
// The same for a sound file's bytes.
double soundSeconds(const std::string& bytes);

class AudioEngine {
public:
    static AudioEngine& instance();
    // Installs the backend (null: silent).
    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }

    void playBackgroundMusic(const std::string& file, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    void setBackgroundMusicVolume(float v);
    float backgroundMusicVolume() const { return musicVolume_; }

    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    // Stops effect `id` if it still sounds (a "sfx_stop" trace event naming
    // its file); ids that ended, or that were never given, do nothing.
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float v);
    float effectsVolume() const { return effectsVolume_; }

    // The decoded length of the asset `file` in seconds (0 when unreadable),
    // read once per file.
    double effectSeconds(const std::string& file);
    // The frame-clock time at which effect `id` stops sounding: its start
    // plus its length (plus any pause), or when it was stopped. An effect
    // that loops never ends; an id that is not among the last kRemembered
    // effects ended long ago (-infinity).
    double effectEndsAt(unsigned id) const;
    bool effectSounding(unsigned id) const;

    void reset();

    static constexpr std::size_t kRemembered = 32;

private:
    struct Playing {
        unsigned id = 0;
        std::string file;
        double endsAt = 0.0;
    };
    const Playing* find(unsigned id) const;

    std::unique_ptr<AudioBackend> backend_;
    std::array<Playing, kRemembered> playing_{};
    std::map<std::string, double> seconds_;
    double pausedAt_ = -1.0;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

}  // namespace engine
