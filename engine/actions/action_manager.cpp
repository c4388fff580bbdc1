// engine/actions/action_manager.cpp - a table of action slots and their start
// order.
#include "engine/actions/action_manager.h"

#include <cassert>

#include "engine/core/node.h"
#include "engine/director/director.h"

namespace engine {

namespace {

// Marks a walk over the start order; freeing ended slots waits for its end.
class UpdateGuard {
public:
    explicit UpdateGuard(bool& updating) : updating_(updating) { updating_ = true; }
    ~UpdateGuard() { updating_ = false; }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    bool& updating_;
};

}  // namespace

ActionManager& ActionManager::instance() {
    // Never destroyed: nodes freed at process exit still find it.
    static auto* manager = new ActionManager();
    return *manager;
}

ActionHandle ActionManager::add(Node* target, ActionPtr action) {
    assert(target && "an action needs a target");
    assert(action && "Node::runAction refuses a null action before it gets here");
    if (!target || !action) return {};
    action->start(target);
    uint32_t s = 0;
    if (free_.empty()) {
        s = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        s = free_.back();
        free_.pop_back();
    }
    Slot& slot = slots_[s];
    slot.target = target;
    slot.action = std::move(action);
    slot.startFrame = Director::instance().frameCount();
    slot.running = true;
    order_.push_back(s);
    ++target->runningActions_;
    ++running_;
    return {s, slot.generation};
}

const ActionManager::Slot* ActionManager::running(ActionHandle handle) const {
    if (handle.slot_ >= slots_.size()) return nullptr;
    const Slot& slot = slots_[handle.slot_];
    return slot.running && slot.generation == handle.generation_ ? &slot : nullptr;
}

void ActionManager::end(uint32_t s) {
    Slot& slot = slots_[s];
    if (!slot.running) return;
    slot.running = false;
    --slot.target->runningActions_;
    --running_;
    ended_.push_back(s);
    if (s == current_) currentStopped_ = true;
}

void ActionManager::sweep() {
    if (updating_) return;
    // Outside an update an ended action is freed at once. Its slot leaves the
    // start order, which takes a walk over it, at the end of the next update,
    // or here once the ended slots outnumber the running ones.
    if (parked_ + ended_.size() > running_ + kParkedSlack) {
        freeSlots();
        return;
    }
    std::vector<ActionPtr> finished;
    finished.reserve(ended_.size());
    for (const uint32_t s : ended_) {
        finished.push_back(std::move(slots_[s].action));
        slots_[s].target = nullptr;
    }
    parked_ += ended_.size();
    ended_.clear();
    // Freed last: freeing one may come back here.
    finished.clear();
}

void ActionManager::freeSlots() {
    // The actions are freed last: freeing one may come back here (a callback
    // that held the last reference to a node stops that node's actions).
    std::vector<ActionPtr> finished;
    std::size_t kept = 0;
    for (const uint32_t s : order_) {
        Slot& slot = slots_[s];
        if (slot.running) {
            order_[kept++] = s;
            continue;
        }
        if (slot.action) finished.push_back(std::move(slot.action));
        slot.target = nullptr;
        ++slot.generation;
        free_.push_back(s);
    }
    order_.resize(kept);
    ended_.clear();
    parked_ = 0;
    finished.clear();
}

void ActionManager::removeAllFor(const Node* target) {
    if (!target || target->runningActions_ == 0) return;
    for (const uint32_t s : order_) {
        if (slots_[s].target == target) end(s);
    }
    sweep();
}

void ActionManager::remove(const Node* target, ActionHandle handle) {
    const Slot* slot = running(handle);
    if (!slot || slot->target != target) return;
    end(handle.slot_);
    sweep();
}

Action* ActionManager::find(ActionHandle handle) const {
    const Slot* slot = running(handle);
    return slot ? slot->action.get() : nullptr;
}

int ActionManager::runningCountFor(const Node* target) const {
    return target ? target->runningActions_ : 0;
}

void ActionManager::update(double dt) {
    if (updating_) return;
    {
        UpdateGuard guard(updating_);
        const uint64_t frame = Director::instance().frameCount();
        // Actions started during this update sit past `count` and wait for the
        // next frame. Both tables may grow meanwhile, so index them afresh.
        const std::size_t count = order_.size();
        for (std::size_t i = 0; i < count && i < order_.size(); ++i) {
            const uint32_t s = order_[i];
            if (!slots_[s].running || slots_[s].startFrame >= frame) continue;
            Node* target = slots_[s].target;
            if (!target->isRunning() || Director::instance().isLeaving(target)) continue;
            // Keeps the node alive while its action runs, even if a callback
            // removes it from the tree.
            NodePtr keep = target->weak_from_this().lock();
            Action* action = slots_[s].action.get();
            current_ = s;
            currentStopped_ = false;
            action->step(dt);
            current_ = kNone;
            currentStopped_ = false;
            if (action->done()) end(s);
        }
    }
    freeSlots();
}

void ActionManager::reset() {
    // From inside an update, the slots are freed when it ends, as for a stop.
    for (const uint32_t s : order_) end(s);
    sweep();
}

// --- handles --------------------------------------------------------------------

Action* ActionHandle::get() const {
    return ActionManager::instance().find(*this);
}

}  // namespace engine
