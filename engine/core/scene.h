// engine/core/scene.h - Scene and Layer.
//
// A Scene is the root of a tree the director runs. A Layer is a full-screen
// node (content size = the design size) that may receive touches and keys
// through its own virtual handlers once they are switched on. Both place
// their origin at their position; their anchor point is only the pivot for
// scale and rotation, so a layer with anchor (0.5, 1.0) shrinks towards its
// top edge with the top edge fixed.
#pragma once

#include "engine/core/node.h"
#include "engine/events/events.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    // The class name of the scene's first layer child, for the trace.
    std::string layerClassName() const;
};

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
    // The dynamic class name of game subclasses ("Level_screen"); "" for Layer.
    std::string className() const override;

    // The layer's built-in touch handling: when on, a listener with
    // scene-graph priority (not swallowing) calls the four handlers below.
    // The switch holds across leaving the tree and coming back: the listener
    // ends with the layer's exit and is registered again on its next entry.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchWanted_; }
    // The layer's built-in keyboard handling: when on, onKeyPressed and
    // onKeyReleased receive every key. Holds across re-entry, as touches do.
    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keysWanted_; }

    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    virtual void onKeyPressed(KeyCode code);
    virtual void onKeyReleased(KeyCode code);

    void onEnter() override;
    void onExit() override;

private:
    void registerTouchListener();
    void registerKeyListener();

    bool touchWanted_ = false;
    bool keysWanted_ = false;
    int touchListener_ = 0;
    int keyListener_ = 0;
};

}  // namespace engine
