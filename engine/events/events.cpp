// engine/events/events.cpp - the event dispatcher: scene-graph priority,
// claiming and swallowing of the single touch, and keys.
#include "engine/events/events.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/system/log.h"

namespace engine {

struct EventDispatcher::Entry {
    int id = 0;
    Node* owner = nullptr;  // valid while !dead: a node's destructor removes its listeners
    bool isTouch = false;
    TouchListener touch;
    KeyboardListener keys;
    bool dead = false;

    bool live() const { return !dead && owner->isRunning(); }
};

namespace {

// Appends `node` and its descendants in drawing order: children below zero
// first, then the node itself, then the other children.
void collectInDrawingOrder(const Node* node, std::vector<const Node*>& out) {
    const std::vector<NodePtr>& kids = node->children();
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i)
        collectInDrawingOrder(kids[i].get(), out);
    out.push_back(node);
    for (; i < kids.size(); ++i) collectInDrawingOrder(kids[i].get(), out);
}

}  // namespace

EventDispatcher& EventDispatcher::instance() {
    // Never destroyed: nodes freed at process exit still find it.
    static auto* dispatcher = new EventDispatcher();
    return *dispatcher;
}

int EventDispatcher::add(Node* owner, std::shared_ptr<Entry> entry, const char* caller) {
    assert(owner && "a listener needs a node to belong to");
    if (!owner) {
        log("%s: no node to bind the listener to; not added", caller);
        return 0;
    }
    entry->id = nextId_++;
    entry->owner = owner;
    const int id = entry->id;
    entries_.push_back(std::move(entry));
    return id;
}

int EventDispatcher::addTouchListener(Node* owner, TouchListener listener) {
    auto e = std::make_shared<Entry>();
    e->isTouch = true;
    e->touch = std::move(listener);
    return add(owner, std::move(e), "addTouchListener");
}

int EventDispatcher::addKeyboardListener(Node* owner, KeyboardListener listener) {
    auto e = std::make_shared<Entry>();
    e->keys = std::move(listener);
    return add(owner, std::move(e), "addKeyboardListener");
}

bool EventDispatcher::EntryIsDead::operator()(const std::shared_ptr<Entry>& e) const {
    return e->dead;
}

// Entries in the middle of a delivery stay alive through their shared
// pointers; marking them dead stops any further call. They are freed only
// once the lists are whole again: a listener's callback may own the last
// reference to a node, whose destructor comes back here.
template <class Match>
void EventDispatcher::removeMatching(Match match) {
    for (const auto& e : entries_.items()) {
        if (match(*e)) e->dead = true;
    }
    entries_.sweep();
    claimed_.sweep();
}

void EventDispatcher::removeListener(int id) {
    removeMatching([id](const Entry& e) { return e.id == id; });
}

void EventDispatcher::removeListenersFor(const Node* owner) {
    removeMatching([owner](const Entry& e) { return e.owner == owner; });
}

std::vector<std::shared_ptr<EventDispatcher::Entry>> EventDispatcher::inPriorityOrder(
    bool touch, bool overlayOnly) const {
    std::vector<std::shared_ptr<Entry>> out;
    std::unordered_map<const Node*, std::vector<std::shared_ptr<Entry>>> byOwner;
    for (const auto& e : entries_.items()) {
        if (e->isTouch == touch && !e->dead) byOwner[e->owner].push_back(e);
    }
    if (byOwner.empty()) return out;
    // The node drawn last is on top and hears first; one node's own
    // listeners keep the order in which they were added.
    const auto appendTree = [&](const Node* root) {
        std::vector<const Node*> order;
        collectInDrawingOrder(root, order);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            auto found = byOwner.find(*it);
            if (found == byOwner.end()) continue;
            out.insert(out.end(), found->second.begin(), found->second.end());
        }
    };
    appendTree(Director::instance().overlay());
    if (overlayOnly) return out;
    if (const Scene* scene = Director::instance().runningScene()) appendTree(scene);
    return out;
}

void EventDispatcher::deliverToClaimed(TouchPhase phase, const Touch& touch) {
    const std::vector<std::shared_ptr<Entry>> claimers = claimed_.items();
    for (const auto& e : claimers) {
        if (!e->live()) continue;
        NodePtr keep = e->owner->weak_from_this().lock();
        const auto& fn = phase == TouchPhase::Moved   ? e->touch.onMoved
                         : phase == TouchPhase::Ended ? e->touch.onEnded
                                                      : e->touch.onCancelled;
        if (fn) fn(touch);
    }
}

void EventDispatcher::dispatchTouch(TouchPhase phase, Vec2 viewLocation, int id) {
    Director& director = Director::instance();
    // A touch that began is always closed, even with dispatch off.
    if (!enabled_ && phase != TouchPhase::Ended && phase != TouchPhase::Cancelled) return;
    ++dispatching_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{dispatching_};
    // During a transition only the overlay hears a new touch.
    const bool sceneBlocked = director.isInTransition();
    const Touch touch(id, viewLocation, director.convertToGL(viewLocation));
    switch (phase) {
        case TouchPhase::Began: {
            if (touchActive_) {
                if (id != touchId_) return;  // one touch at a time
                cancelActiveTouch();
            }
            touchActive_ = true;
            touchId_ = id;
            lastTouchView_ = viewLocation;
            claimed_.clear();
            for (const auto& e : inPriorityOrder(true, sceneBlocked)) {
                if (!e->live() || !e->touch.onBegan) continue;
                NodePtr keep = e->owner->weak_from_this().lock();
                if (!e->touch.onBegan(touch) || e->dead) continue;
                claimed_.push_back(e);
                if (e->touch.swallowTouches) break;
            }
            return;
        }
        case TouchPhase::Moved:
            if (!touchActive_ || id != touchId_) return;
            lastTouchView_ = viewLocation;
            deliverToClaimed(TouchPhase::Moved, touch);
            return;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled:
            // A touch that began is always closed, even with dispatch off.
            if (!touchActive_ || id != touchId_) return;
            touchActive_ = false;
            deliverToClaimed(phase, touch);
            claimed_.clear();
            return;
    }
}

void EventDispatcher::cancelActiveTouch() {
    if (!touchActive_) return;
    touchActive_ = false;
    const Touch touch(touchId_, lastTouchView_, Director::instance().convertToGL(lastTouchView_));
    deliverToClaimed(TouchPhase::Cancelled, touch);
    claimed_.clear();
}

void EventDispatcher::dispatchKey(KeyCode code, bool pressed) {
    if (!enabled_) return;
    ++dispatching_;
    struct Done {
        int& depth;
        ~Done() { --depth; }
    } done{dispatching_};
    // A key held by a swallowing listener: its repeats and release are its
    // alone (and nobody's once it has ended).
    const auto held = std::find_if(heldKeys_.begin(), heldKeys_.end(),
                                   [code](const auto& h) { return h.first == code; });
    if (held != heldKeys_.end()) {
        const std::shared_ptr<Entry> owner = held->second;
        if (!pressed) heldKeys_.erase(held);
        if (!owner->live()) return;
        NodePtr keep = owner->owner->weak_from_this().lock();
        const auto& fn = pressed ? owner->keys.onKeyPressed : owner->keys.onKeyReleased;
        if (fn) fn(code);
        return;
    }
    // Keys are dropped while a transition runs, as touches are (the overlay
    // still hears them): the incoming scene is already running but must not
    // start another scene change midway, and a key pressed during the fade
    // is not delivered later.
    const bool sceneBlocked = Director::instance().isInTransition();
    for (const auto& e : inPriorityOrder(false, sceneBlocked)) {
        if (!e->live()) continue;
        NodePtr keep = e->owner->weak_from_this().lock();
        const auto& fn = pressed ? e->keys.onKeyPressed : e->keys.onKeyReleased;
        if (fn) fn(code);
        if (e->keys.swallowKeys) {
            if (pressed) heldKeys_.emplace_back(code, e);
            break;
        }
    }
}

void EventDispatcher::reset() {
    removeMatching([](const Entry&) { return true; });
    claimed_.clear();
    heldKeys_.clear();
    touchActive_ = false;
    enabled_ = true;
}

std::size_t EventDispatcher::listenerCount() const {
    return entries_.items().size();
}

}  // namespace engine
