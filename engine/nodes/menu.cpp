// engine/nodes/menu.cpp - image buttons and the menu that routes touches to them.
#include "engine/nodes/menu.h"

#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/render/render_list.h"
#include "engine/system/file_utils.h"

namespace engine {

namespace {

// True when the node and every ancestor are visible.
bool visibleOnScreen(const Node* node) {
    // Checked up to the root because a menu under a hidden parent may still be marked visible
    // itself.
    for (const Node* n = node; n; n = n->parent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

}  // namespace

// --- MenuItem ---------------------------------------------------------------

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (or its whole scene); keep both the
    // item and the callback alive until it returns.
    NodePtr keep = weak_from_this().lock();
    // Calling a copy lets the callback replace itself through setCallback() without destroying the
    // function that is running.
    MenuCallback cb = callback_;
    cb(this);
}

// --- MenuItemImage --------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     MenuCallback cb) {
    MenuItemImage* item = createNode<MenuItemImage>();
    if (!item) return nullptr;
    item->setAnchorPoint({0.5f, 0.5f});
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemImage::setNormalImage(const std::string& file) {
    normal_ = file;
    // Only the normal image sets the size, so the touch area and the drawn quad keep it while the
    // selected image shows.
    setContentSize(assetImageSize(file));
}

void MenuItemImage::setSelectedImage(const std::string& file) {
    selected_ = file;
}

std::string MenuItemImage::imageFile() const {
    // Without a selected image the button goes on showing its normal one while held.
    return isSelected() && !selected_.empty() ? selected_ : normal_;
}

void MenuItemImage::draw(RenderList& out, const Affine& world, float alpha) const {
    const std::string file = imageFile();
    if (file.empty()) return;
    TextureKey key;
    key.kind = TextureKey::Kind::Image;
    key.file = file;
    out.add(key, makeQuad(world, contentSize(), tintColor(color(), alpha)));
}

// --- Menu -------------------------------------------------------------------

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithItems(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* menu = createNode<Menu>();
    if (!menu) return nullptr;
    for (MenuItem* item : items) {
        // Null entries, such as a button whose creation failed, are skipped.
        if (item) menu->addChild(item);
    }
    return menu;
}

bool Menu::init() {
    if (!Node::init()) return false;
    const Size win = Director::instance().winSize();
    setContentSize(win);
    setIgnoreAnchorForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    // With the anchor ignored, this point is the menu's origin: in a 960 x 640 window it is (480,
    // 320), so an item at (0, 0) sits in the centre.
    setPosition(win.width * 0.5f, win.height * 0.5f);
    return true;
}

MenuItem* Menu::itemAt(Vec2 worldPoint) const {
    const std::vector<NodePtr>& kids = children();
    // Top-most first: the item drawn last wins where items overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Tested in the item's own space, where its content rectangle starts at (0, 0).
        const Vec2 local = item->convertToNodeSpace(worldPoint);
        const Size s = item->contentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::onEnter() {
    Node::onEnter();
    TouchListener l;
    l.swallowTouches = true;
    l.onBegan = [this](const Touch& t) {
        if (!enabled_ || !visibleOnScreen(this)) return false;
        MenuItem* item = itemAt(t.location());
        if (!item) return false;
        // Held as a handle because the item may be removed before the touch ends; the handlers
        // below check for null.
        tracked_ = NodeHandle(item);
        item->setSelected(true);
        return true;
    };
    l.onMoved = [this](const Touch& t) {
        // The static cast holds because onBegan stores only what itemAt() returned.
        if (auto* item = static_cast<MenuItem*>(tracked_.get())) {
            // Sliding off the item shows it released; sliding back on selects it again.
            item->setSelected(itemAt(t.location()) == item);
        }
    };
    l.onEnded = [this](const Touch& t) {
        auto* item = static_cast<MenuItem*>(tracked_.get());
        tracked_ = NodeHandle();
        if (!item) return;
        // Asked again at the end, so a menu or item disabled during the touch is not activated.
        const bool over = enabled_ && itemAt(t.location()) == item;
        item->setSelected(false);
        // Comes last because the callback may remove the item or the whole scene; the selection
        // and the handle are already reset, and no member is used afterwards.
        if (over) item->activate();
    };
    l.onCancelled = [this](const Touch&) {
        // A cancelled touch only undoes the highlight; the callback does not run.
        if (auto* item = static_cast<MenuItem*>(tracked_.get())) item->setSelected(false);
        tracked_ = NodeHandle();
    };
    // Node::onExit removes this listener when the menu leaves the running tree.
    EventDispatcher::instance().addTouchListener(this, std::move(l));
}

}  // namespace engine
