// engine/backend/sdl/mixer_audio.h - the audio engine's backend on SDL2_mixer.
//
// Paths are files on disk (the audio engine resolves asset names). Music
// streams from its file and loops when asked; effects are decoded once
// per file (MP3 through SDL2_mixer) and played on free mixer channels. Each
// effect keeps its own gain; a channel's volume is gain x effects volume, and
// changing the effects volume re-applies it to every playing effect. Pan is
// -1 (left) .. 1 (right) through Mix_SetPanning. Pitch is not supported by the
// mixer and is ignored (the game always plays at 1.0).
//
// SDL2_mixer itself is opened by the first backend (engine/backend/sdl/sdl_extras.h).
//
// Promises: without a sound device (Mix_OpenAudio fails) or the mixer library the backend stays
// silent after one log line, and every call is a cheap no-op. A file that
// cannot be read logs one line per file and plays nothing. Never a crash.
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/backend/sdl/sdl_extras.h"

namespace engine::sdl {

class MixerAudio : public AudioBackend {
public:
    // Opens the audio device; check isOpen() afterwards.
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // True when a device was opened and sound is really played.
    bool isOpen() const { return open_; }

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

    // --- what the mixer is doing, for tests -------------------------------
    // Mixer channel of a playing effect id, or -1 once it has ended.
    int channelOf(unsigned id) const;
    // The volume (0..128) the mixer applies to music / to a channel.
    int musicMixerVolume() const;
    int channelMixerVolume(int channel) const;
    bool musicPlaying() const;
    bool musicPaused() const;

private:
    Mix_Chunk* chunk(const std::string& file);
    void applyChannelVolume(int channel);

    const MixerLibrary* mix_ = nullptr;  // SDL2_mixer, opened on first use
    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::string musicBytes_;  // what music_ streams from (freed with it)
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::set<std::string> badFiles_;
    struct Voice {
        unsigned id = 0;
        float gain = 1.0f;
        const Mix_Chunk* chunk = nullptr;
    };
    std::vector<Voice> voices_;  // indexed by mixer channel
};

// Mixer volume (0..128) for a 0..1 level.
int mixerVolume(float level);
// Left and right panning gains (0..255) for a pan of -1..1; centre is 255/255.
void panGains(float pan, uint8_t& left, uint8_t& right);

}  // namespace engine::sdl
