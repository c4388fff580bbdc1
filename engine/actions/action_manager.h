// engine/actions/action_manager.h - runs every node's actions each frame.
//
// Actions advance in the order they were started. An action started during a
// frame first advances on the next frame's tick. Finished actions are removed
// at once. Only actions of running nodes advance; when a node leaves the
// running tree its actions are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/action.h"

namespace engine {

class ActionManager {
public:
    static ActionManager& instance();

    Action* add(Node* target, ActionPtr action);
    void removeAllFor(const Node* target);
    void remove(Action* action);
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
        bool dead;
    };
    // Drops dead entries; their actions are freed after the list is whole.
    void compact();
    // Marks entry `i` dead, noting when it is the one advancing right now.
    void markDead(std::size_t i);
    std::vector<Entry> entries_;
    bool updating_ = false;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current_ = kNone;  // index of the entry advancing now
    bool currentStopped_ = false;
};

}  // namespace engine
