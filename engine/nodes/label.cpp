// engine/nodes/label.cpp - a line of text, measured by the backend's text measurer.
#include "engine/nodes/label.h"

#include "engine/render/render_list.h"
#include "engine/render/text_measurer.h"

namespace engine {

// Keeps a text, its font and its size together with the content size measured from them, and draws
// by queueing a text key with a quad of that size, so a changed text must be measured again before
// it is drawn.
Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Label* label = createNode<Label>();
    if (!label) return nullptr;
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(colors::white);
    label->text_ = text;
    label->font_ = fontFile;
    label->fontSize_ = fontSize;
    label->updateSize();
    return label;
}

void Label::setString(const std::string& text) {
    // An unchanged text is not measured again, so setting the same string every frame stays cheap.
    if (text == text_) return;
    text_ = text;
    updateSize();
}

void Label::updateSize() {
    setContentSize(measureText(font_, fontSize_, text_));
}

void Label::draw(RenderList& out, const Affine& world, float alpha) const {
    if (text_.empty()) return;
    TextureKey key;
    key.kind = TextureKey::Kind::Text;
    key.file = font_;
    key.text = text_;
    key.fontSize = fontSize_;
    out.add(key, makeQuad(world, contentSize(), tintColor(color(), alpha)));
}

}  // namespace engine
