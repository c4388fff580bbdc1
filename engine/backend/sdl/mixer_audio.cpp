#include "engine/backend/sdl/mixer_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/backend/sdl/asset_rw.h"
#include "engine/backend/sdl/sdl_extras.h"
#include "engine/system/asset_reader.h"
#include "engine/system/decoder_messages.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine::sdl {

namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kChannels = 32;

// alsa-lib's error handler type: where, the error number, a printf format.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);

// One alsa-lib message, as a "log" event in the trace only: these are the
// details behind the one "no sound device" line that a person does see.
[[maybe_unused]] void alsaError(const char* /*file*/, int /*line*/, const char* function, int err,
                                const char* format, ...) {
    if (!engine::trace::enabled()) return;
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::string text = std::string("ALSA: ") + (function ? function : "?") + ": " + message;
    if (err != 0) text += std::string(" (") + std::strerror(err < 0 ? -err : err) + ")";
    engine::trace::emit("log", {{"text", engine::trace::str(text)}});
}

// alsa-lib writes its own errors to standard error: eight lines or more on a
// machine without a sound card, before SDL reports the failure once. Its
// messages go to the trace instead. SDL opens the same shared library later, so the
// handler set here is the one it meets; the library stays open for that.
void sendAlsaErrorsToTheTrace() {
#if defined(__linux__)
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (!alsa) return true;
        using SetHandler = int (*)(AlsaErrorHandler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set) set(&alsaError);
        return true;
    }();
    (void)done;
#endif
}

}  // namespace

int mixerVolume(float level) {
    return static_cast<int>(std::lround(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void panGains(float pan, uint8_t& left, uint8_t& right) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Centre keeps both sides at full gain; moving right fades the left out.
    left = static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    right = static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
}

MixerAudio::MixerAudio() : mix_(mixerLibrary()) {
    if (!mix_) {
        engine::log("no sound mixer; the game runs silently");
        return;
    }
    sendAlsaErrorsToTheTrace();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("no sound device (%s); the game runs silently", SDL_GetError());
        return;
    }
    if ((mix_->Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3) == 0) {
        engine::log("SDL2_mixer has no MP3 support (%s)", SDL_GetError());
    }
    if (mix_->Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        engine::log("no sound device (%s); the game runs silently", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    mix_->Mix_AllocateChannels(kChannels);
    voices_.assign(kChannels, Voice{});
    mix_->Mix_VolumeMusic(mixerVolume(musicVolume_));
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    mix_->Mix_HaltChannel(-1);
    mix_->Mix_HaltMusic();
    if (music_) mix_->Mix_FreeMusic(music_);
    for (auto& [file, c] : chunks_) mix_->Mix_FreeChunk(c);
    mix_->Mix_CloseAudio();
    mix_->Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::playMusic(const std::string& file, bool loop) {
    if (!open_) return;
    mix_->Mix_HaltMusic();
    if (music_) {
        mix_->Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    {
        const engine::DecodingFile decoding(file);
        // Streamed from the bytes while it plays: they stay until the next.
        musicBytes_ = engine::readAsset(file).value_or(std::string());
        if (musicBytes_.empty()) SDL_SetError("the file cannot be read");
        SDL_RWops* rw = musicBytes_.empty() ? nullptr : readerOver(musicBytes_);
        music_ = rw ? mix_->Mix_LoadMUS_RW(rw, 1) : nullptr;
    }
    engine::setStreamingFile(file);  // decoded further on the mixer's thread
    if (!music_) {
        engine::log("music %s could not be loaded: %s", file.c_str(), SDL_GetError());
        return;
    }
    mix_->Mix_VolumeMusic(mixerVolume(musicVolume_));
    if (mix_->Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        engine::log("music %s could not be played: %s", file.c_str(), SDL_GetError());
    }
}

void MixerAudio::pauseMusic() {
    if (open_) mix_->Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    if (open_) mix_->Mix_ResumeMusic();
}

void MixerAudio::stopMusic() {
    if (open_) mix_->Mix_HaltMusic();
}

void MixerAudio::setMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (open_) mix_->Mix_VolumeMusic(mixerVolume(musicVolume_));
}

Mix_Chunk* MixerAudio::chunk(const std::string& file) {
    if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
    if (badFiles_.count(file)) return nullptr;
    const engine::DecodingFile decoding(file);
    const std::optional<std::string> bytes = engine::readAsset(file);
    if (!bytes) SDL_SetError("the file cannot be read");
    SDL_RWops* rw = bytes ? readerOver(*bytes) : nullptr;
    Mix_Chunk* c = rw ? mix_->Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!c) {
        badFiles_.insert(file);
        engine::log("sound %s could not be loaded: %s", file.c_str(), SDL_GetError());
        return nullptr;
    }
    chunks_.emplace(file, c);
    return c;
}

void MixerAudio::playEffect(unsigned id, const std::string& file, bool loop, float /*pitch*/,
                            float pan, float gain) {
    if (!open_) return;
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    const int channel = mix_->Mix_PlayChannelTimed(-1, c, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= static_cast<int>(voices_.size())) return;
    voices_[channel] = Voice{id, std::clamp(gain, 0.0f, 1.0f), c};
    applyChannelVolume(channel);
    uint8_t left = 255, right = 255;
    panGains(pan, left, right);
    mix_->Mix_SetPanning(channel, left, right);
}

void MixerAudio::stopEffect(unsigned id) {
    const int channel = channelOf(id);
    if (channel >= 0) mix_->Mix_HaltChannel(channel);
}

void MixerAudio::applyChannelVolume(int channel) {
    mix_->Mix_Volume(channel, mixerVolume(voices_[channel].gain * effectsVolume_));
}

void MixerAudio::pauseAllEffects() {
    if (!open_) return;
    // SDL_mixer records a pause as the tick count at that moment, and a count
    // of 0 reads as "not paused": a pause within SDL's first millisecond
    // would be lost, so wait that millisecond out.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    mix_->Mix_Pause(-1);
}

void MixerAudio::resumeAllEffects() {
    if (open_) mix_->Mix_Resume(-1);
}

void MixerAudio::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    if (!open_) return;
    for (int ch = 0; ch < static_cast<int>(voices_.size()); ++ch) applyChannelVolume(ch);
}

int MixerAudio::channelOf(unsigned id) const {
    if (!open_) return -1;
    for (int ch = 0; ch < static_cast<int>(voices_.size()); ++ch) {
        const Voice& v = voices_[ch];
        if (v.id == id && mix_->Mix_Playing(ch) && mix_->Mix_GetChunk(ch) == v.chunk) return ch;
    }
    return -1;
}

int MixerAudio::musicMixerVolume() const {
    return open_ ? mix_->Mix_VolumeMusic(-1) : 0;
}

int MixerAudio::channelMixerVolume(int channel) const {
    return open_ ? mix_->Mix_Volume(channel, -1) : 0;
}

bool MixerAudio::musicPlaying() const {
    return open_ && mix_->Mix_PlayingMusic() != 0;
}

bool MixerAudio::musicPaused() const {
    return open_ && mix_->Mix_PausedMusic() != 0;
}

}  // namespace engine::sdl
