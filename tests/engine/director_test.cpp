// Scene changes, transitions, the end of old scenes and the view conversions.
#include <string>

#include "engine_fixture.h"

class Director_test_layer : public engine::Layer {
public:
    static Director_test_layer* create() { return engine::createNode<Director_test_layer>(); }
};

namespace {

using namespace engine;
using enginetest::EngineTest;

// A scene with a named layer holding a child that has an action, a timer and
// a touch listener: everything that must end with the scene.
struct BusyScene {
    Scene* scene = nullptr;
    Layer* layer = nullptr;
    bool* timerRan = nullptr;

    explicit BusyScene(bool* ran) : timerRan(ran) {
        scene = Scene::create();
        layer = Director_test_layer::create();
        scene->addChild(layer);
        Node* child = Sprite::create("x.png");
        layer->addChild(child);
        child->runAction(act::repeatForever(act::rotateBy(1.0, 90.0f)));
        layer->scheduleOnce(
            "late",
            [ran, l = layer](float) {
                *ran = true;
                l->setTag(7);  // touches the layer: must never run once it is gone
            },
            0.5f);
        layer->setTouchEnabled(true);
        layer->setKeyboardEnabled(true);
    }
};

TEST_F(EngineTest, RunWithSceneTakesEffectAtTheNextFrame) {
    Scene* scene = Scene::create();
    director().runWithScene(scene);
    EXPECT_EQ(director().runningScene(), nullptr);
    EXPECT_FALSE(scene->isRunning());
    frames(1);
    EXPECT_EQ(director().runningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
}

TEST_F(EngineTest, ReplacingASceneEndsEverythingOfTheOldOne) {
    bool ran = false;
    const long before = Node::liveCount();
    BusyScene old(&ran);
    director().runWithScene(old.scene);
    frames(1);
    EXPECT_GT(ActionManager::instance().size(), 0u);
    EXPECT_GT(Scheduler::instance().size(), 0u);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 2u);
    NodeHandle oldLayer(old.layer);

    director().replaceScene(Scene::create());
    frames(1);
    EXPECT_FALSE(oldLayer);
    EXPECT_EQ(ActionManager::instance().size(), 0u);
    EXPECT_EQ(Scheduler::instance().size(), 0u);
    EXPECT_EQ(EventDispatcher::instance().listenerCount(), 0u);
    EXPECT_EQ(Node::liveCount(), before + 1);  // only the new scene
    frames(60);
    EXPECT_FALSE(ran);
}

TEST_F(EngineTest, OnlyTheLastOfSeveralRequestsInAFrameRuns) {
    director().runWithScene(Scene::create());
    frames(1);
    const long before = Node::liveCount();
    Scene* first = Scene::create();
    Scene* second = Scene::create();
    NodeHandle firstHandle(first);
    director().replaceScene(first);
    director().replaceScene(second);
    frames(1);
    EXPECT_EQ(director().runningScene(), second);
    EXPECT_FALSE(firstHandle);
    EXPECT_EQ(Node::liveCount(), before);
}

struct TransitionCase {
    TransitionKind kind;
    float seconds;
    int frames;
};

class TransitionTest : public EngineTest, public ::testing::WithParamInterface<TransitionCase> {};

// The new scene runs from the frame after the request; the old one is frozen
// (drawn, but its actions and timers stop) and ends on the frame at
// start + duration.
TEST_P(TransitionTest, OldSceneEndsWhenTheTransitionIsOver) {
    const TransitionCase c = GetParam();
    Scene* oldScene = Scene::create();
    Node* spinner = Node::create();
    oldScene->addChild(spinner);
    director().runWithScene(oldScene);
    frames(1);
    spinner->runAction(act::rotateBy(10.0, 600.0f));
    // A callback the old scene had pending must not change the scene while
    // the transition takes it away.
    int lateCalls = 0;
    spinner->scheduleOnce(
        "late", [&](float) { ++lateCalls; }, 0.1);
    NodeHandle oldHandle(oldScene);

    Scene* next = Scene::create();
    director().replaceScene(next, c.kind, c.seconds);
    frames(1);
    EXPECT_EQ(director().runningScene(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_TRUE(oldScene->isRunning());
    EXPECT_TRUE(director().isInTransition());
    FrameInfo info = director().frameInfo();
    EXPECT_EQ(info.outgoing, oldScene);
    EXPECT_EQ(info.transition, c.kind);
    EXPECT_FLOAT_EQ(info.progress, 0.0f);

    frames(c.frames - 1);
    ASSERT_TRUE(oldHandle);
    EXPECT_TRUE(director().isInTransition());
    EXPECT_NEAR(director().frameInfo().progress, (c.frames - 1.0) / c.frames, 1e-5);
    EXPECT_EQ(spinner->rotation(), 0.0f);  // frozen from the transition's first frame
    EXPECT_EQ(lateCalls, 0);
    frames(1);
    EXPECT_FALSE(oldHandle);
    EXPECT_FALSE(director().isInTransition());
    EXPECT_EQ(director().frameInfo().outgoing, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionTest,
                         ::testing::Values(TransitionCase{TransitionKind::Fade, 1.0f, 60},
                                           TransitionCase{TransitionKind::RadialCW, 0.3f, 18}));

TEST_F(EngineTest, TheTraceRecordsEverySceneRequest) {
    enginetest::TraceCapture trace;
    auto makeScene = [] {
        Scene* s = Scene::create();
        s->addChild(Director_test_layer::create());
        return s;
    };
    director().runWithScene(makeScene());
    frames(1);
    director().replaceScene(makeScene(), TransitionKind::Fade, 1.0f);
    frames(61);
    director().replaceScene(makeScene(), TransitionKind::RadialCW, 0.3f);
    frames(20);
    director().replaceScene(makeScene());
    Scene* plain = Scene::create();
    plain->addChild(Layer::create());
    director().replaceScene(plain);

    const auto scenes = trace.all("scene");
    ASSERT_EQ(scenes.size(), 5u);
    const char* ops[] = {"run", "replace", "replace", "replace", "replace"};
    const char* kinds[] = {"none", "fade", "radial_cw", "none", "none"};
    const double durations[] = {0, 1, 0.3, 0, 0};
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        EXPECT_EQ(scenes[i]["op"], ops[i]) << i;
        EXPECT_EQ(scenes[i]["transition"], kinds[i]) << i;
        EXPECT_EQ(scenes[i]["duration"].get<double>(), durations[i]) << i;
        EXPECT_EQ(scenes[i]["scene"], i < 4 ? "Director_test_layer" : "") << i;
    }
    EXPECT_NEAR(scenes[1]["t"].get<double>(), 1.0 / 60.0, 1e-9);
}

// A null scene is a programmer's error: it stops a debug build, and a release
// build logs it and runs nothing. A scene the engine did not create is
// refused with a log line.
TEST_F(EngineTest, NullAndForeignScenesAreRefused) {
    enginetest::TraceCapture trace;
    EXPECT_DEBUG_DEATH(director().runWithScene(nullptr), "null scene");
    EXPECT_DEBUG_DEATH(director().replaceScene(nullptr, TransitionKind::Fade, 1.0f), "null scene");
    Scene notFromCreate;  // not owned by the engine
    director().replaceScene(&notFromCreate);
    frames(1);
    EXPECT_EQ(director().runningScene(), nullptr);
#ifdef NDEBUG
    EXPECT_EQ(trace.logs().size(), 3u);
#else
    EXPECT_EQ(trace.logs().size(), 1u);
#endif
}

TEST_F(EngineTest, ViewConversionsUnderALargerFrame) {
    view_->setFrameSize({2048, 1536});
    EXPECT_EQ(director().winSize(), Size(1024, 768));
    EXPECT_EQ(director().visibleSize(), Size(1024, 768));
    const struct {
        Vec2 view, gl;
    } cases[] = {{{0, 0}, {0, 768}},
                 {{2048, 1536}, {1024, 0}},
                 {{1024, 768}, {512, 384}},
                 {{200, 300}, {100, 618}}};
    for (const auto& c : cases) {
        EXPECT_EQ(director().convertToGL(c.view), c.gl);
        EXPECT_EQ(view_->designToView(c.gl), c.view);
    }
    // Exact fit: independent factors on a frame of another shape.
    view_->setFrameSize({1000, 1000});
    EXPECT_FLOAT_EQ(director().convertToGL({500, 250}).x, 512.0f);
    EXPECT_FLOAT_EQ(director().convertToGL({500, 250}).y, 576.0f);
}

// The view keeps the sizes it is given, ignores sizes that are not, and a
// reset gives back the default view.
TEST_F(EngineTest, TheViewKeepsUsableSizesAndResetRestoresTheDefault) {
    view_->setFrameSize({2048, 1536});
    EXPECT_FLOAT_EQ(view_->scaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view_->scaleY(), 2.0f);
    view_->setFrameSize({0, 0});  // a minimised window
    EXPECT_EQ(view_->frameSize(), Size(2048, 1536));
    {
        enginetest::TraceCapture trace;
        view_->setDesignSize({-1, 768});
        EXPECT_EQ(trace.logs().size(), 1u);
    }
    EXPECT_EQ(director().winSize(), kDefaultDesignSize);
    view_->setDesignSize({800, 600});
    EXPECT_EQ(director().winSize(), Size(800, 600));
    director().reset();
    EXPECT_EQ(director().view().frameSize(), kDefaultDesignSize);
    EXPECT_EQ(director().winSize(), kDefaultDesignSize);
}

TEST_F(EngineTest, TheClockCountsFramesAndTheDrawHookSeesEachOne) {
    int draws = 0;
    director().setDrawHook([&](const FrameInfo& info) {
        ++draws;
        EXPECT_EQ(info.scene, director().runningScene());
    });
    director().runWithScene(Scene::create());
    frames(120);
    EXPECT_EQ(draws, 120);
    EXPECT_EQ(director().frameCount(), 120u);
    EXPECT_NEAR(director().time(), 2.0, 1e-9);
    EXPECT_NEAR(trace::clock(), 2.0, 1e-9);
}

}  // namespace
