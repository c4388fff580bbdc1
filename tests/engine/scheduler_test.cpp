// Timers: when they fire, and what callbacks may do to them.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine;

using SchedulerTest = enginetest::RunningLayerTest;

TEST_F(SchedulerTest, DelayZeroFiresOnceOnTheNextFramesTick) {
    int calls = 0;
    layer_->scheduleOnce(
        "once", [&](float) { ++calls; }, 0.0);
    // Scheduling with delay 0 only registers the timer. The callback does not run inside the call,
    // so a caller can finish its own set-up first.
    EXPECT_TRUE(layer_->isScheduled("once"));
    EXPECT_EQ(calls, 0);
    frames(1);
    EXPECT_EQ(calls, 1);
    frames(5);
    EXPECT_EQ(calls, 1);
    // A timer that has fired its last time is removed, so its key is free again.
    EXPECT_FALSE(layer_->isScheduled("once"));
}

struct OnceCase {
    double delay;
    int frame;  // the frame (counted from scheduling) on which it fires
};

class DelayedOnceTest : public SchedulerTest, public ::testing::WithParamInterface<OnceCase> {};

TEST_P(DelayedOnceTest, FiresOnTheFrameAtScheduleTimePlusDelay) {
    int firedOn = 0;
    int frame = 0;
    layer_->scheduleOnce(
        "later", [&](float) { firedOn = frame; }, GetParam().delay);
    // Ten more frames are run than needed. A late or repeated call would overwrite firedOn and
    // fail the check.
    while (frame < GetParam().frame + 10) {
        // Counted up before the frame runs, so the callback sees the number of the current frame,
        // starting at 1.
        ++frame;
        frames(1);
    }
    EXPECT_EQ(firedOn, GetParam().frame);
}

// At 60 frames per second a delay of 0.2 falls on frame 12. The float delays are slightly larger
// than the exact fractions, as 1.0f / 60 is than 1.0 / 60, and must still not slip to the next
// frame.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedOnceTest,
                         ::testing::Values(OnceCase{0.0, 1}, OnceCase{0.2, 12}, OnceCase{1.0, 60},
                                           OnceCase{2.0, 120}, OnceCase{10.0, 600},
                                           OnceCase{1.0f / 60, 1}, OnceCase{1.0f / 30, 2},
                                           OnceCase{1.0f / 3, 20}));

// A long frame fires an interval timer once, never in a burst: it gets the
// whole time since it last fired, keeps what is left of one interval, and
// drops the rest.
struct LongFrameCase {
    double seconds;     // the long frame
    double handedOver;  // what the callback receives
    int framesToNext;   // then 1/60 s frames until it fires again
};

class LongFrameTest : public SchedulerTest, public ::testing::WithParamInterface<LongFrameCase> {};

TEST_P(LongFrameTest, FiresOnceAndDropsTheBacklog) {
    const LongFrameCase c = GetParam();
    std::vector<float> fired;
    layer_->schedule(
        "tick", [&](float dt) { fired.push_back(dt); }, 0.1);
    // One single step of the given length, unlike frames(), which runs steps of 1/60 s.
    director().stepFrame(c.seconds);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], c.handedOver, 1e-6);
    // Stops one frame short to show that the timer is still silent, so the next frame pins the
    // exact moment.
    frames(c.framesToNext - 1);
    EXPECT_EQ(fired.size(), 1u);
    frames(1);
    EXPECT_EQ(fired.size(), 2u);
}

// The interval is 0.1 s. A frame of 0.15 leaves 0.05, so 3 more frames complete the next interval.
// A frame of 0.25 leaves 0.15, which is more than an interval and is dropped, so a full 6 frames
// follow.
INSTANTIATE_TEST_SUITE_P(LongFrames, LongFrameTest,
                         ::testing::Values(LongFrameCase{0.1, 0.1, 6}, LongFrameCase{0.15, 0.15, 3},
                                           LongFrameCase{0.25, 0.25, 6}, LongFrameCase{1.0, 1.0, 6},
                                           LongFrameCase{30.0, 30.0, 6}));

TEST_F(SchedulerTest, EveryFrameTimerMayUnscheduleItself) {
    int calls = 0;
    layer_->schedule("poll", [&](float dt) {
        EXPECT_NEAR(dt, 1.0 / 60.0, 1e-6);
        // The timer is removed while its own callback is still running, so the scheduler must not
        // depend on the entry after the call.
        if (++calls == 3) layer_->unschedule("poll");
    });
    frames(10);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(layer_->isScheduled("poll"));
    EXPECT_EQ(Scheduler::instance().size(), 0u);
}

TEST_F(SchedulerTest, TimerAddedDuringATickFirstRunsOnTheNextTick) {
    std::vector<std::string> seen;
    layer_->scheduleOnce(
        "first",
        [&](float) {
            seen.push_back("first");
            // Added while the scheduler is going through its timers. Running it in the same pass
            // would let callbacks that keep adding timers prolong a frame without end.
            layer_->schedule("second", [&](float) { seen.push_back("second"); });
        },
        0.0);
    frames(1);
    EXPECT_EQ(seen, std::vector<std::string>{"first"});
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SchedulerTest, CallbackMayUnscheduleATimerThatWouldRunLaterThisFrame) {
    int later = 0;
    // Timers run in the order they were scheduled, so this one removes "late" before its turn on
    // the first frame. On the later frames the key is already gone and unscheduling it does
    // nothing.
    layer_->schedule("early", [&](float) { layer_->unschedule("late"); });
    layer_->schedule("late", [&](float) { ++later; });
    frames(3);
    EXPECT_EQ(later, 0);
}

TEST_F(SchedulerTest, ReschedulingAKeyUpdatesTheOneTimer) {
    int a = 0, b = 0;
    layer_->schedule(
        "tick", [&](float) { ++a; }, 0.5);
    layer_->schedule(
        "tick", [&](float) { ++b; }, 0.25);
    // The key identifies the timer within its node, so the second call replaces both callback and
    // interval.
    EXPECT_EQ(Scheduler::instance().size(), 1u);
    frames(60);
    EXPECT_EQ(a, 0);
    // 60 frames are one second, and 1 / 0.25 = 4 calls, all of them to the new callback.
    EXPECT_EQ(b, 4);
}

TEST_F(SchedulerTest, IntervalWithRepeatFiresRepeatPlusOneTimes) {
    std::vector<int> firedOn;
    int frame = 0;
    // The arguments after the callback are the interval, the repeat count and the delay. Even with
    // a delay of 0 the first call comes after a whole interval, on frame 30.
    layer_->schedule(
        "r", [&](float) { firedOn.push_back(frame); }, 0.5, 2, 0.0);
    // The loop uses the outer variable because the callback reads it. It runs to 200 so that a
    // wrong fourth call on frame 120 would be caught.
    for (frame = 1; frame <= 200; ++frame) frames(1);
    EXPECT_EQ(firedOn, (std::vector<int>{30, 60, 90}));
}

TEST_F(SchedulerTest, TimersOfANodeOutsideTheRunningTreeWaitAndEndWhenItLeaves) {
    int calls = 0;
    Node* node = Node::create();
    node->schedule("t", [&](float) { ++calls; });
    frames(1);  // created but not added: freed at the end of this frame
    EXPECT_EQ(calls, 0);
    // The scheduler must forget the timers of a freed node, or it would later call into memory
    // that is gone.
    EXPECT_EQ(Scheduler::instance().size(), 0u);

    Node* kept = Node::create();
    kept->schedule("t", [&](float) { ++calls; });
    layer_->addChild(kept);
    frames(2);
    EXPECT_EQ(calls, 2);
    // Leaving the tree ends the timer and does not merely pause it, as the empty scheduler below
    // confirms.
    kept->removeFromParent();
    frames(2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Scheduler::instance().size(), 0u);
}

TEST_F(SchedulerTest, PauseStopsActionsTimersAndParticlesButNotTheClock) {
    enginetest::TraceCapture trace;
    int calls = 0;
    layer_->schedule("t", [&](float) { ++calls; });
    Node* mover = Node::create();
    layer_->addChild(mover);
    // 60 units in one second is 1 unit per frame, so the position shows how many frames the action
    // has seen.
    mover->runAction(act::moveBy(1.0, {60, 0}));
    ParticleConfig config;
    config.duration = 0.5f;
    auto* particles = ParticleSystem::createWithConfig(config);
    layer_->addChild(particles);
    frames(1);
    const std::size_t emitted = particles->particleCount();
    EXPECT_GT(emitted, 0u);

    director().pause();
    const double before = director().time();
    frames(30);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(mover->position().x, 1.0f, 1e-4);
    EXPECT_EQ(particles->particleCount(), emitted);
    // The clock keeps going during a pause: 30 frames add 0.5 s although nothing else has moved.
    EXPECT_NEAR(director().time() - before, 0.5, 1e-9);

    director().resume();
    frames(1);
    EXPECT_EQ(calls, 2);
    // Play goes on from where it stopped. The 30 paused frames are not made up, so the node has
    // moved by just 1 more unit.
    EXPECT_NEAR(mover->position().x, 2.0f, 1e-4);

    const auto ops = trace.all("director");
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]["op"], "pause");
    EXPECT_EQ(ops[1]["op"], "resume");
}

}  // namespace
