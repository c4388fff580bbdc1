// Node transforms, bounding boxes, drawing order, ownership and class names.
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine_fixture.h"

// Both layer types stay outside the unnamed namespace because the class name test expects exactly
// "Level_like_screen" and "game_ns::Nested_layer"; moving or renaming them changes what
// className() has to return.
class Level_like_screen : public engine::Layer {};

namespace game_ns {
class Nested_layer : public engine::Layer {};
}  // namespace game_ns

namespace {

using namespace engine;
using enginetest::EngineTest;

// Compares each component on its own, since rotated and scaled coordinates carry float rounding
// that an exact comparison would reject.
void expectNear(Vec2 got, Vec2 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

TEST_F(EngineTest, RotationIsClockwiseInYUpSpace) {
    Node* n = Node::create();
    n->setRotation(90.0f);
    // The node has no parent, position or size, so only the rotation acts. The x axis turning to
    // (0, -1), which is down when y points up, is what makes a positive angle clockwise.
    expectNear(n->convertToWorldSpace({1, 0}), {0, -1});
    expectNear(n->convertToWorldSpace({0, 1}), {1, 0});
    n->setRotation(30.0f);
    const float c = std::cos(30.0f * 3.14159265f / 180.0f),
                s = std::sin(30.0f * 3.14159265f / 180.0f);
    // At 90 degrees the cosine terms vanish, so a second angle checks the whole formula. With c =
    // 0.866 and s = 0.5, (2, 3) goes to (1.732 + 1.5, -1 + 2.598) = (3.232, 1.598).
    expectNear(n->convertToWorldSpace({2, 3}), {2 * c + 3 * s, -2 * s + 3 * c});
}

TEST_F(EngineTest, BoundingBoxIsTheContentRectInTheParentsSpace) {
    Node* n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    // The position places the anchor, so the lower left corner is (200 - 0.5 * 100, 100 - 0.5 *
    // 50) = (150, 75).
    EXPECT_EQ(n->boundingBox(), Rect(150, 75, 100, 50));
    n->setScale(2.0f, 0.5f);
    // Scaling works about the anchor: the size becomes 200 x 25, and the corner moves to (200 -
    // 100, 100 - 12.5).
    EXPECT_EQ(n->boundingBox(), Rect(100, 87.5f, 200, 25));
    n->setScale(1.0f);
    n->setRotation(90.0f);
    // A quarter turn swaps the sides to 50 x 100 around the same anchor (200, 100), giving the
    // corner (175, 50). The comparison is approximate because the cosine of 90 degrees is not
    // exactly 0 in floating point.
    const Rect r = n->boundingBox();
    EXPECT_NEAR(r.minX(), 175.0f, 1e-3);
    EXPECT_NEAR(r.minY(), 50.0f, 1e-3);
    EXPECT_NEAR(r.size.width, 50.0f, 1e-3);
    EXPECT_NEAR(r.size.height, 100.0f, 1e-3);
}

// The scale-in of every scene: anchor (0.5, 1) and scale (1, 0.75) keep the
// top edge at 768 and leave a strip of 192 at the bottom.
TEST_F(EngineTest, LayerScaledTowardsItsTopEdge) {
    Layer* layer = runningLayer();
    EXPECT_EQ(layer->contentSize(), Size(1024, 768));
    layer->setAnchorPoint({0.5f, 1.0f});
    layer->setScale(1.0f, 0.75f);
    expectNear(layer->convertToWorldSpace({0, 768}), {0, 768});
    // World y is 192 + 0.75 * y for this layer, so y = 0 lands on 192 and y = 768 stays put, while
    // x is unchanged.
    expectNear(layer->convertToWorldSpace({1024, 0}), {1024, 192});
    EXPECT_EQ(layer->boundingBox(), Rect(0, 192, 1024, 576));

    Node* button = Node::create();
    button->setContentSize({100, 100});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(512, 384);
    layer->addChild(button);
    // In the layer's own space nothing changed ...
    EXPECT_EQ(button->boundingBox(), Rect(462, 334, 100, 100));
    // ... on the screen it is squeezed towards the top.
    const Rect screen = button->worldBoundingBox();
    // boundingBox() stops at the parent's space, but worldBoundingBox() also applies the layer's
    // scale: the button's bottom edge 334 becomes 192 + 250.5 = 442.5 and its height 100 becomes
    // 75.
    EXPECT_NEAR(screen.minY(), 192 + 334 * 0.75f, 1e-3);
    EXPECT_NEAR(screen.size.height, 75.0f, 1e-3);
    // A tap at the button's screen centre lands on its centre in layer space.
    expectNear(layer->convertToNodeSpace({512, 192 + 384 * 0.75f}), {512, 384});
    expectNear(layer->convertToNodeSpace({512, 192}), {512, 0});
}

TEST_F(EngineTest, ConversionsRoundTripThroughNestedTransforms) {
    Layer* layer = runningLayer();
    layer->setAnchorPoint({0.5f, 1.0f});
    layer->setScale(1.0f, 0.75f);
    Node* a = Node::create();
    a->setContentSize({300, 200});
    a->setAnchorPoint({0.25f, 0.75f});
    a->setPosition(400, 300);
    a->setRotation(33.0f);
    // The negative x scale mirrors the node. Together with the off-centre anchor and the uneven
    // scale it exposes a wrong sign or a wrong order of steps that a symmetric transform would
    // hide.
    a->setScale(-1.5f, 0.8f);
    layer->addChild(a);
    Node* b = Node::create();
    b->setContentSize({40, 60});
    b->setAnchorPoint({0.5f, 0.5f});
    b->setPosition(-20, 75);
    b->setRotation(-120.0f);
    b->setScale(0.3f);
    a->addChild(b);
    const Vec2 points[] = {{0, 0}, {512, 384}, {1024, 768}, {-300, 900}, {123.456f, 7.89f}};
    // The casts give the braced list one element type; a Layer pointer and Node pointers side by
    // side would not deduce one.
    for (const Node* n : {static_cast<const Node*>(layer), static_cast<const Node*>(a),
                          static_cast<const Node*>(b)}) {
        for (Vec2 p : points) {
            // Within one float step at the design size's scale (1.2e-4 at
            // 1024): the conversions round once, not once per ancestor.
            expectNear(n->convertToWorldSpace(n->convertToNodeSpace(p)), p, 1.3e-4f);
            // The return trip is checked separately because b is scaled down by 0.3, so an error
            // made in world space is enlarged on its way back into b's space.
            expectNear(n->convertToNodeSpace(n->convertToWorldSpace(p)), p, 1.3e-4f);
        }
    }
    // The composed matrix agrees with the step-by-step conversion.
    expectNear(b->nodeToWorldTransform().apply({10, 20}), b->convertToWorldSpace({10, 20}));
}

TEST_F(EngineTest, EqualZKeepsTheOrderOfAdding) {
    Node* parent = Node::create();
    Node* kids[5];
    // Each child's tag is its index. Sorted by z, with ties in order of adding, these values give
    // 1, 4 (z -1), 0, 2 (z 0) and 3 (z 2), hence "14023".
    const int zs[5] = {0, -1, 0, 2, -1};
    for (int i = 0; i < 5; ++i) {
        kids[i] = Node::create();
        parent->addChild(kids[i], zs[i], i);
    }
    auto order = [&] {
        std::string s;
        for (const NodePtr& c : parent->children()) s += std::to_string(c->tag());
        return s;
    };
    EXPECT_EQ(order(), "14023");
    // Child 0 now ties with child 3 at z 2 and goes before it, because it was added first.
    kids[0]->setLocalZOrder(2);
    EXPECT_EQ(order(), "14203");
    // Moved back, a child takes its old place among equals: the tie-break is
    // the order of adding, not the order of the last z change.
    kids[0]->setLocalZOrder(0);
    EXPECT_EQ(order(), "14023");
    // Going to the far end and back must also leave child 1 ahead of child 4, its equal at -1.
    kids[1]->setLocalZOrder(5);
    kids[1]->setLocalZOrder(-1);
    EXPECT_EQ(order(), "14023");
    EXPECT_EQ(parent->childByTag(3), kids[3]);
    EXPECT_EQ(parent->childByTag(99), nullptr);
}

TEST_F(EngineTest, UnadoptedNodesAreFreedAtTheEndOfTheFrame) {
    // Counts are compared with a baseline taken here, so nodes that are already alive do not
    // matter.
    const long before = Node::liveCount();
    Layer* layer = runningLayer();
    const long withScene = Node::liveCount();
    // The two extra nodes are the running scene and its layer.
    EXPECT_EQ(withScene, before + 2);
    // The handle only observes the node. It does not keep the sprite alive, so it can report the
    // sprite's end after the frame.
    NodeHandle orphan(Sprite::create("x.png"));
    Node* adopted = Node::create();
    layer->addChild(adopted);
    // Both new nodes are still alive, adopted or not, because the pool is emptied only when the
    // frame ends.
    EXPECT_EQ(Node::liveCount(), withScene + 2);
    frames(1);
    EXPECT_FALSE(orphan);
    EXPECT_EQ(Node::liveCount(), withScene + 1);
    // After the frame the tree holds the last share of this node, so removing it frees it at once
    // and the pointer must not be used again.
    layer->removeChild(adopted);
    EXPECT_EQ(Node::liveCount(), withScene);
}

#ifdef NDEBUG
constexpr bool kAssertsOn = false;
#else
// Follows the same NDEBUG switch as assert() itself, so the test knows which of the two behaviours
// to expect.
constexpr bool kAssertsOn = true;
#endif

// A child the tree cannot take is a programmer's error: a debug build stops
// at an assert; a release build refuses it with one log line and leaves both
// trees as they were.
struct BadChildCase {
    const char* what;
    void (*add)(Node* parent, Node* child);  // `child` is already parent's child
};

// The engine fixture already is a test class, so only the parameter interface is added to it.
class BadChildTest : public EngineTest, public ::testing::WithParamInterface<BadChildCase> {};

TEST_P(BadChildTest, IsRefused) {
    // This style starts the test program afresh for the dying statement instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    enginetest::TraceCapture trace;
    // With asserts on, the statement runs in a child process that must die with "addChild" in its
    // error output. With NDEBUG it simply runs here, and the checks below see its effect.
    EXPECT_DEBUG_DEATH(GetParam().add(parent, child), "addChild");
    EXPECT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(child->children().size(), 0u);
    // In a debug build the call happened in the child process, so this process has logged nothing.
    EXPECT_EQ(trace.logs().size(), kAssertsOn ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Children, BadChildTest,
    ::testing::Values(
        BadChildCase{"null", [](Node* parent, Node*) { parent->addChild(nullptr); }},
        BadChildCase{"added twice", [](Node*, Node* child) { Node::create()->addChild(child); }},
        BadChildCase{"own ancestor", [](Node* parent, Node* child) { child->addChild(parent); }},
        BadChildCase{"not made by createNode",
                     [](Node* parent, Node*) {
                         // The node lives on the stack and has no shared owner. A tree that took
                         // it would be left with a dangling pointer once the lambda returns.
                         Node stackNode;
                         parent->addChild(&stackNode);
                     }}),
    [](const auto& info) {
        // Names of parameterised tests may hold only letters, digits and underscores, so "added
        // twice" becomes "added_twice". The cast is needed because isalnum is undefined for
        // negative char values.
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(EngineTest, EnteringAndLeavingTheTreeReachesEveryDescendant) {
    Layer* layer = runningLayer();
    Node* a = Node::create();
    Node* b = Node::create();
    // b joins a while a is still outside the tree, so b can start running only when adding a
    // passes the change down.
    a->addChild(b);
    EXPECT_FALSE(b->isRunning());
    layer->addChild(a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    // Holding a share keeps a, and b below it, readable after the tree lets go of them.
    NodePtr keep = a->shared_from_this();
    a->removeFromParent();
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isRunning());
    EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(EngineTest, LayerClassNameIsTheDynamicTypeOfGameLayers) {
    EXPECT_EQ(createNode<Level_like_screen>()->className(), "Level_like_screen");
    EXPECT_EQ(createNode<game_ns::Nested_layer>()->className(), "game_ns::Nested_layer");
    // Plain engine types report an empty name; only types derived from them by the game have one.
    EXPECT_EQ(Layer::create()->className(), "");
    EXPECT_EQ(Node::create()->className(), "");
    Scene* scene = Scene::create();
    scene->addChild(Sprite::create("x.png"));
    EXPECT_EQ(scene->layerClassName(), "");
    // The sprite was added first and has no class name, so the scene must look past it to find the
    // layer.
    scene->addChild(createNode<Level_like_screen>());
    EXPECT_EQ(scene->layerClassName(), "Level_like_screen");
}

TEST_F(EngineTest, CreateNodeValueInitialisesAndFailsCleanly) {
    struct Probe : Layer {
        int counter;  // no initialiser: value-initialisation makes it 0
        bool fail;
        bool init() override { return Layer::init() && !fail; }
        // Its memory comes dirty, so that a node created without
        // value-initialisation shows garbage here in every build, not only
        // where the heap happens to hand out zeroes.
        static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
            void* p = ::operator new(size, std::nothrow);
            if (p) std::memset(p, 0xA5, size);
            return p;
        }
        static void operator delete(void* p) noexcept { ::operator delete(p); }
    };
    Probe* p = createNode<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->counter, 0);
    const long before = Node::liveCount();
    struct Failing : Node {
        bool init() override { return false; }
    };
    EXPECT_EQ(createNode<Failing>(), nullptr);
    EXPECT_EQ(Node::liveCount(), before);
}

TEST_F(EngineTest, HandlesOutliveTheirNodeSafely) {
    // No parent adopts this node, so the next frame's end frees it while the handle still exists.
    NodeHandle h(Node::create());
    EXPECT_TRUE(h);
    frames(1);
    EXPECT_FALSE(h);
    EXPECT_EQ(h.get(), nullptr);
    EXPECT_FALSE(NodeHandle(nullptr));
}

}  // namespace
