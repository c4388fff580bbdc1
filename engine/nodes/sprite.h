// engine/nodes/sprite.h - a node that shows one image file.
//
// The sprite's content size is the pixel size of the image file as read from
// its header. A missing or unreadable image gives a neutral placeholder size
// and one log line naming the file (once per file); it never fails. Changing
// the image keeps position, scale, anchor and everything else; only the
// content size follows the new image.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace engine {

class Sprite : public Node {
public:
    // Creates a sprite showing `file` (autoreleased). Anchor (0.5, 0.5).
    static Sprite* create(const std::string& file);
    bool initWithFile(const std::string& file);

    // Shows another image file on the same sprite.
    void setImage(const std::string& file);
    const std::string& image() const { return file_; }

    const char* typeName() const override { return "Sprite"; }
    std::string imageFile() const override { return file_; }
    void draw(RenderList& out, const Affine& world, float alpha) const override;

private:
    std::string file_;
};

}  // namespace engine
