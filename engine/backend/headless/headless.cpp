// Running a parsed script against the started game on the fixed clock.
#include "engine/backend/headless/headless.h"

#include <cstdio>
#include <utility>

#include "engine/director/director.h"
#include "engine/script/runner.h"

namespace engine::headless {

namespace {

// Lifecycle hooks are optional, and calling an empty std::function throws std::bad_function_call,
// so an unset hook is skipped here.
void call(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Parts parts) : parts_(std::move(parts)) {}

// Everything not passed in keeps its default from Parts: estimated text sizes, the default design
// size as view size, no settings folder and no host.
HeadlessPlatform::HeadlessPlatform(Lifecycle lifecycle, std::unique_ptr<FrameShooter> shooter) {
    parts_.lifecycle = std::move(lifecycle);
    parts_.shooter = std::move(shooter);
}

HeadlessPlatform::~HeadlessPlatform() = default;

bool HeadlessPlatform::stepFrame() {
    runFrame();
    return true;
}

// The converted point is stored before dispatch, so a later cancel can reuse it without converting
// again.
void HeadlessPlatform::touch(TouchPhase phase, Vec2 design) {
    // As a finger would land: the design point in view pixels.
    lastTouch_ = Director::instance().view().designToView(design);
    EventDispatcher::instance().dispatchTouch(phase, lastTouch_);
}

void HeadlessPlatform::touchDown(Vec2 design) {
    touch(TouchPhase::Began, design);
}

void HeadlessPlatform::touchMove(Vec2 design) {
    touch(TouchPhase::Moved, design);
}

void HeadlessPlatform::touchUp(Vec2 design) {
    touch(TouchPhase::Ended, design);
}

// Sends the last stored point, already in view pixels; if nothing was touched before, that is (0,
// 0).
void HeadlessPlatform::cancelTouch() {
    EventDispatcher::instance().dispatchTouch(TouchPhase::Cancelled, lastTouch_);
}

// Press and release go out back to back, with no stepFrame() between them.
void HeadlessPlatform::pressKey(KeyCode code) {
    EventDispatcher::instance().dispatchKey(code, true);
    EventDispatcher::instance().dispatchKey(code, false);
}

ShotResult HeadlessPlatform::shot(const std::string& pngFile) {
    if (!parts_.shooter) return ShotResult::NoRenderer;
    return parts_.shooter->shoot(pngFile) ? ShotResult::Written : ShotResult::Failed;
}

void HeadlessPlatform::enterBackground() {
    call(parts_.lifecycle.enterBackground);
}

void HeadlessPlatform::enterForeground() {
    call(parts_.lifecycle.enterForeground);
}

// The step ignores real time and nothing here waits: 60 calls advance the game by one second,
// however fast they run.
void runFrame() {
    Director::instance().stepFrame(kFrameSeconds);
}

// A script with a bad line is rejected before anything runs.
int runScript(const script::Script& script, HeadlessPlatform& platform) {
    if (script.error) {
        std::fprintf(stderr, "%s\n", script.error->message.c_str());
        return 2;
    }
    script::Runner runner(script, platform);
    // The runner is asked first, so when it has nothing left no further frame runs; afterDraw()
    // must follow the step to see that frame's result.
    while (runner.beforeFrame()) {
        platform.stepFrame();
        runner.afterDraw();
    }
    return 0;
}

}  // namespace engine::headless
