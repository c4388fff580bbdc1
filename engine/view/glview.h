// engine/view/glview.h - the drawing surface and the design resolution.
//
// The frame size is the device screen (or window) in pixels. With the
// exact-fit policy the design space is stretched over the whole frame by
// independent horizontal and vertical factors: no border, no cropping.
#pragma once

#include <string>

#include "engine/core/math.h"

namespace engine {

struct GLContextAttrs {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

enum class ResolutionPolicy { ExactFit };

class GLView {
public:
    // Creates a view named `name` over the platform's current frame size.
    static GLView* create(const std::string& name);
    // The attributes the application asked for (set before the view exists).
    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs glContextAttrs();
    // Frame size that views created from now on get (set by the platform).
    static void setDefaultFrameSize(Size frame);

    const std::string& name() const { return name_; }
    Size frameSize() const { return frame_; }
    void setFrameSize(Size frame);
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size designResolutionSize() const { return design_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // View pixels (origin top left) -> design space (origin bottom left).
    Vec2 viewToDesign(Vec2 view) const;
    // Design space -> view pixels; the exact inverse of viewToDesign.
    Vec2 designToView(Vec2 design) const;

private:
    void updateScale();
    std::string name_;
    Size frame_{1024, 768};
    Size design_{1024, 768};
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
};

}  // namespace engine
