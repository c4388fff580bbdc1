// A sound device opened on a thread: what the game asked before it was open
// is what the device gets once it is, and afterwards calls go straight on.
#include "engine/audio/deferred_audio.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::DeferredAudio;
using Calls = std::vector<std::string>;

// Turns each call into one line of text, so order and arguments can be compared as a list. Unlike
// the pause and volume lines, the effect and stop lines carry the id, which shows which sound was
// meant.
class Recorder final : public engine::AudioBackend {
public:
    explicit Recorder(Calls& calls) : calls_(calls) {}
    void playMusic(const std::string& p, bool loop) override {
        calls_.push_back("music " + p + (loop ? " loop" : ""));
    }
    void pauseMusic() override { calls_.push_back("pause music"); }
    void resumeMusic() override { calls_.push_back("resume music"); }
    void stopMusic() override { calls_.push_back("stop music"); }
    void setMusicVolume(float v) override { calls_.push_back("music volume " + std::to_string(v)); }
    void playEffect(unsigned id, const std::string& p, bool, float, float, float) override {
        calls_.push_back("effect " + p + " #" + std::to_string(id));
    }
    void stopEffect(unsigned id) override { calls_.push_back("stop #" + std::to_string(id)); }
    void pauseAllEffects() override { calls_.push_back("pause effects"); }
    void resumeAllEffects() override { calls_.push_back("resume effects"); }
    void setEffectsVolume(float v) override { calls_.push_back("sfx volume " + std::to_string(v)); }

private:
    Calls& calls_;
};

// A device that opens only when the test lets it.
struct HeldDevice {
    // The calls live here and not in the Recorder, so they can be read whether or not a backend
    // was made.
    Calls calls;
    std::promise<void> gate;
    // Must stay declared after the promise, since members are initialised in order and this one is
    // taken from it.
    std::shared_future<void> opened = gate.get_future().share();
    bool present = true;

    // The returned function keeps a pointer to this object, so the device has to outlive the audio
    // that runs it. The tests declare the device first, which destroys it last. Waiting on the
    // gate inside the opener keeps the audio in its not-yet-open state for as long as a test
    // needs.
    DeferredAudio::Opener opener() {
        return [this]() -> std::unique_ptr<engine::AudioBackend> {
            opened.wait();
            if (!present) return nullptr;
            return std::make_unique<Recorder>(calls);
        };
    }
};

TEST(DeferredAudio, WhatWasAskedBeforeTheDeviceOpenedReachesIt) {
    struct Case {
        const char* name;
        std::function<void(DeferredAudio&)> before;
        Calls want;
    };
    // Each case makes its calls while the gate is shut and lists all that the device should
    // receive, in order.
    const std::vector<Case> cases = {
        {"nothing asked", [](DeferredAudio&) {}, {}},
        {"the last volumes only",
         [](DeferredAudio& a) {
             a.setMusicVolume(0.5f);
             a.setEffectsVolume(0.25f);
             // Replaces the 0.5 set earlier, so the device hears one music volume, 0, and never
             // the outdated one.
             a.setMusicVolume(0.0f);
         },
         {"music volume 0.000000", "sfx volume 0.250000"}},
        {"the last music, still paused",
         [](DeferredAudio& a) {
             a.playMusic("a.mp3", true);
             a.playMusic("b.mp3", false);
             // The pause has to follow the play on the device, or b.mp3 would start sounding.
             a.pauseMusic();
         },
         {"music b.mp3", "pause music"}},
        {"new music after a pause plays",
         [](DeferredAudio& a) {
             a.playMusic("a.mp3", true);
             a.pauseMusic();
             a.playMusic("b.mp3", true);
         },
         {"music b.mp3 loop"}},
        {"stopped music is not started",
         [](DeferredAudio& a) {
             a.playMusic("a.mp3", true);
             a.stopMusic();
             // Resuming after a stop must not bring a.mp3 back, so nothing at all is sent.
             a.resumeMusic();
         },
         {}},
        {"the first sound plays once open, a stopped one does not",
         [](DeferredAudio& a) {
             a.playEffect(1, "tap.mp3", false, 1, 0, 1);
             a.playEffect(2, "word.mp3", false, 1, 0, 1);
             // Stopping a waiting effect removes it from the queue: the device sees neither effect
             // 1 nor a stop for it.
             a.stopEffect(1);
         },
         {"effect word.mp3 #2"}},
        {"effects paused before open are paused, later ones play",
         [](DeferredAudio& a) {
             a.playEffect(1, "a.mp3", false, 1, 0, 1);
             a.pauseAllEffects();
             // The repeated pause collapses into one, and it keeps its place between the two
             // effects. Sent last, it would also silence effect 2.
             a.pauseAllEffects();
             a.playEffect(2, "b.mp3", false, 1, 0, 1);
         },
         {"effect a.mp3 #1", "pause effects", "effect b.mp3 #2"}},
        {"a pause undone before open is nothing",
         [](DeferredAudio& a) {
             a.playEffect(1, "a.mp3", false, 1, 0, 1);
             a.pauseAllEffects();
             a.resumeAllEffects();
             // The first resume cancels the waiting pause and the second has nothing to undo, so
             // neither reaches the device.
             a.resumeAllEffects();
         },
         {"effect a.mp3 #1"}},
        {"volumes, then music, then effects",
         [](DeferredAudio& a) {
             // Asked for first but delivered last: replay goes by kind, so that volumes are in
             // place before anything sounds.
             a.playEffect(7, "a.mp3", false, 1, 0, 1);
             a.playMusic("m.mp3", true);
             a.setEffectsVolume(1.0f);
         },
         {"sfx volume 1.000000", "music m.mp3 loop", "effect a.mp3 #7"}},
    };
    for (const Case& c : cases) {
        HeldDevice device;
        DeferredAudio audio(device.opener());
        c.before(audio);
        // Certain to hold, because the opener is still blocked on the gate.
        EXPECT_EQ(audio.opened(), nullptr) << c.name;
        device.gate.set_value();
        // The recorded calls are read only after this returns, when the replay has to be complete.
        ASSERT_TRUE(audio.waitUntilOpen()) << c.name;
        EXPECT_EQ(device.calls, c.want) << c.name;
    }
}

TEST(DeferredAudio, KeepsOnlyTheNewestEffectsWhileWaiting) {
    HeldDevice device;
    DeferredAudio audio(device.opener());
    const unsigned extra = 3;
    // Ids run from 1 to the limit plus 3, so effects 1, 2 and 3 are pushed out and the oldest one
    // left is 4.
    for (unsigned id = 1; id <= DeferredAudio::kPendingEffects + extra; ++id)
        audio.playEffect(id, "e.mp3", false, 1, 0, 1);
    device.gate.set_value();
    ASSERT_TRUE(audio.waitUntilOpen());
    // Stops the test on a wrong count, before the front element is read.
    ASSERT_EQ(device.calls.size(), DeferredAudio::kPendingEffects);
    EXPECT_EQ(device.calls.front(), "effect e.mp3 #" + std::to_string(extra + 1));
}

TEST(DeferredAudio, OnceOpenCallsGoStraightToTheDevice) {
    HeldDevice device;
    DeferredAudio audio(device.opener());
    device.gate.set_value();
    ASSERT_TRUE(audio.waitUntilOpen());
    audio.playEffect(3, "a.mp3", false, 1, 0, 1);
    audio.stopEffect(3);
    audio.playMusic("m.mp3", false);
    // Passed on although nothing was paused. While waiting, such a resume would have been dropped.
    audio.resumeAllEffects();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(device.calls, (Calls{"effect a.mp3 #3", "stop #3", "music m.mp3", "resume effects"}));
}

TEST(DeferredAudio, WithoutADeviceEveryCallIsANoOp) {
    HeldDevice device;
    // Set before the audio exists, so the opening thread cannot read an older value.
    device.present = false;
    DeferredAudio audio(device.opener());
    audio.playMusic("m.mp3", true);
    audio.playEffect(1, "a.mp3", false, 1, 0, 1);
    device.gate.set_value();
    EXPECT_FALSE(audio.waitUntilOpen());
    EXPECT_EQ(audio.opened(), nullptr);
    // Calls made after the failed opening must be as harmless as the two queued before it.
    audio.playEffect(2, "a.mp3", true, 1, 0, 1);
    audio.pauseAllEffects();
    audio.setMusicVolume(1.0f);
    EXPECT_TRUE(device.calls.empty());
}

}  // namespace
