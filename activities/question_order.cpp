// activities/question_order.cpp - rejection-sampling shuffle and its helpers.
#include "activities/question_order.h"

#include <algorithm>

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

}  // namespace question_order
