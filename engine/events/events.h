// engine/events/events.h - touches, keys and the event dispatcher.
//
// One touch at a time (the mouse or the first finger) and key presses. Touch
// listeners are bound to a node and ordered by the scene graph: the node drawn
// on top gets the touch first. A listener that returns true from its began
// callback claims the touch and receives its moved, ended and cancelled
// callbacks. A claiming listener with swallow set stops the listeners after
// it from seeing the touch at all. Listeners end when their node leaves the
// running tree. No touch is delivered while a scene transition runs.
//
// The director's overlay (engine/director/director.h) comes first: its
// listeners hear every touch and key before the scene's, in the same
// drawing order among themselves, and they still hear while a transition
// runs (when the scene's do not). A keyboard listener with swallowKeys set
// stops the listeners after it from hearing the key; the repeats and the
// release of a key whose press it swallowed go to it alone, and to nobody
// once it has ended, so a key that closed an overlay never reaches the game
// halfway.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/deferred_list.h"
#include "engine/core/math.h"
#include "engine/core/node.h"

namespace engine {

// Key codes. The back key (Android's back button; Escape or Backspace on the
// desktop) is code 6. Other keys carry their own codes.
enum class KeyCode : int {
    None = 0,
    Back = 6,
    Menu = 15,
    Enter = 35,
    Space = 59,
    Left = 26,
    Right = 27,
    Up = 28,
    Down = 29,
    // Letters A..Z are 124 + 0..25; digits 0..9 are 76 + 0..9.
    A = 124,
    Digit0 = 76,
    Other = 999,
};

// A touch: its location in view pixels (origin top left, as the device
// reports it) and, converted, in the design space (origin bottom left).
class Touch {
public:
    Touch() = default;
    Touch(int id, Vec2 viewLocation, Vec2 glLocation)
        : id_(id), view_(viewLocation), gl_(glLocation) {}
    int id() const { return id_; }
    Vec2 locationInView() const { return view_; }
    // Design-space location (what the director's convertToGL gives).
    Vec2 location() const { return gl_; }

private:
    int id_ = 0;
    Vec2 view_{};
    Vec2 gl_{};
};

struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;
    bool swallowTouches = false;
};

struct KeyboardListener {
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
    bool swallowKeys = false;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class EventDispatcher {
public:
    static EventDispatcher& instance();

    // Registers a listener bound to `owner` with scene-graph priority.
    // Returns an id usable with removeListener.
    int addTouchListener(Node* owner, TouchListener listener);
    int addKeyboardListener(Node* owner, KeyboardListener listener);
    void removeListener(int id);
    // Removes every listener bound to `owner` (not its children).
    void removeListenersFor(const Node* owner);

    // Global switch for event dispatch (on by default).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // Entry points of the input backends. `viewLocation` is in view pixels;
    // the director converts it to GL. Touches are dropped while a transition
    // runs or dispatch is off; a touch that began is always closed (ended or
    // cancelled go to the listeners that claimed it). Keys are dropped in the
    // same cases.
    void dispatchTouch(TouchPhase phase, Vec2 viewLocation, int id = 0);
    void dispatchKey(KeyCode code, bool pressed);
    // Closes the touch in progress, if any: its claiming listeners get their
    // cancelled callback (the director calls it when a transition starts).
    void cancelActiveTouch();
    // True while a touch or key is being delivered: whatever a listener
    // asks for meanwhile was asked for by a person.
    bool isDispatching() const { return dispatching_ > 0; }

    // Forgets every listener (tests and shutdown).
    void reset();
    std::size_t listenerCount() const;

private:
    struct Entry;
    struct EntryIsDead {
        bool operator()(const std::shared_ptr<Entry>& e) const;
    };
    using EntryList = DeferredList<std::shared_ptr<Entry>, EntryIsDead>;
    // Binds `entry` to `owner` and registers it; `caller` names the refusal.
    int add(Node* owner, std::shared_ptr<Entry> entry, const char* caller);
    // Marks the listeners that match dead and drops them from both lists.
    template <class Match>
    void removeMatching(Match match);
    // Listeners of running nodes of the running scene, top-most first.
    // The overlay's first, then (unless `overlayOnly`) the scene's.
    std::vector<std::shared_ptr<Entry>> inPriorityOrder(bool touch, bool overlayOnly = false) const;
    void deliverToClaimed(TouchPhase phase, const Touch& touch);
    EntryList entries_;
    EntryList claimed_;
    int nextId_ = 1;
    bool enabled_ = true;
    bool touchActive_ = false;
    int touchId_ = 0;
    Vec2 lastTouchView_{};
    int dispatching_ = 0;
    // Keys whose press a swallowing listener took, and that listener.
    std::vector<std::pair<KeyCode, std::shared_ptr<Entry>>> heldKeys_;
};

}  // namespace engine
