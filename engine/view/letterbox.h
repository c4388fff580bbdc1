// engine/view/letterbox.h - where the design is drawn on a surface, and where
// a finger or a mouse on that surface lands in the design.
//
// A surface (a window, a page's canvas) has two sizes: its points, the unit
// mouse positions come in (window points, CSS pixels), and its pixels, what
// is drawn (device pixels: the points times the device pixel ratio). The
// design is drawn into the largest box of its aspect ratio that fits the
// pixels, in whole pixels, centred, with black bars around it.
//
// Promises:
// - pixelBox() is the box the renderer draws into (engine/backend/sdl/
//   renderer.h takes it from here); pointBox() is the same box in points.
// - A pointer lands on the design point drawn under it, whatever the shape
//   of the surface and its pixel ratio: given in points (a mouse) or as a
//   fraction of the surface (a finger, as touch screens report them). The
//   view point it gives is relative to the box, in points, as the event
//   dispatcher takes it; toDesign() is the director's own conversion of it.
// - The bars take no input: a press that begins there (or off the surface)
//   lands nowhere. A pointer already down keeps its place when it slides
//   into a bar, outside the box (so a press that slides off a button at the
//   edge presses nothing).
// - Sizes that are not positive give the whole surface as the box and no
//   press lands; nothing divides by zero.
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace engine {

// A box in whole pixels, origin top left.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const PixelBox&) const = default;
};

class Letterbox {
public:
    Letterbox() = default;
    // `points` and `pixels` are the surface's sizes; `design` the game's.
    Letterbox(Size design, Size points, Size pixels);

    Size design() const { return design_; }
    Size points() const { return points_; }
    Size pixels() const { return pixels_; }
    PixelBox pixelBox() const { return pixelBox_; }
    Rect pointBox() const { return pointBox_; }

    // A finger's fraction of the surface (0..1 over its whole width and
    // height) -> surface points.
    Vec2 pointAtFraction(Vec2 fraction) const;
    // Surface points -> the view's point (relative to the box, in points),
    // wherever it is: for a pointer that is already down.
    Vec2 viewAt(Vec2 point) const;
    // A press at surface points: the view's point, or nothing in the bars
    // and off the surface.
    std::optional<Vec2> pressAt(Vec2 point) const;
    // The view's point -> the design (origin bottom left, y up).
    Vec2 toDesign(Vec2 view) const;
    // The design point -> where it is drawn, in surface points (for drivers
    // that press a design point as a mouse would).
    Vec2 pointOf(Vec2 design) const;

private:
    Size design_;
    Size points_;
    Size pixels_;
    PixelBox pixelBox_;
    Rect pointBox_;
    bool usable_ = false;
};

// A screen's physical size as a person states it: its diagonal in inches,
// taken at whatever shape the surface has, or its width and height in
// millimetres (which win when both are given). Neither: unknown.
struct ScreenSize {
    float diagonalInches = 0.0f;
    Size millimetres;
    bool known() const;
    // The surface's size in millimetres, for a surface of `surface` points
    // (square points); {0, 0} when unknown or the surface is empty.
    Size on(Size surface) const;
};

// Millimetres per design point when `design` is letterboxed on a surface of
// `surfaceMm` millimetres: the design's box fits the surface by the smaller
// factor. 0 when either size is not positive.
float millimetresPerPoint(Size design, Size surfaceMm);

}  // namespace engine
