// Running a parsed script against the started game on the fixed clock.
#include "engine/backend/headless/headless.h"

#include <cstdio>
#include <utility>

#include "engine/director/director.h"
#include "engine/script/runner.h"
#include "engine/view/glview.h"

namespace engine::headless {

namespace {

// Design point (origin bottom left) -> view pixels, as a finger would land.
Vec2 toView(Vec2 design) {
    if (GLView* view = Director::instance().openGLView()) return view->designToView(design);
    // No view yet: the design space is the frame, flipped to top-left origin.
    return {design.x, 768.0f - design.y};
}

void call(const std::function<void()>& fn) {
    if (fn) fn();
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Lifecycle lifecycle, std::unique_ptr<FrameShooter> shooter)
    : lifecycle_(std::move(lifecycle)), shooter_(std::move(shooter)) {}

HeadlessPlatform::~HeadlessPlatform() = default;

double HeadlessPlatform::now() const {
    return Director::instance().time();
}

void HeadlessPlatform::touch(TouchPhase phase, Vec2 design) {
    lastTouch_ = toView(design);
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

void HeadlessPlatform::cancelTouch() {
    EventDispatcher::instance().dispatchTouch(TouchPhase::Cancelled, lastTouch_);
}

void HeadlessPlatform::pressKey(KeyCode code) {
    EventDispatcher::instance().dispatchKey(code, true);
    EventDispatcher::instance().dispatchKey(code, false);
}

ShotResult HeadlessPlatform::shot(const std::string& pngFile) {
    if (!shooter_) return ShotResult::NoRenderer;
    return shooter_->shoot(pngFile) ? ShotResult::Written : ShotResult::Failed;
}

void HeadlessPlatform::enterBackground() {
    call(lifecycle_.enterBackground);
}

void HeadlessPlatform::enterForeground() {
    call(lifecycle_.enterForeground);
}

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
    while (runner.beforeFrame()) {
        runFrame();
        runner.afterDraw();
    }
    return 0;
}

}  // namespace engine::headless
