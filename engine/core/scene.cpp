// engine/core/scene.cpp - Scene and Layer.
#include "engine/core/scene.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "engine/director/director.h"

namespace engine {

namespace {

// Full-screen set-up shared by scenes and layers: design size, origin at the
// position, anchor only as the pivot.
void makeFullScreen(Node& node) {
    // The size is copied from the director's view at init, so a later change of the design size
    // does not resize existing scenes and layers.
    node.setContentSize(Director::instance().winSize());
    node.setIgnoreAnchorForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
}

// The readable form of a mangled type name ("Level_screen").
std::string demangle(const char* mangled) {
    int status = 0;
    // With null buffer arguments the function allocates its result with malloc, so the text is
    // copied into a string before the free below. On failure the result is null, the mangled name
    // is used instead, and freeing null does nothing.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && readable) ? readable : mangled;
    std::free(readable);
    return out;
}

}  // namespace

// --- Scene ------------------------------------------------------------------

Scene* Scene::create() {
    return createNode<Scene>();
}

bool Scene::init() {
    if (!Node::init()) return false;
    makeFullScreen(*this);
    return true;
}

std::string Scene::layerClassName() const {
    for (const NodePtr& child : children()) {
        // Only direct children are searched, and the first layer ends the search even when its own
        // name is empty.
        if (auto* layer = dynamic_cast<const Layer*>(child.get())) return layer->className();
    }
    return {};
}

// --- Layer ------------------------------------------------------------------

Layer* Layer::create() {
    return createNode<Layer>();
}

bool Layer::init() {
    if (!Node::init()) return false;
    makeFullScreen(*this);
    return true;
}

std::string Layer::className() const {
    if (typeid(*this) == typeid(Layer)) return {};
    return demangle(typeid(*this).name());
}

void Layer::setTouchEnabled(bool enabled) {
    // The wish is kept apart from the listener id, because onExit clears the id while the wish
    // must survive until the next onEnter.
    touchWanted_ = enabled;
    if (enabled) {
        // This also works before the layer is running: the dispatcher skips listeners whose owner
        // is not running, and onEnter then finds the id set and adds no second one.
        registerTouchListener();
    } else if (touchListener_ != 0) {
        EventDispatcher::instance().removeListener(touchListener_);
        touchListener_ = 0;
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    keysWanted_ = enabled;
    if (enabled) {
        registerKeyListener();
    } else if (keyListener_ != 0) {
        EventDispatcher::instance().removeListener(keyListener_);
        keyListener_ = 0;
    }
}

void Layer::registerTouchListener() {
    // Ids start at 1, so 0 means none. Without this check a second enable would deliver each touch
    // twice and lose the first id.
    if (touchListener_ != 0) return;
    TouchListener l;
    l.onBegan = [this](const Touch& t) { return onTouchBegan(t); };
    l.onMoved = [this](const Touch& t) { onTouchMoved(t); };
    l.onEnded = [this](const Touch& t) { onTouchEnded(t); };
    l.onCancelled = [this](const Touch& t) { onTouchCancelled(t); };
    touchListener_ = EventDispatcher::instance().addTouchListener(this, std::move(l));
}

void Layer::registerKeyListener() {
    if (keyListener_ != 0) return;
    KeyboardListener l;
    l.onKeyPressed = [this](KeyCode c) { onKeyPressed(c); };
    l.onKeyReleased = [this](KeyCode c) { onKeyReleased(c); };
    keyListener_ = EventDispatcher::instance().addKeyboardListener(this, std::move(l));
}

bool Layer::onTouchBegan(const Touch&) {
    // Claiming by default lets a subclass that overrides only onTouchEnded still receive it;
    // listeners underneath hear the touch too, since swallowTouches stays false.
    return true;
}
void Layer::onTouchMoved(const Touch&) {}
void Layer::onTouchEnded(const Touch&) {}
void Layer::onTouchCancelled(const Touch&) {}
void Layer::onKeyPressed(KeyCode) {}
void Layer::onKeyReleased(KeyCode) {}

void Layer::onEnter() {
    Node::onEnter();
    // Back in the tree after an exit: the switches that are on register again.
    if (touchWanted_) registerTouchListener();
    if (keysWanted_) registerKeyListener();
}

void Layer::onExit() {
    Node::onExit();
    // Node::onExit removed every listener of this layer, the built-in ones too.
    touchListener_ = 0;
    // A stale id would make the register methods return early on re-entry, leaving the layer
    // without input.
    keyListener_ = 0;
}

}  // namespace engine
