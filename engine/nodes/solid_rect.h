// engine/nodes/solid_rect.h - a rectangle of one colour.
//
// Fills its content rectangle (0, 0, w, h) with its colour, its opacity
// cascading as for any node. It samples no texture, so it costs no image
// and never fails to draw.
#pragma once

#include "engine/core/node.h"

namespace engine {

class SolidRect : public Node {
public:
    // Creates a rectangle of `size` in `color` (autoreleased), anchored at its
    // bottom-left corner.
    static SolidRect* create(Size size, Color4B color);

    const char* typeName() const override { return "SolidRect"; }
    void draw(RenderList& out, const Affine& world, float alpha) const override;
};

}  // namespace engine
