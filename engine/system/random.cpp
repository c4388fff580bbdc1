// The phone's rand() (an lrand48 stand-in) and the arc4random seam.
#include "engine/system/random.h"

#include <stdlib.h>
#include <unistd.h>

#include <utility>

namespace engine {

namespace {

constexpr uint64_t kLcgMultiplier = 0x5DEECE66Dull;
constexpr uint64_t kLcgIncrement = 0xB;
constexpr uint64_t kLcgMask = (1ull << 48) - 1;
constexpr uint64_t kPhoneStartState = 0x1234ABCD330Eull;

uint64_t g_randState = kPhoneStartState;

std::vector<uint32_t> g_arcSequence;
std::size_t g_arcNext = 0;

}  // namespace

// One step of the 48-bit generator; the top 31 bits of the new state.
long phoneRand() {
    g_randState = (kLcgMultiplier * g_randState + kLcgIncrement) & kLcgMask;
    return static_cast<long>(g_randState >> 17);
}

void resetPhoneRand() {
    g_randState = kPhoneStartState;
}

// The next value of the fixed cycle if one is set, else the system's source.
uint32_t arc4random() {
    if (!g_arcSequence.empty()) {
        const uint32_t v = g_arcSequence[g_arcNext];
        g_arcNext = (g_arcNext + 1) % g_arcSequence.size();
        return v;
    }
#if defined(__EMSCRIPTEN__)
    // The browser's C library has no arc4random; getentropy reads the
    // page's crypto.getRandomValues.
    uint32_t v = 0;
    (void)::getentropy(&v, sizeof v);
    return v;
#else
    return ::arc4random();
#endif
}

void setArc4randomSequence(std::vector<uint32_t> values) {
    g_arcSequence = std::move(values);
    g_arcNext = 0;
}

}  // namespace engine
