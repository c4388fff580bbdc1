// The headless script language: what parses, what is rejected with which
// line, and how waits turn into frames.
#include <gtest/gtest.h>

#include "engine/backend/headless/headless.h"
#include "engine/director/director.h"
#include "engine/events/events.h"

namespace {

using engine::headless::Command;
using engine::headless::parseScript;
using Kind = Command::Kind;

TEST(ScriptParser, GoodLines) {
    struct Case {
        const char* line;
        Kind kind;
        double seconds = 0;
        long frames = 0;
        float x = 0, y = 0;
        const char* arg = "";
    };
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
        {"background", Kind::Background},
        {"foreground", Kind::Foreground},
        {"dump", Kind::Dump},
        {"shot out/first.png", Kind::Shot, 0, 0, 0, 0, "out/first.png"},
    };
    for (const Case& c : cases) {
        const auto script = parseScript(c.line);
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
    using engine::headless::keyCodeForName;
    EXPECT_EQ(keyCodeForName("back"), 6);
    EXPECT_EQ(keyCodeForName("a"), static_cast<int>(engine::KeyCode::A));
    EXPECT_EQ(keyCodeForName("Z"), static_cast<int>(engine::KeyCode::A) + 25);
    EXPECT_EQ(keyCodeForName("7"), static_cast<int>(engine::KeyCode::Digit0) + 7);
    EXPECT_EQ(keyCodeForName("menu"), static_cast<int>(engine::KeyCode::Menu));
    EXPECT_EQ(keyCodeForName("nope"), -1);
    EXPECT_EQ(keyCodeForName(""), -1);
}

// Waits round up to whole frames of 1/60 s; decimal noise (0.1 * 60 is not
// exactly 6) must not add a frame.
TEST(ScriptRun, WaitsBecomeWholeFrames) {
    struct Case {
        const char* script;
        uint64_t frames;
    };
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
    engine::headless::Lifecycle none;
    for (const Case& c : cases) {
        engine::Director& director = engine::Director::instance();
        const uint64_t before = director.frameCount();
        EXPECT_EQ(engine::headless::runScript(parseScript(c.script), none), 0);
        EXPECT_EQ(director.frameCount() - before, c.frames) << c.script;
    }
}

TEST(ScriptRun, ErrorExitsTwoAndRunsNothing) {
    engine::Director& director = engine::Director::instance();
    const uint64_t before = director.frameCount();
    int backgrounds = 0;
    engine::headless::Lifecycle lifecycle{[&] { ++backgrounds; }, {}};
    EXPECT_EQ(engine::headless::runScript(parseScript("frames 3\nbackground\nfly"), lifecycle), 2);
    EXPECT_EQ(director.frameCount(), before);
    EXPECT_EQ(backgrounds, 0);
}

TEST(ScriptRun, LifecycleAndShotGoToTheirHooks) {
    int backgrounds = 0, foregrounds = 0;
    engine::headless::Lifecycle lifecycle{[&] { ++backgrounds; }, [&] { ++foregrounds; }};
    std::vector<std::string> shots;
    engine::headless::setShotRenderer([&](const std::string& f) {
        shots.push_back(f);
        return f != "fails.png";
    });
    // A failing shot is reported but does not end the run.
    EXPECT_EQ(engine::headless::runScript(
                  parseScript("background\nshot a.png\nshot fails.png\nforeground\nbackground"),
                  lifecycle),
              0);
    EXPECT_EQ(backgrounds, 2);
    EXPECT_EQ(foregrounds, 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"a.png", "fails.png"}));
    engine::headless::setShotRenderer(nullptr);
    EXPECT_EQ(engine::headless::runScript(parseScript("shot b.png"), lifecycle), 0);
}

}  // namespace
