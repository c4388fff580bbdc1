// engine/render/render_list.h - what a frame draws, independent of the backend.
//
// Drawing a scene walks its tree in drawing order and collects textured quads
// with their final (design-space) corners. The SDL backend turns them into
// batched SDL_RenderGeometry calls; the headless backend ignores them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Node;

// Identifies what a quad samples: an image file, or a text rendered in a font.
struct TextureKey {
    enum class Kind { Image, Text, Solid } kind = Kind::Image;
    std::string file;       // image file, or the font file for text
    std::string text;       // text for Kind::Text
    float fontSize = 0.0f;  // for Kind::Text
    bool operator==(const TextureKey&) const = default;
};

struct Quad {
    // Corners in design space, in the order bottom-left, bottom-right,
    // top-right, top-left of the source image.
    Vec2 corner[4];
    // Texture coordinates (0..1, v = 0 at the image's top) for each corner.
    Vec2 uv[4];
    Color4B color;  // tint and alpha
    bool additive = false;
    bool operator==(const Quad&) const = default;
};

struct DrawCommand {
    TextureKey texture;
    std::vector<Quad> quads;  // consecutive quads of one texture
    bool operator==(const DrawCommand&) const = default;
};

class RenderList {
public:
    // Appends a quad, merging it into the previous command when it samples the
    // same texture (that is the batching the backend relies on).
    void add(const TextureKey& key, const Quad& quad);
    const std::vector<DrawCommand>& commands() const { return commands_; }
    std::size_t quadCount() const;
    void clear() { commands_.clear(); }
    // Same commands, quads and corners: the two lists draw the same pixels.
    bool operator==(const RenderList&) const = default;

private:
    std::vector<DrawCommand> commands_;
};

// Collects the quads of `root` and its visible descendants in drawing order.
void collectDrawCommands(const Node& root, RenderList& out);

// Builds the quad that covers a node's content rectangle (0, 0, w, h) under
// `world`, with full texture coordinates.
Quad makeQuad(const Affine& world, Size size, Color4B color);

// A node's colour with its cascaded opacity (0..1) as the alpha byte.
Color4B tintColor(Color3B color, float alpha);

}  // namespace engine
