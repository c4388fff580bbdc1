// engine/system/random.h - the two random sources the game uses.
//
// rand(): the phone's C library generator (lrand48): a 48-bit linear
// congruential generator, x' = 0x5DEECE66D * x + 0xB mod 2^48, returning the
// top 31 bits, starting from the traditional default state 0x1234ABCD330E.
// It is never seeded, so a fresh process gives the phone's sequence
// (851401618, 1804928587, 758783491, ...). The engine never draws from it.
//
// arc4random(): the system's random source, through a seam: a headless run
// may feed a fixed cycle of values instead.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// The phone's rand(): 0 .. 2^31 - 1.
long phoneRand();
// Back to the unseeded start state (tests only; the game never calls it).
void resetPhoneRand();

uint32_t arc4random();
// Makes arc4random() return `values` in turn, cycling; empty restores the
// system source.
void setArc4randomSequence(std::vector<uint32_t> values);

}  // namespace engine
