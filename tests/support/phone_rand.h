// tests/support/phone_rand.h - an independent model of the phone's rand().
//
// The phone's unseeded lrand48 (x' = 0x5DEECE66D x + 0xB mod 2^48 from
// 0x1234ABCD330E, answering the top 31 bits) and the order that the quizzes'
// rejection-sampling shuffle draws from it, so that a test can tell in
// advance which question order a quiz builds. Written apart from the game's
// own code so that it checks that code rather than restating it.
#pragma once

#include <cstdint>
#include <vector>

namespace tovimo::test {

class PhoneRand {
public:
    // The next value, 0 .. 2^31 - 1.
    long next() {
        state_ = (0x5DEECE66DULL * state_ + 0xBULL) & ((1ULL << 48) - 1);
        return static_cast<long>(state_ >> 17);
    }

private:
    uint64_t state_ = 0x1234ABCD330EULL;
};

// The order 0..count-1 a quiz draws by rejection sampling: each position
// takes a fresh index, redrawn while it was already taken.
inline std::vector<int> drawOrder(PhoneRand& rng, int count) {
    std::vector<int> order;
    std::vector<bool> taken(static_cast<std::size_t>(count), false);
    int r = static_cast<int>(rng.next() % count);
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            while (taken[static_cast<std::size_t>(r)]) r = static_cast<int>(rng.next() % count);
        }
        taken[static_cast<std::size_t>(r)] = true;
        order.push_back(r);
    }
    return order;
}

}  // namespace tovimo::test
