// engine/nodes/label.h - a line of text in a TTF font.
//
// The content size is the text's size in the font at that size, as the
// installed text measurer (engine/render/text_measurer.h) gives it: the
// font's real metrics with the SDL backend. A missing or corrupt font, or no
// measurer, falls back to an estimate (0.6 em per character, 1.2 em high);
// it never fails.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace engine {

class Label : public Node {
public:
    // Creates a label (autoreleased). Anchor (0.5, 0.5), colour white.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                                float fontSize);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    const std::string& fontFile() const { return font_; }
    float fontSize() const { return fontSize_; }

    const char* typeName() const override { return "Label"; }
    void draw(RenderList& out, const Affine& world, float alpha) const override;

private:
    void updateSize();
    std::string text_;
    std::string font_;
    float fontSize_ = 0.0f;
};

}  // namespace engine
