/*
 * Composes, applies and inverts 2D affine transforms, finds the bounds of a transformed rectangle,
 * and recovers the decimal value behind a float. Inversion and point mapping work in double and
 * round to float at the end.
 */
#include "engine/core/math.h"

#include <algorithm>

#include "engine/core/float_text.h"

namespace engine {

Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    // The inner shift passes through the outer matrix: scale by 2 after a move by 5 moves by 10.
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Vec2 Affine::apply(Vec2 p) const {
    // Computed in double so that a transform and its inverse round-trip exactly
    // for the magnitudes the game uses.
    const double x = p.x, y = p.y;
    return {static_cast<float>(a * x + c * y + tx), static_cast<float>(b * x + d * y + ty)};
}

Affine Affine::inverse() const {
    const double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    // Only an exact zero counts as singular; a tiny determinant still gets divided by.
    if (det == 0.0) return identity();
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    Affine r;
    r.a = static_cast<float>(ia);
    r.b = static_cast<float>(ib);
    r.c = static_cast<float>(ic);
    r.d = static_cast<float>(id);
    // Undoes the shift after the matrix: scale 2 with tx 10 inverts to scale 0.5 with tx -5.
    r.tx = static_cast<float>(-(ia * tx + ic * ty));
    r.ty = static_cast<float>(-(ib * tx + id * ty));
    return r;
}

Rect Affine::applyToRect(const Rect& r) const {
    // Rotation or a negative scale can make any corner the extreme one, so all four are mapped.
    const Vec2 p[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                       apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

double decimalValue(float v) {
    double out = static_cast<double>(v);
    // The float overload picks the digits, so 0.2f passes through "0.2". If parsing fails, out
    // keeps the plain widened value.
    parseWholeDouble(shortestText(v), out);
    return out;
}

}  // namespace engine
