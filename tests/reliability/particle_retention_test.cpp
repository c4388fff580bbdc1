// The particle systems a scene keeps by design (one per key press, never
// removed) must give back their particle memory once finished, and nothing
// else may pile up with them: an hour of tapping leaves only the nodes.
#include <gtest/gtest.h>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/nodes/particles.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void runFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::instance().stepFrame(kFrame);
}

TEST(KeptParticleSystems, HoldNoParticleMemoryOnceFinished) {
    engine::setLogToStderr(false);
    engine::setAssetFolder(TOVIMO_ASSETS_DIR);
    engine::Director& director = engine::Director::instance();
    director.reset();
    engine::drainAutoreleasePool();
    const long before = engine::Node::liveCount();

    engine::Scene* scene = engine::Scene::create();
    director.runWithScene(scene);
    runFrames(1);
    // A burst every 31 frames, as fast as the touch lock lets a child tap.
    constexpr int kBursts = 500;
    for (int i = 0; i < kBursts; ++i) {
        auto* burst = engine::ParticleSystem::create("like.plist");
        ASSERT_NE(burst, nullptr);
        burst->setPosition(512, 384);
        scene->addChild(burst, 1000);
        runFrames(31);
    }
    runFrames(180);  // the last burst has run its course

    int finished = 0;
    std::size_t memory = 0, particles = 0;
    for (const auto& child : scene->children()) {
        auto* p = dynamic_cast<engine::ParticleSystem*>(child.get());
        ASSERT_NE(p, nullptr);
        finished += p->isFinished();
        memory += p->particleMemory();
        particles += p->particleCount();
    }
    EXPECT_EQ(finished, kBursts);
    EXPECT_EQ(particles, 0u);
    EXPECT_EQ(memory, 0u);
    // The scene and its kept bursts, nothing more.
    EXPECT_EQ(engine::Node::liveCount(), before + 1 + kBursts);

    // Ending the scene frees every one of them.
    director.reset();
    engine::drainAutoreleasePool();
    EXPECT_EQ(engine::Node::liveCount(), before);
}

}  // namespace
