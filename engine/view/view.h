// engine/view/view.h - the view: the surface the game is shown on, and the
// design space stretched over it.
//
// The design size is the space the game lays itself out in (1024 x 768
// unless the game sets another); the frame size is the surface's size in
// pixels, which the backend reports (engine/platform/platform.h). The design
// is stretched over the whole frame by independent horizontal and vertical
// factors (exact fit): no border, no cropping. Holds no drawing state.
//
// Promises:
// - viewToDesign and designToView are the one conversion between view
//   pixels (origin top left) and the design space (origin bottom left), and
//   exact inverses of each other for frame sizes such as 800 x 600 or
//   1280 x 800.
// - A size that is not positive is ignored, with one log line for a design
//   size (a frame size of 0 comes from a minimised window and is expected).
#pragma once

#include "engine/core/math.h"

namespace engine {

// The design size and the frame size of a view nobody has sized yet.
inline constexpr Size kDefaultDesignSize{1024, 768};

class View {
public:
    Size frameSize() const { return frame_; }
    void setFrameSize(Size frame);
    Size designSize() const { return design_; }
    void setDesignSize(Size design);
    float scaleX() const { return frame_.width / design_.width; }
    float scaleY() const { return frame_.height / design_.height; }
    // View pixels (origin top left) -> design space (origin bottom left).
    Vec2 viewToDesign(Vec2 view) const;
    // Design space -> view pixels; the exact inverse of viewToDesign.
    Vec2 designToView(Vec2 design) const;

private:
    Size frame_ = kDefaultDesignSize;
    Size design_ = kDefaultDesignSize;
};

}  // namespace engine
