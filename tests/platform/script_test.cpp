// The script language: what parses, what is rejected with which line, the
// key names, and how the one runner plays a script on a fixed clock
// (headless) and on one that follows real time (a window).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/headless.h"
#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/platform/keys.h"
#include "engine/script/runner.h"

namespace {

using engine::script::Command;
using engine::script::parseScript;
using Kind = Command::Kind;

// Each row is parsed as a whole script of one line, and all the command's fields are compared, not
// just those the row fills. Fields a row leaves out are zero or an empty text, so the parser has
// to leave the fields a command does not use at those defaults.
TEST(ScriptParser, GoodLines) {
    struct Case {
        const char* line;
        Kind kind;
        double seconds = 0;
        long frames = 0;
        float x = 0, y = 0;
        const char* arg = "";
    };
    // The values are positional, in the order kind, seconds, frames, x, y, arg, so a row that
    // needs a late one must fill in those before it: "key a" writes four zeros to reach arg. "up 0
    // 0 # lift the finger" expects no arg, so a comment after the arguments has to be dropped.
    const Case cases[] = {
        {"wait 1.5", Kind::Wait, 1.5},
        {"wait 0", Kind::Wait, 0},
        {"frames 12", Kind::Frames, 0, 12},
        {"tap 512 384", Kind::Tap, 0, 0, 512, 384},
        {"  down   -3.5\t700  ", Kind::Down, 0, 0, -3.5f, 700},
        {"move 1e2 2", Kind::Move, 0, 0, 100, 2},
        {"up 0 0 # lift the finger", Kind::Up},
        {"cancel", Kind::Cancel},
        {"key back", Kind::Key, 0, 0, 0, 0, "back"},
        {"key a", Kind::Key, 0, 0, 0, 0, "a"},
        {"key f11", Kind::Key, 0, 0, 0, 0, "f11"},
        {"background", Kind::Background},
        {"foreground", Kind::Foreground},
        {"dump", Kind::Dump},
        {"shot out/first.png", Kind::Shot, 0, 0, 0, 0, "out/first.png"},
        {"tapimage Spell_hint_glow.png", Kind::TapImage, 0, 0, 0, 0, "Spell_hint_glow.png"},
    };
    for (const Case& c : cases) {
        const auto script = parseScript(c.line);
        // This must stop the test rather than only mark it failed, as must the size check, because
        // commands[0] is read next. The message reads script.error only when the check fails,
        // which is when there is an error to read.
        ASSERT_FALSE(script.error) << c.line << ": " << script.error->message;
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        const Command& cmd = script.commands[0];
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.line, 1);
        EXPECT_EQ(cmd.seconds, c.seconds) << c.line;
        EXPECT_EQ(cmd.frames, c.frames) << c.line;
        EXPECT_EQ(cmd.x, c.x) << c.line;
        EXPECT_EQ(cmd.y, c.y) << c.line;
        EXPECT_EQ(cmd.arg, c.arg) << c.line;
    }
}

TEST(ScriptParser, BadLinesNameTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* fragment;  // part of the message
    };
    const Case cases[] = {
        {"jump 3", 1, "unknown command 'jump'"},
        {"wait 1\n\n# note\nwait x", 4, "'x'"},
        {"wait -1", 1, "wait"},
        {"wait nan", 1, "wait"},
        {"wait inf", 1, "wait"},
        {"wait 1e300", 1, "wait"},  // would overflow the frame count
        {"wait", 1, "takes 1 argument"},
        {"wait 1 2", 1, "takes 1 argument, got 2"},
        {"frames 1.5", 1, "frames"},
        {"frames -2", 1, "frames"},
        {"tap 10", 1, "takes 2 arguments, got 1"},
        {"tap 10 abc", 1, "two numbers"},
        {"tap 10 20 30", 1, "takes 2 arguments"},
        {"cancel now", 1, "takes 0 arguments"},
        {"key", 1, "takes 1 argument"},
        {"key flyaway", 1, "unknown key 'flyaway'"},
        {"shot picture.jpg", 1, ".png"},
        {"Wait 1", 1, "unknown command 'Wait'"},
    };
    for (const Case& c : cases) {
        const auto script = parseScript(c.text);
        ASSERT_TRUE(script.error) << c.text;
        EXPECT_EQ(script.error->line, c.line) << c.text;
        const std::string& m = script.error->message;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the result is 0 when the message begins with "line N: " and npos otherwise.
        EXPECT_EQ(m.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << m;
        EXPECT_NE(m.find(c.fragment), std::string::npos) << m;
    }
}

TEST(ScriptParser, CommandsBeforeAnErrorAreKept) {
    const auto script = parseScript("wait 1\r\ntap 1 2\nbogus\ndump\n");
    ASSERT_TRUE(script.error);
    EXPECT_EQ(script.error->line, 3);
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[1].line, 2);
}

TEST(ScriptParser, EmptyAndCommentOnlyScriptsAreValid) {
    for (const char* text : {"", "\n\n", "# only a comment\n   # another", "\t\n"}) {
        const auto script = parseScript(text);
        EXPECT_FALSE(script.error) << text;
        EXPECT_TRUE(script.commands.empty()) << text;
    }
}

TEST(ScriptKeys, NamesMapToEngineCodes) {
    using engine::KeyCode;
    struct Case {
        const char* name;
        KeyCode code;
    };
    // "back" is held to the number 6, which the runner tests below also expect in "key 6". Letters
    // and digits are checked by their distance from A and Digit0 (Z is A + 25, 7 is Digit0 + 7),
    // so both runs of codes have to stay without gaps.
    const Case cases[] = {
        {"back", static_cast<KeyCode>(6)},
        {"escape", KeyCode::Back},
        {"a", KeyCode::A},
        {"Z", static_cast<KeyCode>(static_cast<int>(KeyCode::A) + 25)},
        {"7", static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + 7)},
        {"menu", KeyCode::Menu},
        {"enter", KeyCode::Enter},
    };
    for (const Case& c : cases) {
        const auto key = engine::keyForName(c.name);
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->code, c.code) << c.name;
        EXPECT_FALSE(key->fullScreen) << c.name;
    }
    const auto f11 = engine::keyForName("f11");
    ASSERT_TRUE(f11);
    EXPECT_TRUE(f11->fullScreen);
    EXPECT_EQ(f11->code, KeyCode::None) << "the game never sees the full-screen key";
    // A single letter works in either case, as "a" and "Z" above show, but longer names do not:
    // "f11" is known and "F11" is not.
    for (const char* unknown : {"nope", "", "aa", "f12", "F11"})
        EXPECT_FALSE(engine::keyForName(unknown)) << unknown;
}

// A platform that writes down what the runner asks of it. Each frame adds
// `step` seconds; `fixed` says whether the runner may count frames.
class RecordingPlatform final : public engine::Platform {
public:
    RecordingPlatform(bool fixed, double step, bool shotWaits)
        : fixed_(fixed), step_(step), shotWaits_(shotWaits) {}
    // The only place where time moves. Both stepFrame() and the loop in play() come through here,
    // so a frame is counted the same way whoever asks for it, and between two frames now() stands
    // still.
    void frame() {
        time_ += step_;
        calls.push_back("frame");
    }
    bool stepFrame() override {
        frame();
        return true;
    }
    double now() const override { return time_; }
    // A rate above 0 lets the runner turn waits into a number of frames; 0 means there is no fixed
    // rate and it has to go by now().
    int fixedFramesPerSecond() const override { return fixed_ ? 60 : 0; }
    void drawFrame(const engine::FrameInfo&) override {}
    engine::TextMeasurer* textMeasurer() override { return nullptr; }
    std::unique_ptr<engine::AudioBackend> openAudio() override { return nullptr; }
    engine::Size viewSize() const override { return engine::kDefaultDesignSize; }
    std::string settingsFolder() const override { return {}; }
    void touchDown(engine::Vec2 p) override { point("down", p); }
    void touchMove(engine::Vec2 p) override { point("move", p); }
    void touchUp(engine::Vec2 p) override { point("up", p); }
    void cancelTouch() override { calls.emplace_back("cancel"); }
    void pressKey(engine::KeyCode code) override {
        calls.push_back("key " + std::to_string(static_cast<int>(code)));
    }
    void toggleFullScreen() override { calls.emplace_back("fullscreen"); }
    bool shotWaitsForFrame() const override { return shotWaits_; }
    // The call is written down before the result is chosen, so a failed shot is in the list too.
    // "bad.png" is the one name that fails.
    engine::ShotResult shot(const std::string& file) override {
        calls.push_back("shot " + file);
        return file == "bad.png" ? engine::ShotResult::Failed : engine::ShotResult::Written;
    }
    void enterBackground() override { calls.emplace_back("background"); }
    void enterForeground() override { calls.emplace_back("foreground"); }

    // One list for input, shots and frames alike, because the tests compare the order between
    // them: which frame a touch or a shot falls before or after.
    std::vector<std::string> calls;

private:
    // Coordinates are cut to whole numbers to keep the expected texts simple, so a script that
    // differs only in fractions would look the same here.
    void point(const char* what, engine::Vec2 p) {
        calls.push_back(std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + " " +
                        std::to_string(static_cast<int>(p.y)));
    }
    bool fixed_;
    double step_;
    bool shotWaits_;
    double time_ = 0;
};

// Runs `script` the way a backend's loop does; the calls it made.
std::vector<std::string> play(const std::string& script, RecordingPlatform& platform,
                              bool* shotsOk = nullptr) {
    const engine::script::Script parsed = parseScript(script);
    engine::script::Runner runner(parsed, platform);
    // beforeFrame() gives the input that is due and says whether another frame is to run: "frames
    // 0\nkey back" presses the key and ends without a frame. The guard stops a script that never
    // finishes after 1000 frames, so the test fails on its calls instead of hanging.
    for (int guard = 0; guard < 1000 && runner.beforeFrame(); ++guard) {
        platform.frame();
        runner.afterDraw();
    }
    if (shotsOk) *shotsOk = runner.shotsOk();
    return platform.calls;
}

// The same script asks the same of every platform: a fixed 1/60 s clock and
// one that follows real time (frames of 1/60 s here) see the same input
// between the same frames; a window's shot lets one frame run and is written
// after it.
TEST(ScriptRunner, EveryPlatformGetsTheSameInputBetweenTheSameFrames) {
    using V = std::vector<std::string>;
    struct Case {
        const char* script;
        V calls;
        V windowCalls = {};  // when the shot waits for the frame; empty: the same as calls
    };
    // A tap is a down and an up with no frame between them, and wait 0.05 is 0.05 * 60 = 3 frames.
    // When shots wait, each one costs a frame of its own: after "frames 1", two shots give three
    // frames in all.
    const Case cases[] = {
        {"frames 3", {"frame", "frame", "frame"}},
        {"frames 0\nkey back", {"key 6"}},
        {"tap 10 20\nwait 0.05\nkey f11",
         {"down 10 20", "up 10 20", "frame", "frame", "frame", "fullscreen"}},
        {"down 1 2\nmove 3 4\ncancel\nup 5 6", {"down 1 2", "move 3 4", "cancel", "up 5 6"}},
        {"background\nforeground\nkey A", {"background", "foreground", "key 124"}},
        {"wait 0\nshot a.png\nkey 1", {"shot a.png", "key 77"}, {"frame", "shot a.png", "key 77"}},
        {"frames 1\nshot a.png\nshot b.png",
         {"frame", "shot a.png", "shot b.png"},
         {"frame", "frame", "shot a.png", "frame", "shot b.png"}},
    };
    for (const Case& c : cases) {
        for (const bool fixed : {true, false}) {
            for (const bool shotWaits : {false, true}) {
                // A new platform for each combination, since the recorded calls and the time would
                // otherwise carry over into the next run.
                RecordingPlatform platform(fixed, 1.0 / 60.0, shotWaits);
                const V& want = shotWaits && !c.windowCalls.empty() ? c.windowCalls : c.calls;
                EXPECT_EQ(play(c.script, platform), want)
                    << c.script << (fixed ? " (fixed clock)" : " (real time)")
                    << (shotWaits ? " (shot after the frame)" : "");
            }
        }
    }
}

// On a clock that follows real time, a wait lasts until the game time has
// grown by its length, whatever the frames measured.
TEST(ScriptRunner, RealTimeWaitsCountGameSeconds) {
    struct Case {
        const char* script;
        double step;
        int frames;
    };
    // With steps of 0.3 three frames reach only 0.9 s, so a fourth is needed. Ten steps of 0.1 add
    // up to slightly less than 1 in a double, so the end of a wait needs a small tolerance; an
    // exact comparison would take 11 frames.
    const Case cases[] = {
        {"wait 1", 0.1, 10},
        {"wait 1", 0.3, 4},
        {"wait 0.5\nwait 0.5", 0.25, 4},
        {"wait 0", 0.1, 0},
    };
    for (const Case& c : cases) {
        RecordingPlatform platform(false, c.step, true);
        const auto calls = play(c.script, platform);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "frame"), c.frames)
            << c.script << " in frames of " << c.step << " s";
    }
}

// A failed shot is told and remembered; the run goes on.
TEST(ScriptRunner, AFailedShotIsRememberedAndTheRunGoesOn) {
    for (const bool shotWaits : {false, true}) {
        RecordingPlatform platform(true, 1.0 / 60.0, shotWaits);
        // Starts as the opposite of what is expected, here and in the good case below, so the
        // check passes only if play() has really stored the runner's answer.
        bool ok = true;
        const auto calls = play("shot bad.png\nkey back", platform, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(calls.back(), "key 6");
    }
    RecordingPlatform platform(true, 1.0 / 60.0, false);
    bool ok = false;
    play("shot good.png", platform, &ok);
    EXPECT_TRUE(ok);
}

// Waits round up to whole frames of 1/60 s; decimal noise (0.1 * 60 is not
// exactly 6) must not add a frame.
TEST(ScriptRun, WaitsBecomeWholeFrames) {
    struct Case {
        const char* script;
        uint64_t frames;
    };
    // 0.01 s is 0.6 of a frame and rounds up to 1. 0.0167 s is 1.002 frames and must give 2, so
    // whatever tolerance absorbs decimal noise has to stay below 0.002 of a frame.
    const Case cases[] = {
        {"wait 0", 0},
        {"wait 0.1", 6},
        {"wait 1", 60},
        {"wait 0.01", 1},
        {"wait 0.0167", 2},
        {"frames 7", 7},
        {"wait 0.5\nwait 0.5", 60},
        {"wait 10", 600},
    };
    engine::headless::HeadlessPlatform none(engine::Lifecycle{});
    for (const Case& c : cases) {
        engine::Director& director = engine::Director::instance();
        // The director is shared by the whole process and its count goes on from case to case, so
        // only the difference is compared.
        const uint64_t before = director.frameCount();
        EXPECT_EQ(engine::headless::runScript(parseScript(c.script), none), 0);
        EXPECT_EQ(director.frameCount() - before, c.frames) << c.script;
    }
}

// The bad command is on the last line, after two good ones that the parser keeps. The run
// therefore has to look at the error before it plays anything, or three frames and a background
// would show up here.
TEST(ScriptRun, ErrorExitsTwoAndRunsNothing) {
    engine::Director& director = engine::Director::instance();
    const uint64_t before = director.frameCount();
    int backgrounds = 0;
    engine::headless::HeadlessPlatform platform(engine::Lifecycle{[&] { ++backgrounds; }, {}});
    EXPECT_EQ(engine::headless::runScript(parseScript("frames 3\nbackground\nfly"), platform), 2);
    EXPECT_EQ(director.frameCount(), before);
    EXPECT_EQ(backgrounds, 0);
}

// Draws nothing: writes down the shots asked for.
class ListShooter final : public engine::FrameShooter {
public:
    // Keeps a reference to the test's own list, because the shooter itself is handed over to the
    // platform. The list has to outlive that platform, so the test declares it first.
    explicit ListShooter(std::vector<std::string>& shots) : shots_(shots) {}
    bool shoot(const std::string& file) override {
        shots_.push_back(file);
        return file != "fails.png";
    }

private:
    std::vector<std::string>& shots_;
};

TEST(ScriptRun, LifecycleAndShotGoToThePlatform) {
    int backgrounds = 0, foregrounds = 0;
    const engine::Lifecycle lifecycle{[&] { ++backgrounds; }, [&] { ++foregrounds; }};
    std::vector<std::string> shots;
    engine::headless::HeadlessPlatform platform(lifecycle, std::make_unique<ListShooter>(shots));
    // A failing shot is reported but does not end the run; each background
    // reaches the lifecycle, repeats included.
    EXPECT_EQ(engine::headless::runScript(
                  parseScript("background\nshot a.png\nshot fails.png\nforeground\nbackground"),
                  platform),
              0);
    EXPECT_EQ(backgrounds, 2);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "fails.png"}));
    // Without a shooter a shot command is still accepted, and the run ends with 0.
    engine::headless::HeadlessPlatform noShooter(lifecycle);
    EXPECT_EQ(engine::headless::runScript(parseScript("shot b.png"), noShooter), 0);
}

}  // namespace
