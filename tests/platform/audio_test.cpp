// The audio facade: what reaches the backend and what the trace records.
#include <gtest/gtest.h>

#include "engine/audio/audio_engine.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "tests/support/trace_capture.h"

namespace {

using tovimo::test::TraceCapture;

// Records every backend call as text.
class RecordingBackend : public engine::AudioBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& calls) : calls_(calls) {}
    void playMusic(const std::string& p, bool loop) override {
        // Only a looping request gets the suffix, so "music a.mp3 loop" and "music a.mp3" tell the
        // two apart in an expected list.
        calls_.push_back("music " + p + (loop ? " loop" : ""));
    }
    void pauseMusic() override { calls_.push_back("pause music"); }
    void resumeMusic() override { calls_.push_back("resume music"); }
    void stopMusic() override { calls_.push_back("stop music"); }
    void setMusicVolume(float v) override { calls_.push_back("music volume " + std::to_string(v)); }
    // The bool and the three floats are dropped, so two calls that differ only in them record the
    // same text. The id is kept, to be matched with the one the engine returned.
    void playEffect(unsigned id, const std::string& p, bool, float, float, float) override {
        calls_.push_back("effect " + p + " #" + std::to_string(id));
    }
    void pauseAllEffects() override { calls_.push_back("pause effects"); }
    void resumeAllEffects() override { calls_.push_back("resume effects"); }
    void setEffectsVolume(float v) override { calls_.push_back("sfx volume " + std::to_string(v)); }

private:
    // A reference to the test's own list, which lets the test go on reading calls after the engine
    // has taken ownership of the backend.
    std::vector<std::string>& calls_;
};

// The engine is one instance shared by the whole process, so each test resets it before and after.
// Otherwise a backend or volume set by one test would show up in the next.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::setAssetFolder("assets-root");
        audio.reset();
    }
    void TearDown() override { audio.reset(); }
    engine::AudioEngine& audio = engine::AudioEngine::instance();
};

TEST_F(AudioTest, EveryCallIsTracedWithItsFields) {
    TraceCapture capture;
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0.5f);
    // Volume 0 does not suppress the next effect's trace: its event is still expected, with
    // "volume":0.
    audio.setEffectsVolume(0.0f);
    audio.playEffect("Tap.mp3");
    audio.setEffectsVolume(1.0f);
    // These fractions are exact in binary, so they print as the short numbers in the expected
    // text. A value such as 0.1f could print with a tail of extra digits.
    audio.playEffect("Tap.mp3", true, 1.5f, -0.25f, 0.75f);
    audio.pauseAllEffects();
    audio.resumeAllEffects();
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.stopBackgroundMusic();

    std::vector<std::string> seen;
    for (const auto& e : capture.events()) {
        auto copy = e;
        // The time stamp is removed from a copy, leaving only fields whose values the test can fix
        // in advance.
        copy.erase("t");
        seen.push_back(copy.dump());
    }
    const std::vector<std::string> expected = {
        R"({"ev":"music","file":"Baby_care.mp3","loop":true,"op":"play"})",
        R"({"channel":"music","ev":"volume","value":0.5})",
        R"({"channel":"sfx","ev":"volume","value":0})",
        R"({"ev":"sfx","file":"Tap.mp3","gain":1,"loop":false,"pan":0,"pitch":1,"volume":0})",
        R"({"channel":"sfx","ev":"volume","value":1})",
        R"({"ev":"sfx","file":"Tap.mp3","gain":0.75,"loop":true,"pan":-0.25,"pitch":1.5,"volume":1})",
        R"({"ev":"sfx_all","op":"pause"})",
        R"({"ev":"sfx_all","op":"resume"})",
        R"({"ev":"music","op":"pause"})",
        R"({"ev":"music","op":"resume"})",
        R"({"ev":"music","op":"stop"})",
    };
    // Comparing whole lists also catches a missing, extra or reordered event.
    EXPECT_EQ(seen, expected);
}

TEST_F(AudioTest, BackendGetsAssetNamesAndClampedVolumes) {
    std::vector<std::string> calls;
    audio.setBackend(std::make_unique<RecordingBackend>(calls));
    calls.clear();  // the backend is told the current volumes when installed
    audio.playBackgroundMusic("Baby_care.mp3", true);
    // The id the game gets is the one the backend plays the effect under.
    const unsigned id = audio.playEffect("Tap.mp3");
    EXPECT_NE(id, 0u);
    // Both volumes are out of range on purpose: 3 is cut to 1 and -1 is raised to 0. The getters
    // and the backend must both see the clamped value.
    audio.setBackgroundMusicVolume(3.0f);
    audio.setEffectsVolume(-1.0f);
    EXPECT_EQ(audio.backgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio.effectsVolume(), 0.0f);
    // A name that would leave the asset folder never reaches the backend.
    audio.playEffect("../secret.mp3");
    // The names carry no "assets-root" prefix, and the list ends at the volumes because the
    // rejected effect adds no entry.
    const std::vector<std::string> expected = {
        "music Baby_care.mp3 loop",
        "effect Tap.mp3 #" + std::to_string(id),
        "music volume 1.000000",
        "sfx volume 0.000000",
    };
    EXPECT_EQ(calls, expected);
}

// Without a backend nothing can sound, but the game's calls are still
// answered: effect ids, volumes kept for when a backend comes.
TEST_F(AudioTest, WithoutABackendCallsAreAnsweredAndVolumesKept) {
    EXPECT_EQ(audio.backend(), nullptr);
    audio.playBackgroundMusic("Baby_care.mp3", true);
    EXPECT_NE(audio.playEffect("Tap.mp3"), 0u);
    audio.setBackgroundMusicVolume(0.25f);
    EXPECT_EQ(audio.backgroundMusicVolume(), 0.25f);
}

}  // namespace
