// engine/nodes/sprite.cpp - a node that shows one image file.
#include "engine/nodes/sprite.h"

#include "engine/render/render_list.h"
#include "engine/system/file_utils.h"

namespace engine {

Sprite* Sprite::create(const std::string& file) {
    Sprite* sprite = createNode<Sprite>();
    if (sprite) sprite->initWithFile(file);
    return sprite;
}

bool Sprite::initWithFile(const std::string& file) {
    setAnchorPoint({0.5f, 0.5f});
    setImage(file);
    return true;
}

void Sprite::setImage(const std::string& file) {
    file_ = file;
    // A missing image gets the placeholder size (and one log line).
    setContentSize(assetImageSize(file));
}

void Sprite::draw(RenderList& out, const Affine& world, float alpha) const {
    if (file_.empty()) return;
    TextureKey key;
    key.kind = TextureKey::Kind::Image;
    key.file = file_;
    out.add(key, makeQuad(world, contentSize(), tintColor(color(), alpha)));
}

}  // namespace engine
