// engine/actions/action_manager.h - runs every node's actions each frame.
//
// Actions advance in the order they were started. An action started during a
// frame first advances on the next frame's tick. Finished actions are removed
// at once. Only actions of running nodes advance; when a node leaves the
// running tree its actions are dropped. Each started action gets a new
// generation number; its ActionHandle finds it only while it runs.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/action.h"
#include "engine/core/deferred_list.h"
#include "engine/core/node.h"

namespace engine {

class ActionManager {
public:
    static ActionManager& instance();

    ActionHandle add(Node* target, ActionPtr action);
    void removeAllFor(const Node* target);
    // Stops the action `handle` names; nothing when it has already ended.
    void remove(ActionHandle handle);
    // The running action `handle` names, or nullptr.
    Action* find(ActionHandle handle) const;
    int runningCountFor(const Node* target) const;
    // Advances every action of running targets by dt.
    void update(double dt);
    void reset();
    std::size_t size() const;
    // True while an action advances after it was stopped from inside its own
    // step (a callback in it stopped its node's actions or removed the node).
    // Combining actions check it so that nothing after that callback runs.
    bool isCurrentStopped() const { return currentStopped_; }

private:
    struct Entry {
        Node* target;
        ActionPtr action;
        uint64_t startFrame;  // the director's frame count when started
        uint64_t generation;  // what handles to this action carry
        bool dead;
    };
    struct EntryIsDead {
        bool operator()(const Entry& e) const { return e.dead; }
    };
    // Marks entry `i` dead, noting when it is the one advancing right now.
    void markDead(std::size_t i);
    DeferredList<Entry, EntryIsDead> entries_;
    uint64_t lastGeneration_ = 0;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current_ = kNone;  // index of the entry advancing now
    bool currentStopped_ = false;
};

}  // namespace engine
