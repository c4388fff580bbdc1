// engine/nodes/label.h - a line of text in a TTF font.
//
// The content size comes from the font's real metrics (SDL2_ttf) for the text
// and size. A missing or corrupt font logs one line and falls back to an
// estimate (0.6 em per character, 1.2 em high); it never fails.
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
