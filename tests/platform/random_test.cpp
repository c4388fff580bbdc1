// The phone's rand() sequence and the arc4random seam.
#include "engine/system/random.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneRand, FreshProcessGivesThePhonesSequence) {
    engine::resetPhoneRand();
    EXPECT_EQ(engine::phoneRand(), 851401618);
    EXPECT_EQ(engine::phoneRand(), 1804928587);
    EXPECT_EQ(engine::phoneRand(), 758783491);
    engine::resetPhoneRand();
    EXPECT_EQ(engine::phoneRand(), 851401618);
}

TEST(PhoneRand, StaysInThe31BitRange) {
    engine::resetPhoneRand();
    for (int i = 0; i < 10000; ++i) {
        const long v = engine::phoneRand();
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 1L << 31);
    }
}

TEST(Arc4random, FixedSequenceCyclesAndEmptyRestoresTheSystem) {
    engine::setArc4randomSequence({7, 0, 4294967295u});
    const uint32_t expected[] = {7, 0, 4294967295u, 7, 0};
    for (uint32_t e : expected) EXPECT_EQ(engine::arc4random(), e);
    engine::setArc4randomSequence({});
    // The system source: 8 draws that are all equal would be a stuck source.
    const uint32_t first = engine::arc4random();
    bool varied = false;
    for (int i = 0; i < 8; ++i) varied |= engine::arc4random() != first;
    EXPECT_TRUE(varied);
}

}  // namespace
