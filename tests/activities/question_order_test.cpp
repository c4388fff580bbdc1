// tests/activities/question_order_test.cpp - the quizzes' random order.
#include "activities/question_order.h"

#include <numeric>

#include "engine/system/random.h"
#include "tests/activities/activity_steps.h"

namespace tovimo::test::activities {
namespace {

// The generator behind engine::phoneRand() is shared by the whole process, so it is reset on both
// sides of each test: the expected values below hold only when counting starts from the first
// draw.
class QuestionOrder : public ::testing::Test {
protected:
    void SetUp() override { engine::resetPhoneRand(); }
    void TearDown() override { engine::resetPhoneRand(); }
};

// Pins the test-side model by itself. The order tests below compare the shuffle with drawOrder()
// on this model, so a wrong model would make their results meaningless.
TEST_F(QuestionOrder, TheModelOfThePhoneGeneratorGivesItsKnownFirstValues) {
    PhoneRand rng;
    EXPECT_EQ(rng.next(), 851401618);
    EXPECT_EQ(rng.next(), 1804928587);
    EXPECT_EQ(rng.next(), 758783491);
}

TEST_F(QuestionOrder, ShuffleGivesAPermutationOfTheFilledEntries) {
    for (int count : {1, 2, 10, 26}) {
        // Needs one entry more than the largest count: for 26 the marker goes to values[26], so
        // kOrderCapacity must be at least 27.
        int values[question_order::kOrderCapacity];
        std::iota(values, values + count, 0);
        values[count] = -7;  // past the count: must stay untouched
        question_order::shuffle11(values, count);
        std::vector<int> sorted(values, values + count);
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(static_cast<std::size_t>(count));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << "count " << count;
        EXPECT_EQ(values[count], -7) << "count " << count;
    }
}

// The draw matters because it shifts all later orders; without it the next value would still be
// 851401618.
TEST_F(QuestionOrder, ShuffleOfOneEntryKeepsItAndStillDrawsOnce) {
    int value = 42;
    question_order::shuffle11(&value, 1);
    EXPECT_EQ(value, 42);
    // The single draw happened: the next value is the phone's second one.
    EXPECT_EQ(engine::phoneRand(), 1804928587);
}

TEST_F(QuestionOrder, AFreshGeneratorGivesThePhonesOrders) {
    // Declared outside the loop so that its state carries over like the shared generator's: the
    // order of 10 starts from the draws left after the first 26.
    PhoneRand rng;
    // Consecutive draws from one unseeded process, as the quizzes make them.
    for (int count : {26, 10, 26}) {
        std::vector<int> values(static_cast<std::size_t>(count));
        std::iota(values.begin(), values.end(), 0);
        question_order::shuffle11(values.data(), count);
        EXPECT_EQ(values, drawOrder(rng, count)) << "count " << count;
    }
}

TEST_F(QuestionOrder, ShuffleMovesEntriesNotIndexes) {
    // The permutation applies to whatever the array holds.
    int values[3] = {10, 20, 30};
    question_order::shuffle11(values, 3);
    PhoneRand rng;
    std::vector<int> order = drawOrder(rng, 3);
    // order[i] is the old index of the entry now at i: an order of {2, 0, 1} would give {30, 10,
    // 20}.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[i], 10 * (order[i] + 1));
}

TEST_F(QuestionOrder, ACountBelowOneOrANullArrayChangesAndDrawsNothing) {
    int values[2] = {5, 6};
    question_order::shuffle11(values, 0);
    question_order::shuffle11(values, -3);
    question_order::shuffle11(nullptr, 4);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 6);
    // Still the first value of a fresh generator, so none of the three calls drew.
    EXPECT_EQ(engine::phoneRand(), 851401618);
}

// The result is a 1 or 0 flag, not a position: 9 at index 3 gives 1.
TEST(QuestionOrderFind, FindsOnlyValuesInTheList) {
    struct Case {
        std::vector<int> list;
        int value;
        int expected;
    };
    const Case cases[] = {
        {{}, 0, 0}, {{3}, 3, 1}, {{3}, 4, 0}, {{1, 2, 2, 9}, 9, 1}, {{1, 2, 9}, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(question_order::find(c.list, c.value), c.expected) << c.value;
    }
}

// Out-of-range cursors restart at 0 instead of wrapping by remainder: 40 of 26 gives 0, not 14,
// and -1 gives 0, not 25.
TEST(QuestionOrderCursor, WrapsAtTheCountAndNeverLeavesTheOrder) {
    struct Case {
        int cursor, count, expected;
    };
    const Case cases[] = {{0, 26, 0}, {25, 26, 25}, {26, 26, 0}, {40, 26, 0},
                          {9, 10, 9}, {10, 10, 0},  {-1, 26, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(question_order::wrapCursor(c.cursor, c.count), c.expected)
            << c.cursor << " of " << c.count;
    }
}

TEST(QuestionOrderMembersTest, TheActivityMembersUseTheSharedShuffle) {
    struct Quiz : QuestionOrderMembers {
        int* order() { return Rand_No_Create; }
    } quiz;
    // This test has no fixture, so it resets the shared generator itself, here and at its end.
    engine::resetPhoneRand();
    std::iota(quiz.order(), quiz.order() + 26, 0);
    quiz.shuffle11(quiz.order(), 26);
    PhoneRand rng;
    EXPECT_EQ(std::vector<int>(quiz.order(), quiz.order() + 26), drawOrder(rng, 26));
    EXPECT_EQ(quiz.find({4, 5}, 5), 1);
    EXPECT_EQ(quiz.find({}, 5), 0);
    engine::resetPhoneRand();
}

}  // namespace
}  // namespace tovimo::test::activities
