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

Action* ActionManager::add(Node* target, ActionPtr action) {
    if (!target || !action) return nullptr;
    Action* raw = action.get();
    raw->start(target);
    entries_.push_back({target, std::move(action), Director::instance().frameCount(), false});
    return raw;
}

void ActionManager::markDead(std::size_t i) {
    entries_[i].dead = true;
    if (i == current_) currentStopped_ = true;
}

void ActionManager::removeAllFor(const Node* target) {
    bool any = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].target == target && !entries_[i].dead) {
            markDead(i);
            any = true;
        }
    }
    if (any && !updating_) compact();
}

void ActionManager::remove(Action* action) {
    if (!action) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].action.get() == action && !entries_[i].dead) {
            markDead(i);
            if (!updating_) compact();
            return;
        }
    }
}

int ActionManager::runningCountFor(const Node* target) const {
    int count = 0;
    for (const Entry& e : entries_) {
        if (e.target == target && !e.dead) ++count;
    }
    return count;
}

void ActionManager::update(double dt) {
    if (updating_) return;
    updating_ = true;
    const uint64_t frame = Director::instance().frameCount();
    // Actions started during this update sit past `count` and wait for the
    // next frame. The vector may grow meanwhile, so index it afresh each time.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (entries_[i].dead || entries_[i].startFrame >= frame) continue;
        Node* target = entries_[i].target;
        if (!target->isRunning() || Director::instance().isLeaving(target)) continue;
        // Keeps the node alive while its action runs, even if a callback
        // removes it from the tree.
        NodePtr keep = target->weak_from_this().lock();
        Action* action = entries_[i].action.get();
        current_ = i;
        currentStopped_ = false;
        action->step(dt);
        current_ = kNone;
        currentStopped_ = false;
        if (action->done()) entries_[i].dead = true;
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    std::vector<ActionPtr> finished;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].dead) {
            finished.push_back(std::move(entries_[i].action));
        } else {
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
    }
    entries_.resize(kept);
    // Freed last: an action's callback may own things whose release comes
    // back here.
    finished.clear();
}

void ActionManager::reset() {
    std::vector<Entry> old;
    old.swap(entries_);
    updating_ = false;
    current_ = kNone;
    currentStopped_ = false;
    old.clear();
}

std::size_t ActionManager::size() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) n += e.dead ? 0 : 1;
    return n;
}

}  // namespace engine
