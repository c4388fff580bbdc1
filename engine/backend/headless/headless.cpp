// Running a parsed script against the started game on the fixed clock.
#include "engine/backend/headless/headless.h"

#include <cmath>
#include <cstdio>

#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/trace/dump.h"
#include "engine/view/glview.h"

namespace engine::headless {

namespace {

ShotRenderer g_shotRenderer;

// Design point (origin bottom left) -> view pixels, as a finger would land.
Vec2 toView(float x, float y) {
    if (GLView* view = Director::instance().openGLView()) return view->designToView({x, y});
    // No view yet: the design space is the frame, flipped to top-left origin.
    return {x, 768.0f - y};
}

// Frames a wait of `seconds` takes, rounded up (a hair of slack absorbs
// decimal noise such as 0.1 * 60 = 6.000000000000001).
long framesFor(double seconds) {
    return static_cast<long>(std::ceil(seconds * 60.0 - 1e-9));
}

void runFrames(long n) {
    for (long i = 0; i < n; ++i) runFrame();
}

void call(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

void setShotRenderer(ShotRenderer renderer) {
    g_shotRenderer = std::move(renderer);
}

void runFrame() {
    Director::instance().stepFrame(kFrameSeconds);
}

// A script with a bad line is rejected before anything runs.
int runScript(const Script& script, const Lifecycle& lifecycle) {
    if (script.error) {
        std::fprintf(stderr, "%s\n", script.error->message.c_str());
        return 2;
    }
    EventDispatcher& events = EventDispatcher::instance();
    Vec2 lastTouch{};
    for (const Command& cmd : script.commands) {
        switch (cmd.kind) {
            case Command::Kind::Wait:
                runFrames(framesFor(cmd.seconds));
                break;
            case Command::Kind::Frames:
                runFrames(cmd.frames);
                break;
            case Command::Kind::Tap:
                lastTouch = toView(cmd.x, cmd.y);
                events.dispatchTouch(TouchPhase::Began, lastTouch);
                events.dispatchTouch(TouchPhase::Ended, lastTouch);
                break;
            case Command::Kind::Down:
                lastTouch = toView(cmd.x, cmd.y);
                events.dispatchTouch(TouchPhase::Began, lastTouch);
                break;
            case Command::Kind::Move:
                lastTouch = toView(cmd.x, cmd.y);
                events.dispatchTouch(TouchPhase::Moved, lastTouch);
                break;
            case Command::Kind::Up:
                lastTouch = toView(cmd.x, cmd.y);
                events.dispatchTouch(TouchPhase::Ended, lastTouch);
                break;
            case Command::Kind::Cancel:
                events.dispatchTouch(TouchPhase::Cancelled, lastTouch);
                break;
            case Command::Kind::Key: {
                const auto code = static_cast<KeyCode>(keyCodeForName(cmd.arg));
                events.dispatchKey(code, true);
                events.dispatchKey(code, false);
                break;
            }
            case Command::Kind::Background:
                call(lifecycle.enterBackground);
                break;
            case Command::Kind::Foreground:
                call(lifecycle.enterForeground);
                break;
            case Command::Kind::Dump:
                emitDump();
                break;
            case Command::Kind::Shot:
                if (!g_shotRenderer) {
                    std::fprintf(stderr, "line %d: shot %s: no renderer in this build\n", cmd.line,
                                 cmd.arg.c_str());
                } else if (!g_shotRenderer(cmd.arg)) {
                    std::fprintf(stderr, "line %d: shot %s failed\n", cmd.line, cmd.arg.c_str());
                }
                break;
        }
    }
    return 0;
}

}  // namespace engine::headless
