// activities/question_order.cpp - rejection-sampling shuffle and its helpers.
#include "activities/question_order.h"

#include <algorithm>
#include <tuple>

#include "engine/system/log.h"
#include "engine/system/random.h"

namespace question_order {

// Each position i takes the entry at a fresh index r; r is redrawn from the
// phone's rand() while it was already used. The first draw happens before
// the loop, exactly as on the phone, so the sequence of draws matches it.
void shuffle11(int* values, int count) {
    if (!values || count < 1) {
        engine::log("shuffle11: nothing to shuffle (count %d)", count);
        return;
    }
    std::vector<int> original(values, values + count);
    std::vector<int> used;
    used.reserve(static_cast<std::size_t>(count));
    int r = static_cast<int>(engine::phoneRand() % count);
    used.push_back(r);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            while (find(used, r) == 1) r = static_cast<int>(engine::phoneRand() % count);
            used.push_back(r);
        }
        values[i] = original[static_cast<std::size_t>(r)];
    }
}

// Linear scan from the front.
int find(const std::vector<int>& list, int value) {
    for (int entry : list) {
        if (entry == value) return 1;
    }
    return 0;
}

// 0 .. count-1, shuffled, each entry logged.
void drawOrder(int* values, int count) {
    if (!values) return;
    count = std::min(count, kOrderCapacity);
    for (int i = 0; i < count; ++i) values[i] = i;
    shuffle11(values, count);
    for (int i = 0; i < count; ++i) engine::log("%d", values[i]);
}

// The cursor if it indexes the order, else the start of it.
int wrapCursor(int cursor, int count) {
    return (cursor < 0 || cursor >= count) ? 0 : cursor;
}

// Ranks every item but `last` by (new, overdue, weaker) and draws among
// the best.
Choice pickNext(const std::vector<Candidate>& items, int last, int alsoAvoid) {
    const int count = static_cast<int>(items.size());
    if (count == 0) return {};
    if (count == 1) return {0, items[0].everAsked ? "due" : "new"};
    using Rank = std::tuple<int, double, int>;
    const auto rank = [](const Candidate& c) -> Rank {
        if (!c.everAsked && c.since < 0) return {2, 0.0, 0};
        const int strength = std::clamp(c.strength, 0, learning::kMaxStrength);
        // Asked before this process: due now, the weak ones first.
        if (c.since < 0) return {1, 0.0, -strength};
        return {0, static_cast<double>(c.since) / static_cast<double>(1 << strength), -strength};
    };
    std::vector<int> best;
    Rank top{-1, 0.0, 0};
    for (int i = 0; i < count; ++i) {
        if (i == last || (i == alsoAvoid && count > 2)) continue;
        const Rank r = rank(items[static_cast<std::size_t>(i)]);
        if (best.empty() || r > top) {
            top = r;
            best.assign(1, i);
        } else if (r == top) {
            best.push_back(i);
        }
    }
    const int chosen =
        best[static_cast<std::size_t>(engine::phoneRand() % static_cast<unsigned>(best.size()))];
    const Candidate& c = items[static_cast<std::size_t>(chosen)];
    if (std::get<0>(top) == 2) return {chosen, "new"};
    if (std::get<0>(top) == 1) return {chosen, "review"};
    if (c.strength == 0) return {chosen, "missed"};
    return {chosen, std::get<1>(top) >= 1.0 ? "due" : "early"};
}

void adaptNext(learning::Activity activity, int* order, int count, int cursor) {
    if (!order || count < 1 || cursor < 0 || cursor >= count || !learning::adaptive()) return;
    count = std::min(count, std::min(kOrderCapacity, learning::itemCount(activity)));
    if (cursor >= count) return;
    std::vector<Candidate> items;
    items.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const learning::Item stored = learning::item(activity, i);
        items.push_back({stored.strength, learning::questionsSince(activity, i), stored.asked > 0});
    }
    const Choice choice =
        pickNext(items, learning::lastAsked(activity), learning::askedBeforeAnOpenOne(activity));
    if (choice.item < 0) return;
    for (int i = 0; i < count; ++i) {
        if (order[i] == choice.item) {
            std::swap(order[i], order[cursor]);
            break;
        }
    }
    order[cursor] = choice.item;
    learning::asked(activity, choice.item, choice.reason);
}

void noteAnswer(learning::Activity activity, bool right) {
    if (learning::adaptive()) learning::answered(activity, right);
}

}  // namespace question_order
