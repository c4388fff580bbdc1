// engine/view/letterbox.cpp - the design's box on a surface, and pointers
// into it.
#include "engine/view/letterbox.h"

#include <algorithm>
#include <cmath>

#include "engine/view/view.h"

namespace engine {

// The box is settled in whole pixels first and then converted to points, so pointer tests use the
// same rounded edges as the drawing. A 1024x768 design on 1920x1080 pixels and 960x540 points gets
// fit 1.40625, pixel box {240, 0, 1440, 1080} and point box {120, 0, 720, 540}.
Letterbox::Letterbox(Size design, Size points, Size pixels)
    : design_(design), points_(points), pixels_(pixels) {
    const int w = static_cast<int>(pixels.width), h = static_cast<int>(pixels.height);
    // Both boxes start as the whole surface, clamped at zero, because the early return below
    // leaves them so.
    pixelBox_ = {0, 0, std::max(w, 0), std::max(h, 0)};
    pointBox_ = {0, 0, std::max(points.width, 0.0f), std::max(points.height, 0.0f)};
    usable_ = design.width > 0 && design.height > 0 && w > 0 && h > 0 && points.width > 0 &&
              points.height > 0;
    if (!usable_) return;
    const double fit =
        std::min(static_cast<double>(w) / design.width, static_cast<double>(h) / design.height);
    // A very thin design could round to zero; at least one pixel keeps the box non-empty.
    const int bw = std::max(1, static_cast<int>(std::lround(design.width * fit)));
    const int bh = std::max(1, static_cast<int>(std::lround(design.height * fit)));
    // When the leftover is odd, the integer division puts the extra pixel in the right or bottom
    // bar.
    pixelBox_ = {(w - bw) / 2, (h - bh) / 2, bw, bh};
    const double sx = points.width / static_cast<double>(w);
    const double sy = points.height / static_cast<double>(h);
    pointBox_ = {static_cast<float>(pixelBox_.x * sx), static_cast<float>(pixelBox_.y * sy),
                 static_cast<float>(bw * sx), static_cast<float>(bh * sy)};
}

Vec2 Letterbox::pointAtFraction(Vec2 fraction) const {
    return {fraction.x * points_.width, fraction.y * points_.height};
}

// Neither checked nor clamped: a point left of or above the box gives negative coordinates.
Vec2 Letterbox::viewAt(Vec2 point) const {
    return point - pointBox_.origin;
}

std::optional<Vec2> Letterbox::pressAt(Vec2 point) const {
    if (!usable_) return std::nullopt;
    // Half open: the first pixel past the box is a bar's.
    const Rect& b = pointBox_;
    // Written as a negated conjunction so that a NaN coordinate is rejected too.
    if (!(point.x >= b.minX() && point.x < b.maxX() && point.y >= b.minY() && point.y < b.maxY()))
        return std::nullopt;
    return viewAt(point);
}

Vec2 Letterbox::toDesign(Vec2 view) const {
    if (!usable_) return view;
    View v;
    v.setDesignSize(design_);
    v.setFrameSize(pointBox_.size);
    return v.viewToDesign(view);
}

// Adds back the box origin that viewAt() subtracts.
Vec2 Letterbox::pointOf(Vec2 design) const {
    if (!usable_) return design;
    View v;
    v.setDesignSize(design_);
    v.setFrameSize(pointBox_.size);
    return v.designToView(design) + pointBox_.origin;
}

bool ScreenSize::known() const {
    return (millimetres.width > 0 && millimetres.height > 0) || diagonalInches > 0;
}

Size ScreenSize::on(Size surface) const {
    if (millimetres.width > 0 && millimetres.height > 0) return millimetres;
    if (diagonalInches <= 0 || surface.width <= 0 || surface.height <= 0) return {};
    constexpr float kMillimetresPerInch = 25.4f;
    // A 10 inch diagonal over 800x600 points is 254 mm / 1000 = 0.254 mm per point, giving 203.2 x
    // 152.4 mm.
    const float perPoint =
        diagonalInches * kMillimetresPerInch / std::hypot(surface.width, surface.height);
    return {surface.width * perPoint, surface.height * perPoint};
}

float millimetresPerPoint(Size design, Size surfaceMm) {
    if (design.width <= 0 || design.height <= 0 || surfaceMm.width <= 0 || surfaceMm.height <= 0)
        return 0.0f;
    return std::min(surfaceMm.width / design.width, surfaceMm.height / design.height);
}

}  // namespace engine
