// engine/actions/action_manager.cpp - one list of actions in start order.
#include "engine/actions/action_manager.h"

#include "engine/core/node.h"
#include "engine/director/director.h"

namespace engine {

ActionManager& ActionManager::instance() {
    // Never destroyed: nodes freed at process exit still find it.
    static auto* manager = new ActionManager();
    return *manager;
}

ActionHandle ActionManager::add(Node* target, ActionPtr action) {
    if (!target || !action) return {};
    action->start(target);
    const uint64_t generation = ++lastGeneration_;
    entries_.push_back(
        {target, std::move(action), Director::instance().frameCount(), generation, false});
    return ActionHandle(generation);
}

void ActionManager::markDead(std::size_t i) {
    entries_.items()[i].dead = true;
    if (i == current_) currentStopped_ = true;
}

void ActionManager::removeAllFor(const Node* target) {
    bool any = false;
    const std::vector<Entry>& entries = entries_.items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].target == target && !entries[i].dead) {
            markDead(i);
            any = true;
        }
    }
    if (any) entries_.sweep();
}

void ActionManager::remove(ActionHandle handle) {
    if (handle.id() == 0) return;
    const std::vector<Entry>& entries = entries_.items();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].generation == handle.id() && !entries[i].dead) {
            markDead(i);
            entries_.sweep();
            return;
        }
    }
}

Action* ActionManager::find(ActionHandle handle) const {
    if (handle.id() == 0) return nullptr;
    for (const Entry& e : entries_.items()) {
        if (e.generation == handle.id()) return e.dead ? nullptr : e.action.get();
    }
    return nullptr;
}

int ActionManager::runningCountFor(const Node* target) const {
    int count = 0;
    for (const Entry& e : entries_.items()) {
        if (e.target == target && !e.dead) ++count;
    }
    return count;
}

void ActionManager::update(double dt) {
    if (entries_.inPass()) return;
    DeferredList<Entry, EntryIsDead>::Pass pass(entries_);
    std::vector<Entry>& entries = entries_.items();
    const uint64_t frame = Director::instance().frameCount();
    // Actions started during this update sit past `count` and wait for the
    // next frame. The vector may grow meanwhile, so index it afresh each time.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        if (entries[i].dead || entries[i].startFrame >= frame) continue;
        Node* target = entries[i].target;
        if (!target->isRunning() || Director::instance().isLeaving(target)) continue;
        // Keeps the node alive while its action runs, even if a callback
        // removes it from the tree.
        NodePtr keep = target->weak_from_this().lock();
        Action* action = entries[i].action.get();
        current_ = i;
        currentStopped_ = false;
        action->step(dt);
        current_ = kNone;
        currentStopped_ = false;
        if (action->done()) entries[i].dead = true;
    }
}

void ActionManager::reset() {
    current_ = kNone;
    currentStopped_ = false;
    entries_.clear();
}

std::size_t ActionManager::size() const {
    return entries_.liveCount();
}

// --- handles --------------------------------------------------------------------

Action* ActionHandle::get() const {
    return ActionManager::instance().find(*this);
}

}  // namespace engine
