// The SDL2_mixer backend on SDL's dummy audio driver: what the mixer is told
// for each call of the audio engine, and the silent mode without a device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/backend/sdl/mixer_audio.h"
#include "engine/system/file_utils.h"
#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

namespace {

using namespace tovimo::test;
using engine::sdl::MixerAudio;

// Plays an effect on `audio` under a new id, as the audio facade does, and
// returns that id.
unsigned play(MixerAudio& audio, const std::string& path, bool loop, float pitch, float pan,
              float gain) {
    // Shared by all tests of the program, so an id is not used again with a later MixerAudio. The
    // first call plays and returns 1 and leaves 2.
    static unsigned next = 1;
    audio.playEffect(next, path, loop, pitch, pan, gain);
    return next++;
}

// A 16-bit mono WAV of a 440 Hz tone.
void writeTone(const std::string& file, double seconds) {
    const int rate = 22050;
    const auto n = static_cast<uint32_t>(rate * seconds);
    std::ofstream out(file, std::ios::binary);
    // Numbers go out in the machine's own byte order, which matches the WAV format on a
    // little-endian machine.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The size of all that follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the
    // data header, then the samples. Half a second is 11025 samples or 22050 bytes, so 22086 is
    // written.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    for (uint32_t i = 0; i < n; ++i) {
        // The cast goes through int16_t because turning a negative floating-point value straight
        // into an unsigned type is undefined.
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate))));
    }
}

// Each test builds its own MixerAudio in its body, after SetUp, so that it can still change the
// driver or the asset folder first.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment and the asset folder outlive a test, so both are set anew each time; the
        // 1 overwrites a driver name that an earlier test left.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        dir_ = folder_.path();
        writeTone(dir_ + "/tone.wav", 0.5);
        engine::setAssetFolder(dir_);
    }
    TempFolder folder_;
    std::string dir_;
};

TEST_F(Mixer, EffectVolumeIsGainTimesEffectsVolumeAndFollowsIt) {
    MixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    audio.setEffectsVolume(0.5f);
    // Looped, so that the half-second tone cannot run out before the checks.
    const unsigned id = play(audio, "tone.wav", true, 1.0f, -1.0f, 0.5f);
    const int ch = audio.channelOf(id);
    ASSERT_GE(ch, 0);
    // The mixer's full volume is 128: 128 x 0.5 x 0.5 = 32, and 64 once the effects volume is 1.
    EXPECT_EQ(audio.channelMixerVolume(ch), 32);
    audio.setEffectsVolume(1.0f);
    EXPECT_EQ(audio.channelMixerVolume(ch), 64) << "a playing effect follows the volume";
    audio.setEffectsVolume(0.0f);
    EXPECT_EQ(audio.channelMixerVolume(ch), 0);
    EXPECT_EQ(audio.channelOf(id), ch) << "muted by volume, still playing";
}

TEST_F(Mixer, PauseAndResumeAllEffects) {
    MixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    const int a = audio.channelOf(play(audio, "tone.wav", true, 1, 0, 1));
    const int b = audio.channelOf(play(audio, "tone.wav", true, 1, 0.5f, 1));
    // To Mix_Paused a channel of -1 means all channels, so the checks below would mislead without
    // these two.
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    audio.pauseAllEffects();
    EXPECT_TRUE(Mix_Paused(a) && Mix_Paused(b));
    audio.resumeAllEffects();
    EXPECT_FALSE(Mix_Paused(a) || Mix_Paused(b));
}

TEST_F(Mixer, MusicLoopsPausesResumesAndStops) {
    engine::setAssetFolder(bundledAssets());
    MixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    audio.setMusicVolume(0.5f);
    audio.playMusic("Baby_care.mp3", true);
    ASSERT_TRUE(audio.musicPlaying()) << "the bundled MP3 music decodes";
    EXPECT_EQ(audio.musicMixerVolume(), 64);
    audio.pauseMusic();
    EXPECT_TRUE(audio.musicPaused());
    // Set while paused, so the resume has to work at volume 0 too.
    audio.setMusicVolume(0.0f);
    audio.resumeMusic();
    EXPECT_FALSE(audio.musicPaused());
    EXPECT_TRUE(audio.musicPlaying()) << "volume 0 mutes without stopping";
    EXPECT_EQ(audio.musicMixerVolume(), 0);
    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
}

TEST_F(Mixer, Mp3EffectsDecode) {
    engine::setAssetFolder(bundledAssets());
    MixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    EXPECT_GE(audio.channelOf(play(audio, "Tap.mp3", true, 1, 0, 1)), 0);
}

TEST_F(Mixer, MissingSoundLogsOnceAndPlaysNothing) {
    LogCapture logs;
    MixerAudio audio;
    ASSERT_TRUE(audio.isOpen());
    // Each round has a new id but the same path, so the single log line expected below is per
    // file, not per call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.channelOf(play(audio, "no_such_sound.mp3", false, 1, 0, 1)), -1);
    }
    audio.playMusic("no_such_music.mp3", true);
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(logs.count("no_such_sound.mp3"), 1);
}

TEST_F(Mixer, WithoutADeviceEverythingIsSilentAfterOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no_such_audio_driver", 1);
    LogCapture logs;
    {
        // The calls in this block have to return without a device; the block ends before the count
        // so that lines logged on destruction are included.
        MixerAudio audio;
        EXPECT_FALSE(audio.isOpen());
        audio.playMusic("tone.wav", true);
        audio.setMusicVolume(0.3f);
        audio.pauseMusic();
        audio.resumeMusic();
        const unsigned id = play(audio, "tone.wav", true, 1, 0, 1);
        EXPECT_EQ(audio.channelOf(id), -1);
        audio.pauseAllEffects();
        audio.resumeAllEffects();
        audio.setEffectsVolume(0.0f);
        audio.stopMusic();
    }
    EXPECT_EQ(logs.count("no sound device"), 1);
}

// alsa-lib's own messages about a missing card (eight lines or more on such
// a machine) go to the trace; standard error keeps the one "no sound device"
// line. An empty ALSA configuration has no default device on any machine.
TEST_F(Mixer, AlsaMessagesGoToTheLogNotToStandardError) {
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    const std::string config = dir_ + "/asound.conf";
    // The temporary stream closes at the end of this statement, so the empty file exists before
    // the mixer opens.
    std::ofstream(config) << "";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    LogCapture logs;
    testing::internal::CaptureStderr();
    {
        MixerAudio audio;
        EXPECT_FALSE(audio.isOpen());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // SetUp does not reset this variable, so it would stay for the tests that follow.
    unsetenv("ALSA_CONFIG_PATH");
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // A line naming ALSA is accepted only if it is the "no sound device" line itself.
        if (line.find("ALSA") != std::string::npos) {
            EXPECT_NE(line.find("no sound device"), std::string::npos) << err;
        }
    }
    // Without this the test would also pass if alsa-lib had printed nothing at all.
    EXPECT_GE(logs.count("ALSA: snd_"), 1) << "alsa-lib's details are in the trace";
}

TEST(Pan, GainsFadeTheFarSide) {
    struct Row {
        float pan;
        int left, right;
    };
    // The near side stays at 255 and the far one gets 255 x (1 - |pan|): at 0.5 that is 127.5,
    // rounded to 128. The 7 shows that a pan beyond 1 counts as 1.
    const Row rows[] = {{-1, 255, 0},     {-0.5f, 255, 128}, {0, 255, 255},
                        {0.5f, 128, 255}, {1, 0, 255},       {7, 0, 255}};
    for (const Row& r : rows) {
        uint8_t l = 0, rr = 0;
        engine::sdl::panGains(r.pan, l, rr);
        EXPECT_EQ(l, r.left) << r.pan;
        EXPECT_EQ(rr, r.right) << r.pan;
    }
}

}  // namespace
