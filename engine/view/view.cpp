// engine/view/view.cpp - frame size, design size and the exact fit.
#include "engine/view/view.h"

#include "engine/system/log.h"

namespace engine {

void View::setFrameSize(Size frame) {
    if (frame.width <= 0 || frame.height <= 0) return;
    frame_ = frame;
}

void View::setDesignSize(Size design) {
    if (design.width <= 0 || design.height <= 0) {
        log("setDesignSize: %gx%g is not a usable size; ignored", static_cast<double>(design.width),
            static_cast<double>(design.height));
        return;
    }
    design_ = design;
}

// Both directions work from the two sizes in double and round once, rather
// than through rounded float factors, so that they stay exact inverses.
Vec2 View::viewToDesign(Vec2 view) const {
    const double dw = design_.width, dh = design_.height;
    const double fw = frame_.width, fh = frame_.height;
    return {static_cast<float>(view.x * dw / fw), static_cast<float>(dh - view.y * dh / fh)};
}

Vec2 View::designToView(Vec2 design) const {
    const double dw = design_.width, dh = design_.height;
    const double fw = frame_.width, fh = frame_.height;
    return {static_cast<float>(design.x * fw / dw), static_cast<float>((dh - design.y) * fh / dh)};
}

}  // namespace engine
