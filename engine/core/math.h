// engine/core/math.h - small value types of the 2D engine.
//
// Vec2, Size, Rect, colours and a 2D affine transform. All are plain values
// with no allocation. Positions are in design points, origin at the bottom
// left, y up. Angles are degrees, positive clockwise.
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }

    // True when p lies inside or on the edge of the rectangle.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr bool operator==(const Color3B&) const = default;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color4B&) const = default;
};

namespace colors {
inline constexpr Color3B white{255, 255, 255};
inline constexpr Color3B black{0, 0, 0};
}  // namespace colors

// Affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr Affine identity() { return {}; }

    // this * other: applies `other` first, then `this`.
    Affine operator*(const Affine& o) const;
    Vec2 apply(Vec2 p) const;
    // Exact inverse for an invertible transform; identity when singular.
    Affine inverse() const;
    // Axis-aligned bounds of `r` after the transform.
    Rect applyToRect(const Rect& r) const;
};

// A float as the decimal number it was written as: 0.2f gives the double 0.2,
// not 0.20000000298. Durations go through it so that whole numbers of frames
// of 1/60 s add up to them exactly.
double decimalValue(float v);

// How close a sum of frame times must come to a duration given as a float to
// count as having reached it. Summed frames of 1/60 s carry rounding of about
// 1e-16, and a duration computed in float (1.0f / 60, 1.0f / 3) lies up to
// one float step (6e-8 of it) above the whole number of frames it stands for;
// both stay far below a frame.
constexpr double reachSlack(double duration) {
    return 1e-9 + (duration > 0.0 ? duration : 0.0) * 1.5e-7;
}

}  // namespace engine
