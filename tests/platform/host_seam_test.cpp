// tests/platform/host_seam_test.cpp - the game's host calls through an
// installed host, and the one key map's letters and digits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "bridge/host_calls.h"
#include "engine/host/host.h"
#include "engine/platform/keys.h"

namespace {

// A host that records each request and answers what it is told to.
class RecordingHost final : public engine::Host {
public:
    engine::HostAnswer answer{true, 1.0f};
    std::vector<std::string> calls;
    std::vector<long long> args;

    engine::HostAnswer call(const engine::HostRequest& r) override {
        calls.push_back(std::string(r.method) + std::string(r.signature));
        args.push_back(r.arg);
        return answer;
    }
};

// Installs a recording host for one test and removes it after.
class HostSeam : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setHost(&host);
        scale_view = 0.0f;
    }
    void TearDown() override {
        engine::setHost(nullptr);
        scale_view = 0.0f;
    }
    RecordingHost host;
};

TEST_F(HostSeam, RequestsReachTheInstalledHostByTheirHostMethodNames) {
    AdmobHelper::exitDialog();
    AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD();
    AdmobHelper::submitScore(-7);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"extiDialog()V", "showChartboost_MOREAPP()V",
                                                    "Submit_Score(J)V"}));
    EXPECT_EQ(host.args.back(), -7);
}

struct ScaleCase {
    const char* name;
    engine::HostAnswer answer;
    float expected;  // scale_view after the call (0: still not known)
};

TEST_F(HostSeam, OnlyAUsableScaleAnswerIsKept) {
    const ScaleCase cases[] = {
        {"a factor", {true, 0.9f}, 0.9f},
        {"the whole screen", {true, 1.0f}, 1.0f},
        {"a failed call", {false, 0.5f}, 0.0f},
        {"zero", {true, 0.0f}, 0.0f},
        {"more than the screen", {true, 1.5f}, 0.0f},
        {"negative", {true, -0.5f}, 0.0f},
    };
    for (const ScaleCase& c : cases) {
        scale_view = 0.0f;
        host.answer = c.answer;
        AdmobHelper::getScale_View();
        EXPECT_FLOAT_EQ(scale_view, c.expected) << c.name;
    }
}

TEST_F(HostSeam, RemovingTheHostFallsBackToTheJavaHostWhichIsAbsentHere) {
    engine::setHost(nullptr);
    EXPECT_EQ(engine::installedHost(), nullptr);
    // No VM in this process: the JNI host answers nothing and changes nothing.
    EXPECT_FALSE(gameHost().call({"getScaleLevel", "()F"}).ok);
    AdmobHelper::getScale_View();
    EXPECT_EQ(scale_view, 0.0f);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HostSeam, TheDefaultFamilyOptionsAreAllOff) {
    const engine::FamilyOptions options = host.familyDefaults();
    EXPECT_FALSE(options.readAloud || options.letterSlots || options.colourMarks);
    EXPECT_FALSE(host.hasParentsCorner());
}

TEST(KeyMap, LettersAndDigitsRoundTripAndNothingElseIsOne) {
    for (int i = 0; i < 26; ++i) EXPECT_EQ(engine::letterIndex(engine::letterKey(i)), i);
    for (int d = 0; d < 10; ++d) EXPECT_EQ(engine::digitOf(engine::digitKey(d)), d);
    const engine::KeyCode others[] = {engine::KeyCode::None, engine::KeyCode::Back,
                                      engine::KeyCode::Enter, engine::KeyCode::Other};
    for (engine::KeyCode k : others) {
        EXPECT_EQ(engine::letterIndex(k), -1);
        EXPECT_EQ(engine::digitOf(k), -1);
    }
    EXPECT_EQ(engine::letterKey(26), engine::KeyCode::None);
    EXPECT_EQ(engine::letterKey(-1), engine::KeyCode::None);
    EXPECT_EQ(engine::digitKey(10), engine::KeyCode::None);
    // A digit is no letter, and the key just past Z is no letter either.
    EXPECT_EQ(engine::letterIndex(engine::digitKey(9)), -1);
    EXPECT_EQ(engine::letterIndex(static_cast<engine::KeyCode>(124 + 26)), -1);
}

}  // namespace
