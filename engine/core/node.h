// engine/core/node.h - the scene-graph node.
//
// A Node has a transform (position, anchor point, per-axis scale, rotation in
// degrees clockwise), opacity, colour, visibility, a z-order, a tag and a
// content size. Children are owned by their parent; the game holds plain
// non-owning pointers. A freshly created node sits in the autorelease pool
// until the end of the frame: if nobody adopted it by then, it is freed.
//
// Promises:
// - Children are drawn by ascending z-order; equal z keeps the order of adding.
// - boundingBox() is the content rectangle in the parent's space.
// - convertToNodeSpace() and convertToWorldSpace() are exact inverses.
// - When a node leaves the running tree (removed, or its scene ends), its
//   actions, scheduled callbacks and event listeners end with it, for the
//   node and all its descendants. Nothing bound to it runs afterwards.
// - A node's actions and timers only advance while it is in the running tree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Action;
class Node;
class RenderList;
using ActionPtr = std::unique_ptr<Action>;
using NodePtr = std::shared_ptr<Node>;

inline constexpr int kNoTag = -1;
inline constexpr int kRepeatForever = -1;

// A weak handle to a node: safe to keep in callbacks that may outlive it.
class NodeHandle {
public:
    NodeHandle() = default;
    explicit NodeHandle(const Node* n);
    // The node, or nullptr once it has been freed.
    Node* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<Node> ref_;
};

// A handle to a started action: the slot the action holds in the action
// manager's table and the generation of that slot when it started. A slot
// goes to a new action only after its old one has ended, and then with the
// next generation, so a stale handle never reaches the action started in its
// place. Safe to keep after the action or its node has gone.
class ActionHandle {
public:
    ActionHandle() = default;
    // The action while it runs, or nullptr once it has ended or was stopped.
    Action* get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    friend class ActionManager;
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    ActionHandle(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}
    uint32_t slot_ = kNoSlot;
    uint32_t generation_ = 0;
};

// Scheduled callback: receives the elapsed frame time in seconds.
using TimerFn = std::function<void(float dt)>;

class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Creates a plain node (autoreleased).
    static Node* create();

    // Base set-up; subclasses call it first. Returns false on failure.
    virtual bool init();

    // --- tree -------------------------------------------------------------
    // Adds `child` (which must have no parent) at z-order `z` with `tag`
    // (kNoTag keeps the child's own tag). Null is ignored with a log line.
    void addChild(Node* child, int z = 0, int tag = kNoTag);
    void removeChild(Node* child);
    void removeFromParent();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    // Children sorted in drawing order (z, then order of adding).
    const std::vector<NodePtr>& children() const;
    Node* childByTag(int tag) const;
    // True while the node is part of the running scene's tree.
    bool isRunning() const { return running_; }

    // --- transform --------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    // When set, the position places the node's origin and the anchor is only
    // the pivot of scale and rotation (layers and scenes do this).
    void setIgnoreAnchorForPosition(bool v) { ignoreAnchorForPosition_ = v; }
    bool ignoresAnchorForPosition() const { return ignoreAnchorForPosition_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Uniform scale; meaningful when both axes agree (returns scaleX).
    float scale() const { return scaleX_; }
    void setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }
    float rotation() const { return rotation_; }
    void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }

    // Local transform: node space -> parent space.
    Affine nodeToParentTransform() const;
    Affine parentToNodeTransform() const;
    // Node space -> world (scene) space, through every ancestor.
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle (0, 0, w, h) in the parent's space.
    Rect boundingBox() const;
    // The content rectangle in world (design-space screen) coordinates.
    Rect worldBoundingBox() const;

    // --- appearance -------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    // Changes the z-order among siblings (keeps the order-of-adding tie break).
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    void setTag(int t) { tag_ = t; }
    int tag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& name() const { return name_; }

    // --- actions ----------------------------------------------------------
    // Starts `action` on this node; it first advances on the next frame's
    // tick. Returns a handle to it (an empty one for null).
    ActionHandle runAction(ActionPtr action);
    void stopAllActions();
    // Stops the action `action` names if it still runs on this node. A stale
    // handle, or a handle to another node's action, does nothing.
    void stopAction(ActionHandle action);
    // Actions started and not yet finished.
    int numberOfRunningActions() const;

    // --- scheduling -------------------------------------------------------
    // Runs `fn` every `interval` seconds (0: every frame), `repeat` extra
    // times after the first (kRepeatForever: no end), first after `delay`.
    // Keys are per node; scheduling an existing key updates its interval.
    void schedule(const std::string& key, TimerFn fn, double interval = 0.0,
                  int repeat = kRepeatForever, double delay = 0.0);
    // Runs `fn` once, `delay` seconds from now; 0 means on the next frame.
    void scheduleOnce(const std::string& key, TimerFn fn, double delay);
    // Safe to call from inside the callback itself.
    void unschedule(const std::string& key);
    void unscheduleAll();
    bool isScheduled(const std::string& key) const;

    // --- lifecycle hooks ---------------------------------------------------
    virtual void onEnter();
    virtual void onExit();

    // --- description ------------------------------------------------------
    // Type word for dumps: "Node", "Scene", "Layer", "Sprite", ...
    virtual const char* typeName() const { return "Node"; }
    // The game's own class name for layers ("Level_screen"), else "".
    virtual std::string className() const { return {}; }
    // Image file a sprite or button shows now, else "".
    virtual std::string imageFile() const { return {}; }

    // Appends draw commands for this node only (not children). `world` is
    // this node's world transform, `alpha` the opacity multiplied down.
    virtual void draw(RenderList& out, const Affine& world, float alpha) const;

    // Number of Node objects alive in the process (for soak checks).
    static long liveCount();

private:
    friend class Director;
    friend class ActionManager;
    void setRunningRecursive(bool running);
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<NodePtr> children_;
    mutable bool childrenDirty_ = false;
    uint64_t orderOfArrival_ = 0;
    Vec2 position_{};
    Vec2 anchor_{0.0f, 0.0f};
    bool ignoreAnchorForPosition_ = false;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    Size contentSize_{};
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_{};
    int z_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    bool running_ = false;
    int runningActions_ = 0;  // kept by the action manager
};

// Holds new nodes until the end of the frame, so that a node that is created
// and never added to a parent is freed without a leak.
void autorelease(NodePtr node);
// Frees the pool's nodes nobody adopted. The director calls it every frame.
void drainAutoreleasePool();

// Creates a value-initialised T (members without an initialiser in a class
// without a constructor of its own start at zero), runs init(), and
// autoreleases it. Returns nullptr (and frees the object) when init() fails or
// memory runs out.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* obj = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!obj) return nullptr;
    std::shared_ptr<T> owner(obj);
    if (!obj->init()) return nullptr;
    autorelease(owner);
    return obj;
}

}  // namespace engine
