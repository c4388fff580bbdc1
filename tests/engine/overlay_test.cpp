// The director's overlay: drawn over every scene and transition, kept across
// scene changes, served first for touches and keys, ticking while paused.
#include <string>
#include <vector>

#include "engine/nodes/solid_rect.h"
#include "engine_fixture.h"

namespace overlay_test {

using namespace engine;
using Log = std::vector<std::string>;

class OverlayTest : public enginetest::RunningLayerTest {
protected:
    Node* overlayChild() {
        Node* n = Node::create();
        director().overlay()->addChild(n);
        return n;
    }
    // A touch listener that logs "name:phase" and claims when told to.
    void listen(Node* owner, const std::string& name, bool claim, bool swallow) {
        TouchListener l;
        l.swallowTouches = swallow;
        l.onBegan = [this, name, claim](const Touch&) {
            log_.push_back(name + ":began");
            return claim;
        };
        l.onEnded = [this, name](const Touch&) { log_.push_back(name + ":ended"); };
        EventDispatcher::instance().addTouchListener(owner, std::move(l));
    }
    void listenKeys(Node* owner, const std::string& name, bool swallow) {
        KeyboardListener k;
        k.swallowKeys = swallow;
        k.onKeyPressed = [this, name](KeyCode) { log_.push_back(name + ":down"); };
        k.onKeyReleased = [this, name](KeyCode) { log_.push_back(name + ":up"); };
        EventDispatcher::instance().addKeyboardListener(owner, std::move(k));
    }
    void tap() {
        EventDispatcher::instance().dispatchTouch(TouchPhase::Began, {10, 10});
        EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, {10, 10});
    }
    void key(KeyCode code, bool down) { EventDispatcher::instance().dispatchKey(code, down); }
    Scene* sceneWithLayer(Layer** layer) {
        Scene* s = Scene::create();
        *layer = Layer::create();
        s->addChild(*layer);
        return s;
    }
    Log log_;
};

TEST_F(OverlayTest, ItIsDrawnLastAndOutlivesSceneChangesAndTransitions) {
    std::vector<const Node*> drawn;
    director().setDrawHook([&](const FrameInfo& f) { drawn.push_back(f.overlay); });
    frames(1);
    EXPECT_EQ(drawn.back(), nullptr) << "an empty overlay draws nothing";
    SolidRect* card = SolidRect::create({100, 50}, {10, 20, 30, 255});
    director().overlay()->addChild(card);
    Layer* next = nullptr;
    director().replaceScene(sceneWithLayer(&next), TransitionKind::Fade, 1.0f);
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    EXPECT_EQ(drawn.back(), director().overlay()) << "over the transition";
    frames(70);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_TRUE(card->isRunning()) << "the scene change left the overlay alone";
    EXPECT_EQ(drawn.back(), director().overlay());
    // Its quads are the solid rectangle's, where it stands.
    RenderList list;
    collectDrawCommands(*director().overlay(), list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].texture.kind, TextureKey::Kind::Solid);
    EXPECT_EQ(list.commands()[0].quads[0].corner[2], (Vec2{100, 50}));
    EXPECT_EQ(list.commands()[0].quads[0].color, (Color4B{10, 20, 30, 255}));
}

// The overlay's listeners come first; one that swallows keeps the scene
// from hearing; one that does not lets the touch through.
TEST_F(OverlayTest, ItsListenersHearFirstAndMaySwallow) {
    struct Case {
        const char* name;
        bool claim, swallow;
        Log expected;
    };
    const Case cases[] = {
        {"swallows", true, true, {"overlay:began", "overlay:ended"}},
        {"claims only",
         true,
         false,
         {"overlay:began", "scene:began", "overlay:ended", "scene:ended"}},
        {"passes", false, false, {"overlay:began", "scene:began", "scene:ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        Node* mine = overlayChild();
        Node* theirs = Node::create();
        layer_->addChild(theirs, 100);  // on top within the scene
        listen(mine, "overlay", c.claim, c.swallow);
        listen(theirs, "scene", true, false);
        tap();
        EXPECT_EQ(log_, c.expected);
        mine->removeFromParent();
        theirs->removeFromParent();
    }
}

TEST_F(OverlayTest, ItHearsTouchesAndKeysWhileATransitionRuns) {
    listen(layer_, "old", true, false);
    listen(overlayChild(), "overlay", true, true);
    listenKeys(overlayChild(), "overlay", true);
    Layer* next = nullptr;
    director().replaceScene(sceneWithLayer(&next), TransitionKind::Fade, 1.0f);
    frames(1);
    ASSERT_TRUE(director().isInTransition());
    tap();
    key(KeyCode::Back, true);
    key(KeyCode::Back, false);
    EXPECT_EQ(log_, (Log{"overlay:began", "overlay:ended", "overlay:down", "overlay:up"}));
}

// A key whose press the overlay swallowed is the overlay's to the end: its
// repeats and release never reach the scene, even once the overlay's
// listener is gone (a card that closed as the key went down).
TEST_F(OverlayTest, ASwallowedKeysRepeatsAndReleaseNeverReachTheScene) {
    listenKeys(layer_, "scene", false);
    Node* card = overlayChild();
    listenKeys(card, "card", true);
    key(KeyCode::Back, true);
    key(KeyCode::Back, true);  // a repeat
    card->removeFromParent();
    key(KeyCode::Back, true);
    key(KeyCode::Back, false);
    EXPECT_EQ(log_, (Log{"card:down", "card:down"}));
    // The next press is the scene's again; a listener that does not swallow
    // lets the scene hear too.
    log_.clear();
    listenKeys(overlayChild(), "watcher", false);
    key(KeyCode::Enter, true);
    key(KeyCode::Enter, false);
    EXPECT_EQ(log_, (Log{"watcher:down", "scene:down", "watcher:up", "scene:up"}));
}

TEST_F(OverlayTest, ItsTickRunsWhilePausedAndWhoAsksDuringInputIsAPerson) {
    double ticked = 0;
    director().setOverlayTick([&](double dt) { ticked += dt; });
    director().pause();
    frames(30);
    EXPECT_NEAR(ticked, 0.5, 1e-9);
    director().resume();

    std::vector<bool> during;
    TouchListener l;
    l.onBegan = [&](const Touch&) {
        during.push_back(EventDispatcher::instance().isDispatching());
        return true;
    };
    EventDispatcher::instance().addTouchListener(overlayChild(), std::move(l));
    tap();
    EXPECT_EQ(during, (std::vector<bool>{true}));
    EXPECT_FALSE(EventDispatcher::instance().isDispatching());
}

TEST_F(OverlayTest, ResetEndsTheOverlayAndDropsItsTick) {
    Node* n = overlayChild();
    NodePtr keep = n->weak_from_this().lock();
    int ticks = 0;
    director().setOverlayTick([&](double) { ++ticks; });
    director().reset();
    EXPECT_FALSE(keep->isRunning());
    frames(2);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(director().overlay()->children().empty());
}

}  // namespace overlay_test
