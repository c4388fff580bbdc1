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
    node.setContentSize(Director::instance().winSize());
    node.setIgnoreAnchorForPosition(true);
    node.setAnchorPoint({0.5f, 0.5f});
}

// The readable form of a mangled type name ("Level_screen").
std::string demangle(const char* mangled) {
    int status = 0;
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
    EventDispatcher& events = EventDispatcher::instance();
    if (enabled && touchListener_ == 0) {
        TouchListener l;
        l.onBegan = [this](const Touch& t) { return onTouchBegan(t); };
        l.onMoved = [this](const Touch& t) { onTouchMoved(t); };
        l.onEnded = [this](const Touch& t) { onTouchEnded(t); };
        l.onCancelled = [this](const Touch& t) { onTouchCancelled(t); };
        touchListener_ = events.addTouchListener(this, std::move(l));
    } else if (!enabled && touchListener_ != 0) {
        events.removeListener(touchListener_);
        touchListener_ = 0;
    }
}

void Layer::setKeyboardEnabled(bool enabled) {
    EventDispatcher& events = EventDispatcher::instance();
    if (enabled && keyListener_ == 0) {
        KeyboardListener l;
        l.onKeyPressed = [this](KeyCode c) { onKeyPressed(c); };
        l.onKeyReleased = [this](KeyCode c) { onKeyReleased(c); };
        keyListener_ = events.addKeyboardListener(this, std::move(l));
    } else if (!enabled && keyListener_ != 0) {
        events.removeListener(keyListener_);
        keyListener_ = 0;
    }
}

bool Layer::onTouchBegan(const Touch&) {
    return true;
}
void Layer::onTouchMoved(const Touch&) {}
void Layer::onTouchEnded(const Touch&) {}
void Layer::onTouchCancelled(const Touch&) {}
void Layer::onKeyPressed(KeyCode) {}
void Layer::onKeyReleased(KeyCode) {}

void Layer::onExit() {
    Node::onExit();
    // Node::onExit removed every listener of this layer, the built-in ones too.
    touchListener_ = 0;
    keyListener_ = 0;
}

}  // namespace engine
