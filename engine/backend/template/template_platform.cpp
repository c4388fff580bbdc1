// The template backend: a fixed clock, input straight to the dispatcher,
// frames collected as a renderer would draw them.
#include "engine/backend/template/template_platform.h"

#include <cstdio>
#include <utility>

#include "engine/director/director.h"
#include "engine/render/render_list.h"
#include "engine/script/runner.h"
#include "engine/trace/trace.h"

namespace engine::template_backend {

HostAnswer TemplateHost::call(const HostRequest& request) {
    trace::emit("host", {{"method", trace::str(std::string(request.method))},
                         {"sig", trace::str(std::string(request.signature))}});
    return {};
}

TemplatePlatform::TemplatePlatform(Parts parts) : parts_(std::move(parts)) {}

bool TemplatePlatform::stepFrame() {
    // The director runs the frame's input, actions and schedules, then calls
    // drawFrame(). A port that can be closed returns false once it is.
    Director::instance().stepFrame(1.0 / kFramesPerSecond);
    return true;
}

void TemplatePlatform::touch(TouchPhase phase, Vec2 design) {
    // A device reports touches in its own pixels; the dispatcher takes view
    // pixels (the design space stretched over viewSize()).
    lastTouch_ = Director::instance().view().designToView(design);
    EventDispatcher::instance().dispatchTouch(phase, lastTouch_);
}

void TemplatePlatform::touchDown(Vec2 design) {
    touch(TouchPhase::Began, design);
}

void TemplatePlatform::touchMove(Vec2 design) {
    touch(TouchPhase::Moved, design);
}

void TemplatePlatform::touchUp(Vec2 design) {
    touch(TouchPhase::Ended, design);
}

void TemplatePlatform::cancelTouch() {
    EventDispatcher::instance().dispatchTouch(TouchPhase::Cancelled, lastTouch_);
}

void TemplatePlatform::pressKey(KeyCode code) {
    EventDispatcher::instance().dispatchKey(code, true);
    EventDispatcher::instance().dispatchKey(code, false);
}

void TemplatePlatform::drawFrame(const FrameInfo& frame) {
    // What a renderer draws: the outgoing scene under the incoming one while
    // a transition runs (frame.progress says how far), each as quads of one
    // texture per command, in order.
    RenderList list;
    if (frame.outgoing) collectDrawCommands(*frame.outgoing, list);
    if (frame.scene) collectDrawCommands(*frame.scene, list);
    ++framesDrawn_;
    lastQuads_ = list.quadCount();
}

void TemplatePlatform::enterBackground() {
    if (parts_.lifecycle.enterBackground) parts_.lifecycle.enterBackground();
}

void TemplatePlatform::enterForeground() {
    if (parts_.lifecycle.enterForeground) parts_.lifecycle.enterForeground();
}

int runScript(const script::Script& script, TemplatePlatform& platform) {
    if (script.error) {
        std::fprintf(stderr, "%s\n", script.error->message.c_str());
        return 2;
    }
    script::Runner runner(script, platform);
    while (runner.beforeFrame()) {
        if (!platform.stepFrame()) break;
        runner.afterDraw();
    }
    return 0;
}

}  // namespace engine::template_backend
