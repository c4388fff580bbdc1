// engine/core/deferred_list.h - a list whose items are removed by marking them
// dead, shared by the scheduler and the event dispatcher.
//
// Removing from a list while a pass walks it would move items under the
// walker's feet, and freeing an item (an action, a timer, a listener) may run
// a destructor that comes back into the same list. So removal is in two
// steps: the owner marks the item dead, then calls sweep(). Outside a pass,
// sweep() drops the dead items at once; inside one, the pass drops them when
// it ends. Either way the dropped items are freed only after the list is
// whole again, and the other items keep their order.
//
// `IsDead` is a function object type: IsDead{}(const T&) -> bool.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

template <class T, class IsDead>
class DeferredList {
public:
    std::vector<T>& items() { return items_; }
    const std::vector<T>& items() const { return items_; }
    void push_back(T item) { items_.push_back(std::move(item)); }

    // True while a pass (Pass below) walks the list.
    bool inPass() const { return passes_ > 0; }

    // Drops the dead items now, or at the end of the running pass.
    void sweep() {
        if (passes_ == 0) compact();
    }

    // Empties the list, freeing the items after it is empty (their
    // destructors may come back here). Ends any pass's claim on the items.
    void clear() {
        std::vector<T> old;
        old.swap(items_);
        passes_ = 0;
        old.clear();
    }

    // The number of items not marked dead.
    std::size_t liveCount() const {
        std::size_t n = 0;
        for (const T& item : items_) n += IsDead{}(item) ? 0 : 1;
        return n;
    }

    // Marks a walk over the items: while one lives, sweep() only defers, so
    // indexes stay valid (items added meanwhile go to the end). The last pass
    // to end drops the dead items.
    class Pass {
    public:
        explicit Pass(DeferredList& list) : list_(list) { ++list_.passes_; }
        ~Pass() {
            if (list_.passes_ > 0 && --list_.passes_ == 0) list_.compact();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        DeferredList& list_;
    };

private:
    void compact() {
        std::vector<T> finished;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (IsDead{}(items_[i])) {
                finished.push_back(std::move(items_[i]));
            } else {
                if (kept != i) items_[kept] = std::move(items_[i]);
                ++kept;
            }
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end());
        // Freed last: an item's release may come back into this list.
        finished.clear();
    }

    std::vector<T> items_;
    int passes_ = 0;
};

}  // namespace engine
