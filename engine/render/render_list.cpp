// engine/render/render_list.cpp - collecting a frame's quads in drawing order.
#include "engine/render/render_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {

// Only neighbouring quads with equal keys are merged, because joining distant ones would change
// what covers what. Keys A, A, B, A make three commands.
void RenderList::add(const TextureKey& key, const Quad& quad) {
    if (commands_.empty() || !(commands_.back().texture == key)) {
        commands_.push_back({key, {}});
    }
    commands_.back().quads.push_back(quad);
}

std::size_t RenderList::quadCount() const {
    std::size_t n = 0;
    for (const DrawCommand& c : commands_) n += c.quads.size();
    return n;
}

namespace {

// Draws `node` and its visible descendants: children below zero, the node,
// then the other children. Opacity multiplies down the tree.
void visit(const Node& node, const Affine& parentWorld, float parentAlpha, RenderList& out) {
    // A hidden node hides its whole subtree, whatever its children's own visibility.
    if (!node.isVisible()) return;
    const Affine world = parentWorld * node.nodeToParentTransform();
    const float alpha = parentAlpha * (static_cast<float>(node.opacity()) / 255.0f);
    const std::vector<NodePtr>& kids = node.children();
    std::size_t i = 0;
    // Needs children sorted by z order: the scan stops at the first one at zero or above, and the
    // rest are drawn over the node.
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i) visit(*kids[i], world, alpha, out);
    node.draw(out, world, alpha);
    for (; i < kids.size(); ++i) visit(*kids[i], world, alpha, out);
}

}  // namespace

void collectDrawCommands(const Node& root, RenderList& out) {
    visit(root, Affine::identity(), 1.0f, out);
}

// Corners run from the origin along the width, then up the height. The v coordinate is 1 at height
// 0 and 0 at full height, so it runs opposite to y.
Quad makeQuad(const Affine& world, Size size, Color4B color) {
    Quad q;
    q.corner[0] = world.apply({0, 0});
    q.corner[1] = world.apply({size.width, 0});
    q.corner[2] = world.apply({size.width, size.height});
    q.corner[3] = world.apply({0, size.height});
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {1, 0};
    q.uv[3] = {0, 0};
    q.color = color;
    return q;
}

Color4B tintColor(Color3B color, float alpha) {
    // Clamping first keeps the rounded value within a byte: 0.5 gives 127.5, stored as 128.
    const float a = std::clamp(alpha, 0.0f, 1.0f) * 255.0f;
    return {color.r, color.g, color.b, static_cast<uint8_t>(std::lround(a))};
}

}  // namespace engine
