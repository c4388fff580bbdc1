// engine/nodes/solid_rect.cpp - a rectangle of one colour.
#include "engine/nodes/solid_rect.h"

#include "engine/render/render_list.h"

namespace engine {

SolidRect* SolidRect::create(Size size, Color4B color) {
    auto* r = createNode<SolidRect>();
    r->setAnchorPoint({0, 0});
    r->setContentSize(size);
    r->setColor({color.r, color.g, color.b});
    // Alpha is kept as the node's opacity, which reaches draw through its alpha argument.
    r->setOpacity(color.a);
    return r;
}

void SolidRect::draw(RenderList& out, const Affine& world, float alpha) const {
    // The key names no image; the quad alone carries the size and colour.
    out.add(TextureKey{TextureKey::Kind::Solid, {}, {}, 0.0f},
            makeQuad(world, contentSize(), tintColor(color(), alpha)));
}

}  // namespace engine
