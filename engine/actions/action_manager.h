// engine/actions/action_manager.h - runs every node's actions each frame.
//
// Actions advance in the order they were started. An action started during a
// frame first advances on the next frame's tick. Finished and stopped actions
// stop counting at once. Only actions of running nodes advance; when a node
// leaves the running tree its actions are dropped.
//
// Each action holds a slot of a table for as long as it is started; its
// ActionHandle is that slot and the slot's generation. Looking a handle up is
// one index and one comparison. A slot is reused only once its action has been
// freed, and each reuse takes the next generation, so old handles stay stale.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/node.h"

namespace engine {

class ActionManager {
public:
    static ActionManager& instance();

    // Starts `action` on `target` (both must be non-null).
    ActionHandle add(Node* target, ActionPtr action);
    void removeAllFor(const Node* target);
    // Stops the action `handle` names if it runs on `target`; nothing when it
    // has ended or belongs to another node.
    void remove(const Node* target, ActionHandle handle);
    // The running action `handle` names, or nullptr.
    Action* find(ActionHandle handle) const;
    int runningCountFor(const Node* target) const;
    // Advances every action of running targets by dt.
    void update(double dt);
    void reset();
    // The number of running actions.
    std::size_t size() const { return running_; }
    // True while an action advances after it was stopped from inside its own
    // step (a callback in it stopped its node's actions or removed the node).
    // Combining actions check it so that nothing after that callback runs.
    bool isCurrentStopped() const { return currentStopped_; }

private:
    struct Slot {
        Node* target = nullptr;
        ActionPtr action;         // set from start until the slot is freed
        uint64_t startFrame = 0;  // the director's frame count when started
        uint32_t generation = 1;  // what handles to the current action carry
        bool running = false;     // started, and neither finished nor stopped
    };
    static constexpr uint32_t kNone = UINT32_MAX;

    // The slot `handle` names while its action runs, else nullptr.
    const Slot* running(ActionHandle handle) const;
    // Ends the action in slot `s` (it stays in the table until freeSlots()).
    void end(uint32_t s);
    // Frees the actions that ended, unless an update runs (it frees them when
    // it ends).
    void sweep();
    // Frees every ended action and its slot, and drops the slots from the
    // start order.
    void freeSlots();

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;   // slots to reuse, the latest freed last
    std::vector<uint32_t> order_;  // slots in use, in start order
    std::vector<uint32_t> ended_;  // slots whose action ended and is not freed yet
    std::size_t parked_ = 0;       // ended slots, action freed, still in order_
    static constexpr std::size_t kParkedSlack = 64;
    std::size_t running_ = 0;
    bool updating_ = false;
    uint32_t current_ = kNone;  // the slot whose action advances now
    bool currentStopped_ = false;
};

}  // namespace engine
