// engine/core/node.cpp - the scene-graph node: tree, transform, lifecycle.
#include "engine/core/node.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

#include "engine/actions/action.h"
#include "engine/actions/action_manager.h"
#include "engine/events/events.h"
#include "engine/scheduler/scheduler.h"
#include "engine/system/log.h"

namespace engine {

namespace {

long gLiveNodes = 0;
uint64_t gArrivalCounter = 0;

// The pool lives for the whole process (never destroyed), so nodes freed at
// exit never reach a singleton that is already gone.
std::vector<NodePtr>& pool() {
    static auto* nodes = new std::vector<NodePtr>();
    return *nodes;
}

// A local transform kept in double: conversions chain these through every
// ancestor and round to float once at the end, so that a point taken to node
// space and back comes within one float step of where it started (rounding
// at every ancestor used to add a step per level).
struct PreciseAffine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    // this * o: applies `o` first, then `this`.
    PreciseAffine operator*(const PreciseAffine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    void apply(double& x, double& y) const {
        const double nx = a * x + c * y + tx;
        y = b * x + d * y + ty;
        x = nx;
    }
    // The inverse (identity when singular, like Affine::inverse).
    PreciseAffine inverse() const {
        const double det = a * d - b * c;
        if (det == 0.0) return {};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Affine toFloat() const {
        Affine t;
        t.a = static_cast<float>(a);
        t.b = static_cast<float>(b);
        t.c = static_cast<float>(c);
        t.d = static_cast<float>(d);
        t.tx = static_cast<float>(tx);
        t.ty = static_cast<float>(ty);
        return t;
    }
};

// Rotation and scale about the origin, then a shift by `-pivot`, then a move
// by `offset`: offset * R * S * translate(-pivot).
PreciseAffine composeLocal(Vec2 offset, Vec2 pivot, float rotation, float sx, float sy) {
    double cs = 1.0, sn = 0.0;
    if (rotation != 0.0f) {
        const double rad = static_cast<double>(rotation) * std::numbers::pi / 180.0;
        cs = std::cos(rad);
        sn = std::sin(rad);
    }
    // Clockwise in y-up space: x' = x cos + y sin, y' = -x sin + y cos.
    const double a = cs * sx, b = -sn * sx, c = sn * sy, d = cs * sy;
    return {
        a, b, c, d, offset.x - (a * pivot.x + c * pivot.y), offset.y - (b * pivot.x + d * pivot.y)};
}

// The node's local transform (node space -> parent space) in double.
PreciseAffine localTransform(const Node& n) {
    const Vec2 anchor = n.anchorPoint();
    const Size size = n.contentSize();
    const Vec2 anchorPx{anchor.x * size.width, anchor.y * size.height};
    const Vec2 offset = n.ignoresAnchorForPosition() ? n.position() + anchorPx : n.position();
    return composeLocal(offset, anchorPx, n.rotation(), n.scaleX(), n.scaleY());
}

// Node space -> world space, through every ancestor, in double.
PreciseAffine worldTransform(const Node& n) {
    PreciseAffine t = localTransform(n);
    for (const Node* up = n.parent(); up; up = up->parent()) t = localTransform(*up) * t;
    return t;
}

}  // namespace

// --- NodeHandle -------------------------------------------------------------

NodeHandle::NodeHandle(const Node* n) {
    if (n) ref_ = const_cast<Node*>(n)->weak_from_this();
}

Node* NodeHandle::get() const {
    return ref_.lock().get();
}

// --- autorelease pool -------------------------------------------------------

void autorelease(NodePtr node) {
    if (node) pool().push_back(std::move(node));
}

void drainAutoreleasePool() {
    // Freeing a node may free others; take the batch out first so that the
    // pool is never modified while it is being cleared.
    while (!pool().empty()) {
        std::vector<NodePtr> batch;
        batch.swap(pool());
        batch.clear();
    }
}

// --- Node -------------------------------------------------------------------

Node::Node() {
    ++gLiveNodes;
}

Node::~Node() {
    for (const NodePtr& child : children_) child->parent_ = nullptr;
    ActionManager::instance().removeAllFor(this);
    Scheduler::instance().unscheduleAllFor(this);
    EventDispatcher::instance().removeListenersFor(this);
    --gLiveNodes;
}

long Node::liveCount() {
    return gLiveNodes;
}

Node* Node::create() {
    return createNode<Node>();
}

bool Node::init() {
    return true;
}

void Node::addChild(Node* child, int z, int tag) {
    assert(child && "addChild: null child");
    if (!child) {
        log("addChild: the child is null; nothing added");
        return;
    }
    assert(!child->parent_ && "addChild: the child already has a parent");
    if (child->parent_) {
        log("addChild: the child already has a parent; nothing added");
        return;
    }
    bool cycle = false;
    for (const Node* up = this; up && !cycle; up = up->parent_) cycle = up == child;
    assert(!cycle && "addChild: a node cannot become its own descendant");
    if (cycle) {
        log("addChild: a node cannot become its own descendant; nothing added");
        return;
    }
    NodePtr owned = child->weak_from_this().lock();
    assert(owned && "addChild: the child was not made by createNode");
    if (!owned) {
        log("addChild: the child was not created by the engine; nothing added");
        return;
    }
    child->z_ = z;
    if (tag != kNoTag) child->tag_ = tag;
    child->orderOfArrival_ = ++gArrivalCounter;
    child->parent_ = this;
    children_.push_back(std::move(owned));
    childrenDirty_ = true;
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child) {
    if (!child || child->parent_ != this) return;
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const NodePtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Keep the child alive until it is fully detached.
    NodePtr keep = *it;
    if (child->running_) child->onExit();
    // onExit may have changed the list; look the child up again.
    it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeAllChildren() {
    std::vector<NodePtr> old;
    old.swap(children_);
    for (const NodePtr& child : old) {
        if (child->running_) child->onExit();
        child->parent_ = nullptr;
    }
}

const std::vector<NodePtr>& Node::children() const {
    sortChildren();
    return children_;
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const NodePtr& l, const NodePtr& r) {
        if (l->z_ != r->z_) return l->z_ < r->z_;
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
}

Node* Node::childByTag(int tag) const {
    for (const NodePtr& child : children()) {
        if (child->tag_ == tag) return child.get();
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    z_ = z;
    if (parent_) parent_->childrenDirty_ = true;
}

// --- transform ----------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    return localTransform(*this).toFloat();
}

Affine Node::parentToNodeTransform() const {
    return localTransform(*this).inverse().toFloat();
}

Affine Node::nodeToWorldTransform() const {
    return worldTransform(*this).toFloat();
}

Affine Node::worldToNodeTransform() const {
    return worldTransform(*this).inverse().toFloat();
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    // Undo each ancestor's transform from the root down, in double, rounding
    // once: the mirror of convertToWorldSpace, which applies them bottom up.
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
    double x = world.x, y = world.y;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        localTransform(**it).inverse().apply(x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    double x = local.x, y = local.y;
    for (const Node* n = this; n; n = n->parent_) localTransform(*n).apply(x, y);
    return {static_cast<float>(x), static_cast<float>(y)};
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// --- actions ----------------------------------------------------------------

ActionHandle Node::runAction(ActionPtr action) {
    if (!action) {
        log("runAction: the action is null; nothing started");
        return {};
    }
    return ActionManager::instance().add(this, std::move(action));
}

void Node::stopAllActions() {
    ActionManager::instance().removeAllFor(this);
}

void Node::stopAction(ActionHandle action) {
    ActionManager::instance().remove(this, action);
}

int Node::numberOfRunningActions() const {
    return ActionManager::instance().runningCountFor(this);
}

// --- scheduling ---------------------------------------------------------------

void Node::schedule(const std::string& key, TimerFn fn, double interval, int repeat, double delay) {
    Scheduler::instance().schedule(this, key, std::move(fn), interval, repeat, delay);
}

void Node::scheduleOnce(const std::string& key, TimerFn fn, double delay) {
    Scheduler::instance().schedule(this, key, std::move(fn), 0.0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    Scheduler::instance().unschedule(this, key);
}

void Node::unscheduleAll() {
    Scheduler::instance().unscheduleAllFor(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Scheduler::instance().isScheduled(this, key);
}

// --- lifecycle ----------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    // Copy: a child's onEnter may add or remove siblings.
    const std::vector<NodePtr> kids = children();
    for (const NodePtr& child : kids) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onExit() {
    const std::vector<NodePtr> kids = children();
    for (const NodePtr& child : kids) {
        if (child->running_) child->onExit();
    }
    running_ = false;
    stopAllActions();
    unscheduleAll();
    EventDispatcher::instance().removeListenersFor(this);
}

void Node::setRunningRecursive(bool running) {
    if (running && !running_) onEnter();
    if (!running && running_) onExit();
}

void Node::draw(RenderList&, const Affine&, float) const {}

}  // namespace engine
