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

private:
    struct Entry {
        Node* target;
        ActionPtr action;
        uint64_t startFrame;  // the director's frame count when started
        bool dead;
    };
    // Drops dead entries; their actions are freed after the list is whole.
    void compact();
    std::vector<Entry> entries_;
    bool updating_ = false;
};

}  // namespace engine
