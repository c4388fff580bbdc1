// Timing and ordering of actions as the game relies on them.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine;

class ActionTest : public enginetest::RunningLayerTest {
protected:
    void SetUp() override {
        RunningLayerTest::SetUp();
        node_ = Node::create();
        layer_->addChild(node_);
    }
    Node* node_ = nullptr;
};

struct DurationCase {
    double seconds;
    int framesToEnd;
};

class ActionEndTest : public ActionTest, public ::testing::WithParamInterface<DurationCase> {};

// A d-second action started at frame N runs through N + 60d - 1 and is gone at N + 60d.
TEST_P(ActionEndTest, EndsOnTheFrameAtStartPlusDuration) {
    const DurationCase c = GetParam();
    node_->runAction(act::delay(c.seconds));
    frames(c.framesToEnd - 1);
    EXPECT_EQ(node_->numberOfRunningActions(), 1);
    frames(1);
    EXPECT_EQ(node_->numberOfRunningActions(), 0);
}

INSTANTIATE_TEST_SUITE_P(Durations, ActionEndTest,
                         ::testing::Values(DurationCase{0.2, 12}, DurationCase{0.5, 30},
                                           DurationCase{0.8, 48}, DurationCase{1.0, 60},
                                           DurationCase{13.0, 780},
                                           // Whole frames computed in float lie a
                                           // float step above the frame boundary.
                                           DurationCase{1.0f / 60, 1}, DurationCase{1.0f / 30, 2},
                                           DurationCase{7.0f / 60, 7}, DurationCase{1.0f / 3, 20},
                                           DurationCase{1.0f / 12 * 7, 35}));

TEST_F(ActionTest, FreshActionCountsAndFirstMovesOnTheNextFrame) {
    node_->runAction(act::moveBy(1.0, {60, 0}));
    EXPECT_EQ(node_->numberOfRunningActions(), 1);
    EXPECT_EQ(node_->position().x, 0.0f);
    frames(1);
    EXPECT_NEAR(node_->position().x, 1.0f, 1e-4);
}

TEST_F(ActionTest, ActionStartedDuringTheTickWaitsForTheNextFrame) {
    node_->scheduleOnce(
        "start",
        [this](float) {
            node_->runAction(act::moveBy(1.0, {60, 0}));
        },
        0.0f);
    frames(1);  // the timer runs and starts the move
    EXPECT_EQ(node_->position().x, 0.0f);
    frames(1);
    EXPECT_NEAR(node_->position().x, 1.0f, 1e-4);
}

TEST_F(ActionTest, SequenceRunsCallbacksInOrderAndCarriesLeftoverTime) {
    std::vector<std::string> seen;
    auto note = [&seen](std::string s) { return act::call([&seen, s] { seen.push_back(s); }); };
    node_->runAction(act::seq(note("a"), note("b"), act::delay(0.1), note("c"),
                              act::moveTo(0.2, {100, 0}), note("d"), act::place({5, 5}),
                              note("e")));
    frames(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    frames(5);  // 0.1 s: the delay ends and "c" runs in the same step
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(node_->position().x, 0.0f);
    frames(11);
    EXPECT_EQ(seen.size(), 3u);
    frames(1);  // 0.3 s: the move ends; everything instant after it runs at once
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(node_->position(), Vec2(5, 5));
    EXPECT_EQ(node_->numberOfRunningActions(), 0);
}

TEST_F(ActionTest, ChainedMovesDoNotDrift) {
    node_->runAction(act::seq(act::moveTo(0.2, {100, 0}), act::moveTo(0.2, {100, 100})));
    frames(12);
    EXPECT_EQ(node_->position(), Vec2(100, 0));
    frames(6);
    EXPECT_NEAR(node_->position().y, 50.0f, 1e-3);
    frames(6);
    EXPECT_EQ(node_->position(), Vec2(100, 100));
    EXPECT_EQ(node_->numberOfRunningActions(), 0);
}

TEST_F(ActionTest, LaterActionOnTheSamePropertyPrevails) {
    node_->runAction(act::moveTo(1.0, {600, 0}));
    node_->runAction(act::moveTo(1.0, {0, 600}));
    for (int i = 1; i <= 60; ++i) {
        frames(1);
        ASSERT_EQ(node_->position().x, 0.0f) << "frame " << i;
    }
    EXPECT_EQ(node_->position(), Vec2(0, 600));
}

TEST_F(ActionTest, RepeatForeverCarriesTimeIntoTheNextRound) {
    int rounds = 0;
    node_->runAction(
        act::repeatForever(act::seq(act::moveBy(0.1, {10, 0}), act::call([&] { ++rounds; }))));
    frames(60);
    EXPECT_EQ(rounds, 10);
    EXPECT_NEAR(node_->position().x, 100.0f, 1e-3);
    EXPECT_EQ(node_->numberOfRunningActions(), 1);
}

// Rounds of a repeat-forever land on whole frames, however many have run.
struct CycleCase {
    double itemSeconds;  // each of the two delays of a round
    int framesPerRound;
    int rounds;
};

class RepeatDriftTest : public ActionTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(RepeatDriftTest, EveryRoundEndsOnItsOwnFrame) {
    const CycleCase c = GetParam();
    std::vector<uint64_t> endedOn;
    node_->runAction(act::repeatForever(
        act::seq(act::delay(c.itemSeconds), act::delay(c.itemSeconds),
                 act::call([&] { endedOn.push_back(director().frameCount()); }))));
    const uint64_t start = director().frameCount();
    frames(c.framesPerRound * c.rounds);
    ASSERT_EQ(endedOn.size(), static_cast<std::size_t>(c.rounds));
    for (int i = 0; i < c.rounds; ++i) {
        ASSERT_EQ(endedOn[i] - start, static_cast<uint64_t>((i + 1) * c.framesPerRound))
            << "round " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, RepeatDriftTest,
                         ::testing::Values(CycleCase{1.0, 120, 600}, CycleCase{0.35, 42, 1000},
                                           CycleCase{1.0f / 30, 4, 3000}));

// A callback that stops its own action: nothing after it in the chain runs,
// neither in the same step nor later.
struct StopCase {
    const char* what;
    void (*stop)(Node* node, ActionHandle self);
};

class StopFromCallbackTest : public ActionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopFromCallbackTest, NothingAfterTheCallbackRuns) {
    const StopCase c = GetParam();
    const NodeHandle node(node_);
    ActionHandle self;
    int later = 0, rounds = 0;
    auto stopper = [&] {
        ++rounds;
        if (auto* n = node.get()) c.stop(n, self);
    };
    // Straight chain: the next callback is due in the very same step.
    self = node_->runAction(act::seq(act::call(stopper), act::call([&] { ++later; })));
    frames(3);
    EXPECT_EQ(rounds, 1) << c.what;
    EXPECT_EQ(later, 0) << c.what;
    if (!node) return;  // the node went with its parent
    // Inside a repeat: the round is cut short and no new round starts.
    rounds = 0;
    self = node_->runAction(act::repeatForever(act::seq(
        act::delay(0.05), act::call(stopper), act::call([&] { ++later; }), act::delay(0.0))));
    frames(30);
    EXPECT_EQ(rounds, 1) << c.what;
    EXPECT_EQ(later, 0) << c.what;
    EXPECT_EQ(node_->numberOfRunningActions(), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopFromCallbackTest,
    ::testing::Values(
        StopCase{"stopAllActions", [](Node* n, ActionHandle) { n->stopAllActions(); }},
        StopCase{"stopAction", [](Node* n, ActionHandle a) { n->stopAction(a); }},
        StopCase{"removeFromParent", [](Node* n, ActionHandle) { n->removeFromParent(); }},
        StopCase{"parent removed", [](Node* n, ActionHandle) { n->parent()->removeFromParent(); }}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(ActionTest, RepeatForeverOfAnInstantActionRunsOncePerFrame) {
    int calls = 0;
    node_->runAction(act::repeatForever(act::call([&] { ++calls; })));
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, VisibilityAndRotation) {
    node_->setRotation(350.0f);
    node_->runAction(act::seq(act::hide(), act::delay(0.5), act::show()));
    node_->runAction(act::rotateTo(0.5, 10.0f));  // the short way: +20, not -340
    frames(1);
    EXPECT_FALSE(node_->isVisible());
    frames(14);
    EXPECT_NEAR(node_->rotation(), 0.0f, 1e-3);
    EXPECT_FALSE(node_->isVisible());
    frames(15);
    EXPECT_TRUE(node_->isVisible());
    EXPECT_EQ(node_->rotation(), 10.0f);
    node_->runAction(act::rotateBy(0.5, -180.0f));
    frames(30);
    EXPECT_NEAR(node_->rotation(), -170.0f, 1e-4);
}

TEST_F(ActionTest, ScaleToPerAxisAndMirrored) {
    node_->setContentSize({100, 50});
    node_->runAction(act::scaleTo(0.5, -1.0f, 0.75f));
    frames(30);
    EXPECT_EQ(node_->scaleX(), -1.0f);
    EXPECT_EQ(node_->scaleY(), 0.75f);
    const Rect box = node_->boundingBox();  // mirrored, but a box still has a positive size
    EXPECT_FLOAT_EQ(box.size.width, 100.0f);
    EXPECT_FLOAT_EQ(box.size.height, 37.5f);
    EXPECT_FLOAT_EQ(box.minX(), -100.0f);
}

TEST_F(ActionTest, EasingBendsTheMotionAndKeepsTheEnd) {
    node_->runAction(act::easeBackOut(act::moveTo(1.0, {100, 0})));
    frames(30);
    EXPECT_NEAR(node_->position().x, 100.0f * ease::backOut(0.5f), 1e-3);
    EXPECT_GT(node_->position().x, 100.0f);  // back-out overshoots
    frames(30);
    EXPECT_EQ(node_->position().x, 100.0f);
}

TEST_F(ActionTest, EasingSomethingUntimedLeavesItUnchanged) {
    int calls = 0;
    node_->runAction(act::easeElasticOut(act::call([&] { ++calls; }), 1.0f));
    frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ActionsOfANodeOutsideTheRunningTreeWait) {
    NodePtr keep = Node::create()->shared_from_this();
    keep->runAction(act::moveBy(0.5, {30, 0}));
    frames(10);
    EXPECT_EQ(keep->position().x, 0.0f);
    layer_->addChild(keep.get());
    frames(30);
    EXPECT_EQ(keep->position().x, 30.0f);
}

TEST_F(ActionTest, LeavingTheTreeEndsTheActionsOfTheWholeBranch) {
    Node* child = Node::create();
    node_->addChild(child);
    child->runAction(act::delay(5.0));
    node_->runAction(act::delay(5.0));
    NodePtr keep = node_->shared_from_this();
    node_->removeFromParent();
    EXPECT_EQ(node_->numberOfRunningActions(), 0);
    EXPECT_EQ(child->numberOfRunningActions(), 0);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
}

TEST_F(ActionTest, CallbackMayStopActionsAndFreeItsOwnNode) {
    Node* other = Node::create();
    layer_->addChild(other);
    NodeHandle self(node_);
    node_->runAction(act::seq(act::call([&] {
                                  other->stopAllActions();
                                  node_->stopAllActions();
                                  node_->removeFromParent();  // frees the node
                              }),
                              act::call([] {})));
    node_->runAction(act::moveBy(1.0, {100, 0}));
    other->runAction(act::moveBy(1.0, {100, 0}));
    frames(1);
    EXPECT_FALSE(self);
    EXPECT_EQ(other->position().x, 0.0f);  // stopped before its turn in the frame
    EXPECT_EQ(ActionManager::instance().size(), 0u);
    frames(2);
}

// Relative actions add their own step to the current value: overlapping
// ones sum, and each ends with its full delta, eased or not.
struct OverlapCase {
    const char* what;
    bool eased;
    int secondStartsAfter;  // frames after the first started
};

class RelativeOverlapTest : public ActionTest, public ::testing::WithParamInterface<OverlapCase> {
protected:
    static ActionPtr maybeEased(ActionPtr a, bool eased) {
        return eased ? act::easeBackOut(std::move(a)) : std::move(a);
    }
};

TEST_P(RelativeOverlapTest, TwoMoveBysSumExactly) {
    const OverlapCase c = GetParam();
    node_->setPosition(657, 657);
    node_->runAction(maybeEased(act::moveBy(1.3, {0, -400}), c.eased));
    frames(c.secondStartsAfter);
    node_->runAction(maybeEased(act::moveBy(1.3, {30, 400}), c.eased));
    frames(120);
    EXPECT_EQ(node_->numberOfRunningActions(), 0) << c.what;
    EXPECT_EQ(node_->position(), (Vec2{687, 657})) << c.what;
}

TEST_P(RelativeOverlapTest, TwoRotateBysSumExactly) {
    const OverlapCase c = GetParam();
    node_->runAction(maybeEased(act::rotateBy(0.5, 180.0f), c.eased));
    frames(c.secondStartsAfter / 4);  // within the first's 30 frames
    node_->runAction(maybeEased(act::rotateBy(0.5, -90.0f), c.eased));
    frames(60);
    EXPECT_EQ(node_->rotation(), 90.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Overlaps, RelativeOverlapTest,
                         ::testing::Values(OverlapCase{"linear", false, 60},
                                           OverlapCase{"back-out", true, 60},
                                           OverlapCase{"back-out, early", true, 7},
                                           OverlapCase{"linear, same frame", false, 0}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// Midway, each of two linear moves has added its share of the way.
TEST_F(ActionTest, OverlappingMoveBysAddTheirSteps) {
    node_->runAction(act::moveBy(1.0, {60, 0}));
    frames(30);
    node_->runAction(act::moveBy(1.0, {0, 120}));
    frames(30);  // first done; second halfway
    EXPECT_FLOAT_EQ(node_->position().x, 60.0f);
    EXPECT_NEAR(node_->position().y, 60.0f, 1e-3);
}

// A move-by also takes along what the game or an absolute action does to
// the node meanwhile, and stays the plain blend when nothing else moves it.
TEST_F(ActionTest, MoveByKeepsAMoveMadeByTheGame) {
    node_->runAction(act::moveBy(1.0, {60, 0}));
    frames(30);
    node_->setPosition(node_->position().x, 500);
    frames(30);
    EXPECT_EQ(node_->position(), (Vec2{60, 500}));
}

// A handle names one start of one action: once that action ended, stopping
// through the handle leaves a newer action alone, even one whose object
// takes the old one's place in memory.
TEST_F(ActionTest, AStaleHandleStopsNothing) {
    const ActionHandle old = node_->runAction(act::delay(0.1));
    EXPECT_TRUE(old);
    frames(6);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.get(), nullptr);
    for (int i = 0; i < 8; ++i) {
        const ActionHandle fresh = node_->runAction(act::delay(1.0));
        node_->stopAction(old);
        node_->stopAction(ActionHandle{});
        EXPECT_TRUE(fresh) << i;
        EXPECT_EQ(node_->numberOfRunningActions(), 1) << i;
        node_->stopAction(fresh);
        EXPECT_FALSE(fresh) << i;
        EXPECT_EQ(node_->numberOfRunningActions(), 0) << i;
    }
    // Stopped by others (all actions, the node leaving) ends the handle too.
    const ActionHandle gone = node_->runAction(act::delay(1.0));
    node_->stopAllActions();
    EXPECT_FALSE(gone);
}

// A handle is bound to the node that ran the action: given to another node
// it stops nothing, and once its node has gone it stays stale even when its
// slot goes to an action of another node.
TEST_F(ActionTest, AHandleStopsOnlyItsOwnNodesAction) {
    Node* other = Node::create();
    layer_->addChild(other);
    const ActionHandle mine = node_->runAction(act::delay(1.0));
    const ActionHandle theirs = other->runAction(act::delay(1.0));
    node_->stopAction(theirs);
    other->stopAction(mine);
    EXPECT_TRUE(mine);
    EXPECT_TRUE(theirs);
    EXPECT_EQ(node_->numberOfRunningActions(), 1);
    EXPECT_EQ(other->numberOfRunningActions(), 1);

    node_->removeFromParent();
    frames(1);  // the node is freed with the autorelease pool
    EXPECT_FALSE(mine);
    const ActionHandle next = other->runAction(act::delay(1.0));  // takes the freed slot
    other->stopAction(mine);
    EXPECT_FALSE(mine);
    EXPECT_TRUE(next);
    EXPECT_EQ(other->numberOfRunningActions(), 2);
    other->stopAction(theirs);
    EXPECT_FALSE(theirs);
    EXPECT_TRUE(next);
}

// Many stops between two frames (the table tidies itself up on the way):
// every stopped handle goes stale at once, every other one still reaches its
// action, and the actions started in the freed slots are new ones.
TEST_F(ActionTest, ManyStopsBetweenFramesKeepEveryHandleRight) {
    constexpr int kCount = 300;
    std::vector<ActionHandle> handles;
    for (int i = 0; i < kCount; ++i) handles.push_back(node_->runAction(act::delay(10.0)));
    for (int i = 0; i < kCount; i += 2) {
        node_->stopAction(handles[i]);
        EXPECT_FALSE(handles[i]) << i;
    }
    EXPECT_EQ(node_->numberOfRunningActions(), kCount / 2);
    for (int i = 1; i < kCount; i += 2) EXPECT_TRUE(handles[i]) << i;
    std::vector<ActionHandle> fresh;
    for (int i = 0; i < kCount / 2; ++i) fresh.push_back(node_->runAction(act::delay(10.0)));
    for (int i = 0; i < kCount; i += 2) EXPECT_FALSE(handles[i]) << i;
    frames(1);
    EXPECT_EQ(node_->numberOfRunningActions(), kCount);
    for (const ActionHandle& h : fresh) node_->stopAction(h);
    for (int i = 1; i < kCount; i += 2) EXPECT_TRUE(handles[i]) << i;
    EXPECT_EQ(node_->numberOfRunningActions(), kCount / 2);
}

TEST_F(ActionTest, StopActionRemovesOnlyThatAction) {
    const ActionHandle move = node_->runAction(act::moveBy(1.0, {60, 0}));
    node_->runAction(act::delay(1.0));
    node_->stopAction(move);
    EXPECT_EQ(node_->numberOfRunningActions(), 1);
    frames(10);
    EXPECT_EQ(node_->position().x, 0.0f);
    EXPECT_FALSE(node_->runAction(nullptr));
}

TEST_F(ActionTest, AnimateShowsEachFrameInTurnAndIgnoresOtherNodes) {
    Sprite* sprite = Sprite::create("a.png");
    layer_->addChild(sprite);
    sprite->runAction(act::animate({"a.png", "b.png", "c.png"}, 0.5));
    node_->runAction(act::animate({"a.png", "b.png"}, 0.5));  // not a sprite: ignored
    frames(1);
    EXPECT_EQ(sprite->image(), "a.png");
    frames(29);
    EXPECT_EQ(sprite->image(), "b.png");
    frames(30);
    EXPECT_EQ(sprite->image(), "c.png");
    frames(30);
    EXPECT_EQ(sprite->image(), "c.png");
    EXPECT_EQ(sprite->numberOfRunningActions(), 0);
}

TEST_F(ActionTest, ClonesStartFresh) {
    ActionPtr proto = act::seq(act::moveBy(0.5, {10, 0}), act::rotateBy(0.5, 90.0f));
    EXPECT_DOUBLE_EQ(proto->duration(), 1.0);
    for (int round = 1; round <= 2; ++round) {
        node_->runAction(proto->clone());
        frames(60);
        EXPECT_EQ(node_->numberOfRunningActions(), 0);
        EXPECT_NEAR(node_->position().x, 10.0f * round, 1e-4);
        EXPECT_NEAR(node_->rotation(), 90.0f * round, 1e-4);
    }
}

// --- easing curves --------------------------------------------------------------

struct EaseCase {
    const char* name;
    float (*fn)(float);
};

float elasticIn03(float t) {
    return ease::elasticIn(t, 0.3f);
}
float elasticOut03(float t) {
    return ease::elasticOut(t, 0.3f);
}
float elasticInOut03(float t) {
    return ease::elasticInOut(t, 0.3f);
}
float elasticOut1(float t) {
    return ease::elasticOut(t, 1.0f);
}
float backOut(float t) {
    return ease::backOut(t);
}

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
    const EaseCase cases[] = {{"elasticIn", elasticIn03},
                              {"elasticOut", elasticOut03},
                              {"elasticInOut", elasticInOut03},
                              {"elasticOut p1", elasticOut1},
                              {"backOut", backOut}};
    for (const EaseCase& c : cases) {
        EXPECT_EQ(c.fn(0.0f), 0.0f) << c.name;
        EXPECT_EQ(c.fn(1.0f), 1.0f) << c.name;
    }
}

TEST(Easing, KnownValues) {
    EXPECT_NEAR(ease::elasticOut(0.5f, 0.3f), 1.015625f, 1e-5);
    EXPECT_NEAR(ease::elasticIn(0.5f, 0.3f), -0.015625f, 1e-5);
    EXPECT_NEAR(ease::elasticOut(0.5f, 1.0f), 1.03125f, 1e-5);
    EXPECT_NEAR(ease::elasticInOut(0.5f, 0.3f), 0.5f, 1e-5);
    EXPECT_NEAR(ease::backOut(0.5f), 1.0876975f, 1e-5);
    // Back-out with overshoot 1.70158 peaks at about 10 %.
    float peak = 0.0f;
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, ease::backOut(i / 1000.0f));
    EXPECT_NEAR(peak, 1.1f, 1e-3);
}

TEST(Easing, ElasticCurvesMirrorEachOther) {
    for (float t = 0.05f; t < 1.0f; t += 0.05f) {
        EXPECT_NEAR(ease::elasticIn(t, 0.3f), 1.0f - ease::elasticOut(1.0f - t, 0.3f), 1e-5) << t;
        if (t < 0.5f) {
            EXPECT_NEAR(ease::elasticInOut(t, 0.45f), 0.5f * ease::elasticIn(2 * t, 0.45f), 1e-5)
                << t;
        }
    }
}

}  // namespace
