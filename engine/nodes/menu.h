// engine/nodes/menu.h - image buttons and the menu that holds them.
//
// A MenuItemImage shows its normal image, or its selected image while a
// touch that began on it is held. A Menu is a full-screen node (origin at its
// position, like a layer) whose items are its children. The menu claims and
// swallows a touch only when the touch begins on an enabled, visible item of
// an enabled, visible menu; it activates the item (runs its callback) when
// the touch ends on that same item. A menu that is disabled ignores touches.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {

class MenuItem;
using MenuCallback = std::function<void(MenuItem* sender)>;

class MenuItem : public Node {
public:
    void setCallback(MenuCallback cb) { callback_ = std::move(cb); }
    void activate();
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    virtual void setSelected(bool s) { selected_ = s; }
    bool isSelected() const { return selected_; }
    const char* typeName() const override { return "MenuItem"; }

private:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

class MenuItemImage : public MenuItem {
public:
    // Creates a button (autoreleased). Anchor (0.5, 0.5). The content size
    // is the normal image's size.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 MenuCallback cb);
    void setNormalImage(const std::string& file);
    void setSelectedImage(const std::string& file);
    const std::string& normalImage() const { return normal_; }
    const std::string& selectedImage() const { return selected_; }

    std::string imageFile() const override;
    void draw(RenderList& out, const Affine& world, float alpha) const override;

private:
    std::string normal_;
    std::string selected_;
};

class Menu : public Node {
public:
    // Creates a menu holding `items` (autoreleased), positioned at the centre
    // of the design space by default.
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    bool init() override;

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    const char* typeName() const override { return "Menu"; }
    void onEnter() override;

private:
    MenuItem* itemAt(Vec2 worldPoint) const;
    bool enabled_ = true;
    NodeHandle tracked_;
};

}  // namespace engine
