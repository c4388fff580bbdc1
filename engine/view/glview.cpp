// engine/view/glview.cpp - frame size, design resolution and the exact fit.
#include "engine/view/glview.h"

#include <memory>
#include <vector>

#include "engine/system/log.h"

namespace engine {

namespace {

GLContextAttrs gAttrs;
Size gDefaultFrame{1024, 768};

// Views live until the process ends; the director and the platform keep
// plain pointers to them.
std::vector<std::unique_ptr<GLView>>& views() {
    static auto* all = new std::vector<std::unique_ptr<GLView>>();
    return *all;
}

}  // namespace

GLView* GLView::create(const std::string& name) {
    auto view = std::make_unique<GLView>();
    view->name_ = name;
    view->frame_ = gDefaultFrame;
    view->design_ = gDefaultFrame;
    view->updateScale();
    views().push_back(std::move(view));
    return views().back().get();
}

void GLView::setGLContextAttrs(const GLContextAttrs& attrs) {
    gAttrs = attrs;
}

GLContextAttrs GLView::glContextAttrs() {
    return gAttrs;
}

void GLView::setDefaultFrameSize(Size frame) {
    if (frame.width <= 0 || frame.height <= 0) {
        log("setDefaultFrameSize: %gx%g is not a usable size; keeping %gx%g",
            static_cast<double>(frame.width), static_cast<double>(frame.height),
            static_cast<double>(gDefaultFrame.width), static_cast<double>(gDefaultFrame.height));
        return;
    }
    gDefaultFrame = frame;
}

void GLView::setFrameSize(Size frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    frame_ = frame;
    updateScale();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    if (w <= 0 || h <= 0) {
        log("setDesignResolutionSize: %gx%g is not a usable size; ignored", static_cast<double>(w),
            static_cast<double>(h));
        return;
    }
    design_ = {w, h};
    updateScale();
}

void GLView::updateScale() {
    // Exact fit: each axis stretched on its own over the whole frame.
    scaleX_ = frame_.width / design_.width;
    scaleY_ = frame_.height / design_.height;
}

// Both directions work from the two sizes in double and round once, rather
// than through the rounded float factors, so that they stay exact inverses of
// each other for frame sizes such as 800 x 600 or 1280 x 800.
Vec2 GLView::viewToDesign(Vec2 view) const {
    const double dw = design_.width, dh = design_.height;
    const double fw = frame_.width, fh = frame_.height;
    return {static_cast<float>(view.x * dw / fw), static_cast<float>(dh - view.y * dh / fh)};
}

Vec2 GLView::designToView(Vec2 design) const {
    const double dw = design_.width, dh = design_.height;
    const double fw = frame_.width, fh = frame_.height;
    return {static_cast<float>(design.x * fw / dw), static_cast<float>((dh - design.y) * fh / dh)};
}

}  // namespace engine
