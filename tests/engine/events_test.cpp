// Touch priority, claiming and swallowing, keys, and the input switches.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

using namespace engine;

// Records the calls each listener gets as "name:phase".
class EventTest : public enginetest::RunningLayerTest {
protected:
    // Registers a recording touch listener for `owner` and returns the id from the dispatcher.
    // `claim` is what the began handler answers: with true the listener also gets the later phases
    // of that touch, with false it gets nothing after began. `swallow` matters only together with
    // a claim.
    int listen(Node* owner, const std::string& name, bool claim, bool swallow = false) {
        TouchListener l;
        l.swallowTouches = swallow;
        // The name is captured by copy, because the handlers run long after the string passed to
        // this call may be gone.
        l.onBegan = [this, name, claim](const Touch&) {
            log_.push_back(name + ":began");
            return claim;
        };
        l.onMoved = [this, name](const Touch&) { log_.push_back(name + ":moved"); };
        l.onEnded = [this, name](const Touch&) { log_.push_back(name + ":ended"); };
        l.onCancelled = [this, name](const Touch&) { log_.push_back(name + ":cancelled"); };
        return EventDispatcher::instance().addTouchListener(owner, std::move(l));
    }

    // Sends a began and an ended with no move between them, so a claiming listener adds two
    // entries to the log and a listener that declines adds one.
    void tap(Vec2 view = {10, 10}) {
        EventDispatcher::instance().dispatchTouch(TouchPhase::Began, view);
        EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, view);
    }

    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    using Log = std::vector<std::string>;
    // Shared by the listeners of a test, so it shows the order between them as well as what each
    // one got. It is not cleared between taps; later checks count the earlier entries too.
    Log log_;
};

// Drawing order is: children below zero, the node, the other children; the
// touch goes the opposite way, top-most first.
TEST_F(EventTest, BeganGoesFromTheTopMostNodeDown) {
    // The tree is drawn as below, parent, first, inner, above, and the expected log is that list
    // reversed. The listeners are added in another order, so the result must come from the tree
    // and not from registration.
    Node* parent = child(layer_, 0);
    Node* below = child(parent, -1);
    Node* first = child(parent, 0);
    Node* above = child(parent, 1);
    Node* inner = child(first, 0);
    for (auto [n, name] : {std::pair{parent, "parent"},
                           {below, "below"},
                           {first, "first"},
                           {above, "above"},
                           {inner, "inner"}}) {
        // Nobody claims, so the touch travels through the whole list and the ended half of the tap
        // reaches no one.
        listen(n, name, false);
    }
    tap();
    EXPECT_EQ(log_,
              (Log{"above:began", "inner:began", "first:began", "parent:began", "below:began"}));
}

// Mixed z at several depths: a negative child of a raised branch still sits
// above everything of a lowered branch, and a raised child of a lowered
// branch still sits below the layer itself.
TEST_F(EventTest, NegativeZOrdersWithinItsOwnBranch) {
    // Drawing runs lowered, loweredFront, layer, raisedBack, raised, raisedFront. Comparing bare z
    // values would go wrong here: loweredFront with 4 would come first and raisedBack with -5
    // last, though their branches sit at -3 and 2.
    Node* raised = child(layer_, 2);
    Node* lowered = child(layer_, -3);
    Node* raisedBack = child(raised, -5);
    Node* raisedFront = child(raised, 1);
    Node* loweredFront = child(lowered, 4);
    // The pair type is spelled out because the first entry fixes the type of the whole list.
    // Deduced from `layer_` it would hold a Layer pointer, which the plain Node pointers after it
    // cannot convert to.
    for (auto [n, name] : {std::pair<Node*, const char*>{layer_, "layer"},
                           {raised, "raised"},
                           {lowered, "lowered"},
                           {raisedBack, "raisedBack"},
                           {raisedFront, "raisedFront"},
                           {loweredFront, "loweredFront"}}) {
        listen(n, name, false);
    }
    tap();
    EXPECT_EQ(log_, (Log{"raisedFront:began", "raised:began", "raisedBack:began", "layer:began",
                         "loweredFront:began", "lowered:began"}));
}

TEST_F(EventTest, ASwallowingClaimStopsTheRestAndGetsTheWholeTouch) {
    Node* back = child(layer_, 0);
    Node* front = child(back, 0);  // drawn above its parent, so it hears first
    // This listener would claim as well, so its absence from the log shows that the swallow kept
    // even the began from it.
    listen(back, "back", true);
    listen(front, "front", true, true);
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {1, 1});
    EventDispatcher::instance().dispatchTouch(TouchPhase::Moved, {2, 2});
    EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, {2, 2});
    EXPECT_EQ(log_, (Log{"front:began", "front:moved", "front:ended"}));
}

TEST_F(EventTest, ClaimsWithoutSwallowingAllFollowTheTouch) {
    Node* back = child(layer_, 0);
    Node* middle = child(layer_, 1);
    Node* front = child(layer_, 2);
    listen(back, "back", true);
    listen(middle, "middle", false);
    listen(front, "front", true);
    // Began passes through the three nodes because no claim swallows it. The ended then goes to
    // front and back, still top-most first, and skips middle, which declined.
    tap();
    EXPECT_EQ(log_,
              (Log{"front:began", "middle:began", "back:began", "front:ended", "back:ended"}));
}

TEST_F(EventTest, OnlyRunningOwnersHearButInvisibleOnesDo) {
    Node* hidden = child(layer_, 0);
    hidden->setVisible(false);
    listen(hidden, "hidden", false);
    // The node has no parent, so this pointer keeps it alive through the tap. Its listener can be
    // registered, but the owner is not running and stays silent.
    NodePtr detached = Node::create()->shared_from_this();
    listen(detached.get(), "detached", false);
    tap();
    EXPECT_EQ(log_, (Log{"hidden:began"}));
}

TEST_F(EventTest, TheGlobalSwitchDropsNewTouchesButClosesTheOneInProgress) {
    listen(layer_, "layer", true);
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {1, 1});
    EventDispatcher::instance().setEnabled(false);
    // With input off the move is dropped, yet the ended below still arrives, so a listener that
    // claimed before the switch is not left with an open touch. The tap that follows is a new
    // touch and is lost whole.
    EventDispatcher::instance().dispatchTouch(TouchPhase::Moved, {2, 2});
    EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, {2, 2});
    tap();
    EventDispatcher::instance().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(log_, (Log{"layer:began", "layer:ended"}));
    EventDispatcher::instance().setEnabled(true);
    tap();
    // Two entries from the first touch plus began and ended from this tap.
    EXPECT_EQ(log_.size(), 4u);
}

TEST_F(EventTest, ATransitionCancelsTheTouchAndBlocksInputUntilItEnds) {
    listen(layer_, "old", true);
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {1, 1});
    Scene* next = Scene::create();
    Layer* nextLayer = Layer::create();
    next->addChild(nextLayer);
    listen(nextLayer, "new", true);
    int keys = 0;
    // Only the first handler, for key presses, is set; the release handler stays empty.
    EventDispatcher::instance().addKeyboardListener(nextLayer, {[&](KeyCode) { ++keys; }, {}});
    director().replaceScene(next, TransitionKind::Fade, 1.0f);
    frames(1);
    EXPECT_EQ(log_, (Log{"old:began", "old:cancelled"}));
    // The old layer has already had its cancel, so the real end of the touch must not reach it as
    // a second closing call.
    EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, {1, 1});
    tap();
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    // With the frame above this makes 60 frames of a one-second fade. The first one stood at
    // progress 0, so progress is now 59/60 and input is still blocked; one more frame ends it.
    frames(59);
    tap();
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_EQ(keys, 0);
    frames(1);  // the transition is over
    tap();
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    EXPECT_EQ(log_, (Log{"old:began", "old:cancelled", "new:began", "new:ended"}));
    EXPECT_EQ(keys, 1);
}

TEST_F(EventTest, TouchLocationIsConvertedFromViewPixels) {
    view_->setFrameSize({2048, 1536});
    // Scaling about the top edge, at 768, lifts the bottom edge of the layer to 768 - 0.75 * 768 =
    // 192. The touch at design height 192 therefore lands at 0 in the layer, while x, with scale
    // 1, stays 512.
    layer_->setAnchorPoint({0.5f, 1.0f});
    layer_->setScale(1.0f, 0.75f);
    Vec2 gl, inLayer, inView;
    TouchListener l;
    l.onBegan = [&](const Touch& t) {
        gl = t.location();
        inView = t.locationInView();
        inLayer = layer_->convertToNodeSpace(t.location());
        return false;
    };
    EventDispatcher::instance().addTouchListener(layer_, std::move(l));
    // Design point (512, 192) is view pixel (1024, 1152) on this frame.
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {1024, 1152});
    // The frame is twice the design size and view y grows downwards: x is 1024 / 2 = 512 and y is
    // 768 - 1152 / 2 = 192.
    EXPECT_EQ(inView, Vec2(1024, 1152));
    EXPECT_EQ(gl, Vec2(512, 192));
    EXPECT_NEAR(inLayer.x, 512.0f, 1e-3);
    EXPECT_NEAR(inLayer.y, 0.0f, 1e-3);
}

TEST_F(EventTest, ListenersMayRemoveThemselvesAndOthersWhileATouchIsDelivered) {
    Node* back = child(layer_, 0);
    Node* front = child(layer_, 1);
    listen(back, "back", true);
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        log_.push_back("front:began");
        // Back is next in line for this same began, so the dispatcher must notice the removal in
        // the middle of its delivery.
        EventDispatcher::instance().removeListenersFor(back);
        // `back` dangles from here on. That holds because front leaves the tree at the end of the
        // first tap, so this handler does not run again.
        back->removeFromParent();  // frees it
        return true;
    };
    l.onEnded = [&](const Touch&) {
        log_.push_back("front:ended");
        // Kept as the last statement, so the handler uses nothing of its own after its node and
        // listener have been taken away.
        front->removeFromParent();
    };
    EventDispatcher::instance().addTouchListener(front, std::move(l));
    tap();
    // Finds no listener left and adds nothing to the log.
    tap();
    EXPECT_EQ(log_, (Log{"front:began", "front:ended"}));
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
}

TEST_F(EventTest, KeysReachEveryListenerInPriorityOrder) {
    Node* back = child(layer_, 0);
    Node* front = child(layer_, 1);
    auto keyLogger = [this](const std::string& name) {
        KeyboardListener k;
        // The log holds the number behind the key code, so the 6 expected below is the value of
        // KeyCode::Back and changes if the enum is renumbered.
        k.onKeyPressed = [this, name](KeyCode c) {
            log_.push_back(name + ":down" + std::to_string(static_cast<int>(c)));
        };
        k.onKeyReleased = [this, name](KeyCode c) {
            log_.push_back(name + ":up" + std::to_string(static_cast<int>(c)));
        };
        return k;
    };
    EventDispatcher::instance().addKeyboardListener(back, keyLogger("back"));
    EventDispatcher::instance().addKeyboardListener(front, keyLogger("front"));
    // Keys have no claim or swallow: both nodes hear the press, and front comes first by its
    // higher z although back registered earlier.
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    EventDispatcher::instance().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(log_, (Log{"front:down6", "back:down6", "front:up6", "back:up6"}));
}

// A layer whose built-in handlers record what they get.
class RecordingLayer : public Layer {
public:
    std::vector<std::string> seen;
    // Answering true claims the touch; without it the moved, ended and cancelled handlers would
    // not be called.
    bool onTouchBegan(const Touch&) override {
        seen.push_back("began");
        return true;
    }
    void onTouchMoved(const Touch&) override { seen.push_back("moved"); }
    void onTouchEnded(const Touch&) override { seen.push_back("ended"); }
    void onTouchCancelled(const Touch&) override { seen.push_back("cancelled"); }
    void onKeyPressed(KeyCode) override { seen.push_back("pressed"); }
    void onKeyReleased(KeyCode) override { seen.push_back("released"); }
};

TEST_F(EventTest, LayerSwitchesCallTheVirtualHandlersOnce) {
    auto* layer = createNode<RecordingLayer>();
    layer_->addChild(layer);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->setKeyboardEnabled(true);  // no second listener
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 2u);
    EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {1, 1});
    EventDispatcher::instance().dispatchTouch(TouchPhase::Moved, {1, 2});
    // Cancelled closes the claimed touch in place of ended, so the log must show no "ended".
    EventDispatcher::instance().dispatchTouch(TouchPhase::Cancelled, {1, 2});
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    EventDispatcher::instance().dispatchKey(KeyCode::Back, false);
    EXPECT_EQ(layer->seen,
              (std::vector<std::string>{"began", "moved", "cancelled", "pressed", "released"}));
    layer->setTouchEnabled(false);
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
}

// The switches hold across leaving the tree: back in it, the layer hears
// touches and keys again, once each, as a menu does; a switch turned off
// while away stays off.
TEST_F(EventTest, LayerSwitchesComeBackWhenTheLayerReentersTheTree) {
    auto* layer = createNode<RecordingLayer>();
    // Keeps the layer alive while it is out of the tree, where its parent no longer holds it.
    NodePtr keep = layer->shared_from_this();
    layer_->addChild(layer);
    layer->setTouchEnabled(true);
    layer->setKeyboardEnabled(true);
    layer->removeFromParent();
    // Leaving the tree removes the listeners but not the switches, which still read true. Re-entry
    // uses them to register both listeners again.
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_TRUE(layer->isTouchEnabled());
    EXPECT_TRUE(layer->isKeyboardEnabled());
    layer_->addChild(layer);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 2u);
    tap({1, 1});
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    EXPECT_EQ(layer->seen, (std::vector<std::string>{"began", "ended", "pressed"}));

    layer->removeFromParent();
    // There is no listener to remove at this point, so only the remembered switch changes.
    // Re-entry then brings back the touch listener alone, hence the count of 1 at the end.
    layer->setKeyboardEnabled(false);
    layer_->addChild(layer);
    layer->seen.clear();
    tap({1, 1});
    EventDispatcher::instance().dispatchKey(KeyCode::Back, true);
    EXPECT_EQ(layer->seen, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 1u);
}

}  // namespace
