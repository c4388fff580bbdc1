// tests/platform/platform_seam_test.cpp - installPlatform plugs every part of
// a backend into the engine, and takes every part out again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/nodes/label.h"
#include "engine/platform/platform.h"
#include "engine/render/text_measurer.h"
#include "engine/store/settings_store.h"

namespace {

// The platform and the audio backend it opens both write to one Record, which gives their calls a
// single order. It is held by reference and must outlive both.
struct Record {
    std::vector<std::string> calls;
};

// Music and effects leave an entry, while the other calls stay silent so that they cannot upset
// the exact counts in the test.
class RecordingAudio final : public engine::AudioBackend {
public:
    explicit RecordingAudio(Record& r) : r_(r) {}
    void playMusic(const std::string& path, bool) override { r_.calls.push_back("music " + path); }
    void pauseMusic() override {}
    void resumeMusic() override {}
    void stopMusic() override {}
    void setMusicVolume(float) override {}
    void playEffect(unsigned, const std::string& path, bool, float, float, float) override {
        r_.calls.push_back("effect " + path);
    }
    void pauseAllEffects() override {}
    void resumeAllEffects() override {}
    void setEffectsVolume(float) override {}

private:
    Record& r_;
};

// Every text is 7 x 3 points: nothing like the estimate.
class FixedMeasurer final : public engine::TextMeasurer {
public:
    // Font, size and text are ignored, so a label of 7 x 3 points shows that the engine asked this
    // object.
    std::optional<engine::Size> measure(const std::string&, int, const std::string&) override {
        return engine::Size{7, 3};
    }
};

// It has no state. The test tells its two instances apart by address alone.
class NoHost final : public engine::Host {
public:
    engine::HostAnswer call(const engine::HostRequest&) override { return {true, 0.5f}; }
};

// A backend that draws nothing but writes down what the engine asked of it.
class FakePlatform final : public engine::Platform {
public:
    FakePlatform(Record& r, std::string folder) : r_(r), folder_(std::move(folder)) {}
    bool stepFrame() override {
        // The frame goes through the director and draws nothing here. A "draw" entry therefore
        // appears only when the engine calls drawFrame back on the installed platform.
        engine::Director::instance().stepFrame(1.0 / 60.0);
        return true;
    }
    int fixedFramesPerSecond() const override { return 60; }
    void touchDown(engine::Vec2) override {}
    void touchMove(engine::Vec2) override {}
    void touchUp(engine::Vec2) override {}
    void cancelTouch() override {}
    void pressKey(engine::KeyCode) override {}
    void toggleFullScreen() override {}
    void drawFrame(const engine::FrameInfo&) override { r_.calls.emplace_back("draw"); }
    engine::TextMeasurer* textMeasurer() override { return &measurer_; }
    // The entry is made on opening, which lets the test see when the engine asks for audio. The
    // caller owns the returned backend, but that backend still refers to the shared Record.
    std::unique_ptr<engine::AudioBackend> openAudio() override {
        r_.calls.emplace_back("open audio");
        return std::make_unique<RecordingAudio>(r_);
    }
    engine::Size viewSize() const override { return {2048, 1536}; }
    std::string settingsFolder() const override { return folder_; }
    engine::Host* host() override { return &host_; }
    bool shotWaitsForFrame() const override { return false; }
    engine::ShotResult shot(const std::string&) override { return engine::ShotResult::NoRenderer; }
    void enterBackground() override {}
    void enterForeground() override {}

    // Public so that the test can compare its address with installedHost().
    NoHost host_;

private:
    Record& r_;
    std::string folder_;
    FixedMeasurer measurer_;
};

TEST(PlatformSeam, InstallingPlugsEveryPartInAndNullTakesThemOut) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    // Clearing it first removes what an earlier process with the same id may have left.
    const fs::path folder =
        fs::temp_directory_path() / ("tovimo-seam-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    engine::Director& director = engine::Director::instance();
    // The director and the audio engine are singletons shared with other tests, so both are reset
    // here and again at the end.
    director.reset();
    engine::AudioEngine::instance().reset();
    NoHost before;  // a host the shell installed: the platform's replaces it
    engine::setHost(&before);

    Record r;
    FakePlatform platform(r, folder.string());
    engine::installPlatform(&platform);
    EXPECT_EQ(engine::installedPlatform(), &platform);
    // The exact comparison shows that installing opens the audio once and draws nothing yet.
    EXPECT_EQ(r.calls, std::vector<std::string>{"open audio"});
    EXPECT_EQ(director.view().frameSize(), engine::Size(2048, 1536));
    EXPECT_EQ(engine::installedHost(), &platform.host_);
    // The path shows that installing also opened the settings store in the folder the platform
    // named.
    EXPECT_EQ(engine::SettingsStore::instance()->filePath(), (folder / "settings.xml").string());

    engine::Label* label = engine::Label::createWithTTF("Hello", "any.ttf", 20);
    EXPECT_EQ(label->contentSize(), engine::Size(7, 3)) << "the platform's measurer";
    engine::AudioEngine::instance().playEffect("pop.mp3");
    director.runWithScene(engine::Scene::create());
    platform.stepFrame();
    platform.stepFrame();
    // The four entries are the opened audio, the effect and one draw for each of the two steps.
    ASSERT_EQ(r.calls.size(), 4u);
    // Searching for the name accepts whatever folder the engine puts in front of it.
    EXPECT_NE(r.calls[1].find("pop.mp3"), std::string::npos);
    EXPECT_EQ(r.calls[2], "draw");
    EXPECT_EQ(r.calls[3], "draw");

    // The platform is a local object known to the engine by address, so it has to be taken out
    // before this function returns.
    engine::installPlatform(nullptr);
    EXPECT_EQ(engine::installedPlatform(), nullptr);
    // Taking the platform out leaves no host at all: the one set before the installation does not
    // come back.
    EXPECT_EQ(engine::installedHost(), nullptr);
    EXPECT_EQ(engine::AudioEngine::instance().backend(), nullptr);
    engine::AudioEngine::instance().playEffect("pop.mp3");
    director.stepFrame(1.0 / 60.0);
    EXPECT_EQ(r.calls.size(), 4u) << "no draw, no sound once it is out";
    // With the platform's measurer gone, measuring falls back to the estimate instead of the fixed
    // 7 x 3.
    EXPECT_EQ(engine::measureText("any.ttf", 20, "Hello"), engine::estimateText(20, "Hello"));

    director.reset();
    engine::AudioEngine::instance().reset();
    fs::remove_all(folder);
}

}  // namespace
