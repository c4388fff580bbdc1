// The particle-file reader on good and bad input, and a system's life.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine_fixture.h"

namespace {

using namespace engine;
using enginetest::EngineTest;

// Wraps key and value pairs in a minimal valid document, so that a test case is only about the
// pairs it names.
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}

TEST(ParticleFile, ReadsTheBundledFile) {
    const auto text = readFile((std::filesystem::path(TOVIMO_ASSETS_DIR) / "like.plist").string());
    ASSERT_TRUE(text.has_value());
    // Starts as false, so that a parser which forgets to set it fails the test.
    bool ok = false;
    const ParticleConfig c = parseParticleFile(*text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(c.texture, "like_particle.png");
    EXPECT_EQ(c.maxParticles, 60);
    EXPECT_FLOAT_EQ(c.duration, 0.15f);
    EXPECT_FLOAT_EQ(c.emissionRate, 400.0f);
    EXPECT_FLOAT_EQ(c.gravityY, -450.0f);
    // Colour arrays run from red at index 0 to alpha at index 3, so this is green, and endColor[3]
    // below is the final opacity.
    EXPECT_FLOAT_EQ(c.startColor[1], 0.75f);
    EXPECT_FLOAT_EQ(c.startColorVariance[2], 0.65f);
    EXPECT_FLOAT_EQ(c.endColor[3], 0.0f);
    EXPECT_FLOAT_EQ(c.rotationEnd, 360.0f);
    EXPECT_FALSE(c.additive);
}

TEST(ParticleFile, UnreadableTextGivesDefaultsAndNotOk) {
    const ParticleConfig defaults;
    // The cases are empty text, plain text, an unclosed document, a root that is no dictionary,
    // zero bytes and a long run of opening brackets. The zero bytes need an explicit length,
    // because a string built from the literal alone would end at the first one.
    for (const std::string& text :
         {std::string(), std::string("garbage"), std::string("<plist><dict>"),
          std::string("<plist><array/></plist>"), std::string("\0\0\0", 3),
          std::string(10000, '<')}) {
        // Starts as true here, so the parser has to clear it.
        bool ok = true;
        const ParticleConfig c = parseParticleFile(text, &ok);
        // Only the first 20 characters go into the message, which keeps the case of 10000
        // characters readable.
        EXPECT_FALSE(ok) << text.substr(0, 20);
        EXPECT_EQ(c.maxParticles, defaults.maxParticles);
        EXPECT_EQ(c.texture, defaults.texture);
    }
}

// The body goes through plist(), and the other text only labels a failure.
struct BadValue {
    const char* body;
    const char* what;
};

TEST(ParticleFile, BadValuesKeepTheirDefaults) {
    const ParticleConfig d;
    // The order matters: cases[4] is parsed again after the loop, where its speed must be read
    // although the key before it has no value.
    const BadValue cases[] = {
        {"<key>maxParticles</key><integer>abc</integer>", "not a number"},
        {"<key>maxParticles</key><integer>-5</integer>", "negative count"},
        {"<key>maxParticles</key><string>12x</string>", "trailing junk"},
        {"<key>maxParticles</key>", "key without value"},
        {"<key>maxParticles</key><key>speed</key><real>5</real>", "value taken by next key"},
        {"<key>lifespan</key><real>nan</real>", "nan"},
        {"<key>lifespan</key><real>1e999</real>", "overflow"},
        {"<key>lifespan</key><dict><real>3</real></dict>", "nested"},
        {"<key>textureFileName</key><real>3</real>", "texture not a string"},
        {"<real>7</real><key></key><real>7</real>", "value without key"},
    };
    for (const BadValue& c : cases) {
        bool ok = false;
        const ParticleConfig got = parseParticleFile(plist(c.body), &ok);
        // The flag reports whether the document could be read, not whether its values were good,
        // so one bad value does not reject the file.
        EXPECT_TRUE(ok) << c.what;
        // All three fields are checked for every case, so a bad value that slips into a
        // neighbouring field is noticed too.
        EXPECT_EQ(got.maxParticles, d.maxParticles) << c.what;
        EXPECT_EQ(got.lifespan, d.lifespan) << c.what;
        EXPECT_EQ(got.texture, d.texture) << c.what;
    }
    // The value after a key without one still counts.
    EXPECT_FLOAT_EQ(parseParticleFile(plist(cases[4].body)).speed, 5.0f);
}

// NaN and infinite values keep their defaults and are each listed, as
// written, so that the file can be named with what is wrong in it.
TEST(ParticleFile, ValuesThatAreNotFiniteAreListed) {
    const ParticleConfig d;
    struct Case {
        const char* body;
        // Key and value joined by one space, with the blanks around the value removed: " -inf " is
        // listed as "speed -inf". Several entries keep the order of the file.
        std::vector<std::string> listed;
    };
    // 1e999 is too large to represent and reads as infinity, so it is listed. 1e-400 is too small
    // and reads as 0, which is finite and stays off the list.
    const Case cases[] = {
        {"<key>lifespan</key><real>nan</real>", {"lifespan nan"}},
        {"<key>speed</key><real> -inf </real>", {"speed -inf"}},
        {"<key>lifespan</key><real>1e999</real><key>angle</key><string>INFINITY</string>",
         {"lifespan 1e999", "angle INFINITY"}},
        {"<key>startColorRed</key><real>NaN</real>", {"startColorRed NaN"}},
        {"<key>lifespan</key><real>2</real><key>speed</key><real>1e-400</real>",
         {}},  // underflow: 0
    };
    for (const Case& c : cases) {
        std::vector<std::string> notFinite;
        bool ok = false;
        // The list of clamped values is optional, so null is passed for it here.
        const ParticleConfig got = parseParticleFile(plist(c.body), &ok, nullptr, &notFinite);
        EXPECT_TRUE(ok) << c.body;
        EXPECT_EQ(notFinite, c.listed) << c.body;
        EXPECT_TRUE(std::isfinite(got.lifespan) && std::isfinite(got.speed)) << c.body;
        EXPECT_TRUE(std::isfinite(got.angle) && std::isfinite(got.startColor[0])) << c.body;
    }
}

// Values that crash or stall a renderer (a quad millions of pixels wide
// crashes SDL's software renderer) are clamped, and each clamp is listed.
TEST(ParticleFile, ExtremeValuesAreClampedToSafeRangesAndListed) {
    struct Case {
        const char* key;
        const char* value;
        // A pointer to member lets one loop check a different field in each row.
        float ParticleConfig::*field;
        float expected;
    };
    // Variances, speeds and gravity may be negative, so they are limited on both sides. A lifespan
    // has 0 as its lower end, which is why -3 becomes 0 and not a negative limit.
    const Case cases[] = {
        {"startSize", "10000000", &ParticleConfig::startSize, engine::kMaxParticleSize},
        {"endSize", "3e6", &ParticleConfig::endSize, engine::kMaxParticleSize},
        {"startSizeVariance", "-1e9", &ParticleConfig::startSizeVariance,
         -engine::kMaxParticleSize},
        {"speed", "1e12", &ParticleConfig::speed, engine::kMaxParticleSpeed},
        {"speedVariance", "-1e12", &ParticleConfig::speedVariance, -engine::kMaxParticleSpeed},
        {"gravityY", "-1e30", &ParticleConfig::gravityY, -engine::kMaxParticleGravity},
        {"positionVarianceX", "1e8", &ParticleConfig::positionVarianceX, engine::kMaxParticleSize},
        {"lifespan", "1e9", &ParticleConfig::lifespan, engine::kMaxParticleLifespan},
        {"lifespan", "-3", &ParticleConfig::lifespan, 0.0f},
        {"duration", "1e20", &ParticleConfig::duration, engine::kMaxParticleDuration},
        {"emissionRate", "1e30", &ParticleConfig::emissionRate, engine::kMaxEmissionRate},
    };
    for (const Case& c : cases) {
        std::vector<std::string> clamped;
        const ParticleConfig got = parseParticleFile(
            plist(std::string("<key>") + c.key + "</key><real>" + c.value + "</real>"), nullptr,
            &clamped);
        EXPECT_EQ(got.*(c.field), c.expected) << c.key << " " << c.value;
        // Stops the test if the list is empty, since the next check reads its first entry.
        ASSERT_EQ(clamped.size(), 1u) << c.key << " " << c.value;
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // entry begins with the key.
        EXPECT_EQ(clamped[0].rfind(c.key, 0), 0u) << clamped[0];
    }
    // In range: nothing is clamped, including an endless duration.
    std::vector<std::string> clamped;
    const ParticleConfig endless =
        parseParticleFile(plist("<key>duration</key><real>-1</real>"), nullptr, &clamped);
    // A duration of -1 means endless emission, so it must pass through although it is below zero.
    EXPECT_EQ(endless.duration, -1.0f);
    EXPECT_TRUE(clamped.empty());
    // A config made in code is clamped too, and a particle never outgrows
    // the size cap.
    ParticleConfig huge;
    huge.startSize = huge.endSize = 1e30f;
    // NaN has no nearest limit to be clamped to, so it falls back to the default, while the
    // oversized values beside it are cut to their caps.
    huge.startSizeVariance = std::numeric_limits<float>::quiet_NaN();
    huge.maxParticles = 1 << 30;
    ParticleSystem* system = ParticleSystem::createWithConfig(huge);
    EXPECT_EQ(system->config().startSize, engine::kMaxParticleSize);
    EXPECT_EQ(system->config().maxParticles, engine::kMaxParticleCount);
    EXPECT_EQ(system->config().startSizeVariance, ParticleConfig().startSizeVariance);
    // This test has no engine fixture and runs no frame, so the pool has to be emptied by hand to
    // free the system.
    engine::drainAutoreleasePool();
}

TEST(ParticleFile, ValuesAreKeptInRange) {
    const ParticleConfig c = parseParticleFile(
        plist("<key>maxParticles</key><integer>999999999</integer>"
              "<key>startColorRed</key><real>7</real><key>endColorAlpha</key><real>-1</real>"
              "<key>lifespan</key><real>-3</real><key>blendAdditive</key><true/>"));
    EXPECT_LE(c.maxParticles, engine::kMaxParticleCount);
    // A count above the cap is cut down to a large number and not thrown away.
    EXPECT_GT(c.maxParticles, 100);
    // Colour components are kept between 0 and 1, so 7 becomes 1 and the alpha of -1 becomes 0.
    EXPECT_EQ(c.startColor[0], 1.0f);
    EXPECT_EQ(c.endColor[3], 0.0f);
    EXPECT_EQ(c.lifespan, 0.0f);
    EXPECT_TRUE(c.additive);
}

class ParticleTest : public EngineTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, because the running layer is built on it.
        EngineTest::SetUp();
        layer_ = runningLayer();
    }
    // Not owned here: the running scene keeps the layer alive.
    Layer* layer_ = nullptr;
};

TEST_F(ParticleTest, EmitsForItsDurationThenFinishesAndFreesItsParticles) {
    ParticleConfig config;
    config.texture = "p.png";
    config.duration = 0.1f;
    config.emissionRate = 120.0f;
    config.lifespan = 0.25f;
    config.angleVariance = 180.0f;
    config.speedVariance = 50.0f;
    ParticleSystem* p = ParticleSystem::createWithConfig(config);
    layer_->addChild(p, 1000);
    // Records the first number this seed gives, then seeds again. If the particles drew from the
    // same generator, the last check would get a later number of the sequence.
    std::srand(42);
    const int expectedRand = std::rand();
    std::srand(42);
    frames(1);
    // One frame of 1/60 s at 120 particles per second emits 2.
    EXPECT_EQ(p->particleCount(), 2u);
    EXPECT_GT(p->particleMemory(), 0u);
    RenderList list;
    collectDrawCommands(*layer_, list);
    EXPECT_EQ(list.commands().size(), 1u);  // one batch for all particles
    EXPECT_EQ(list.quadCount(), 2u);
    frames(5);
    // Six frames make 0.1 s, the whole duration, so 120 * 0.1 = 12 particles exist and emission
    // ends here.
    EXPECT_EQ(p->particleCount(), 12u);
    frames(10);  // 0.27 s: the first ones have died, nothing new
    EXPECT_LT(p->particleCount(), 12u);
    // Emission has stopped, but the system counts as finished only when its last particle is gone.
    EXPECT_FALSE(p->isFinished());
    // This brings the time to 31 frames, about 0.52 s. The last particles were born by 0.1 s and
    // live 0.25 s, so none is left.
    frames(15);
    EXPECT_TRUE(p->isFinished());
    EXPECT_EQ(p->particleCount(), 0u);
    EXPECT_EQ(p->particleMemory(), 0u);
    EXPECT_EQ(p->parent(), layer_);  // the node stays until removed
    // The system drops its own timer when it finishes, so a node left in the tree costs no further
    // updates.
    EXPECT_FALSE(p->isScheduled("engine.particles"));
    EXPECT_EQ(std::rand(), expectedRand);  // the C library's generator was not used
}

TEST_F(ParticleTest, AMissingFileGivesAnEmptySystemAndOneLogLine) {
    // Set up before the systems are created, because the missing file is reported while they are
    // being made.
    enginetest::TraceCapture trace;
    // A copy: setAssetFolder below changes the string assetFolder() returns.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string saved = assetFolder();
    setAssetFolder(TOVIMO_ASSETS_DIR);
    ParticleSystem* missing = ParticleSystem::create("nope.plist");
    ParticleSystem* real = ParticleSystem::create("like.plist");
    // Restored before any frame runs, so the other tests find the folder they expect; both
    // particle files have been read by then.
    setAssetFolder(saved);
    layer_->addChild(missing);
    layer_->addChild(real);
    frames(2);
    EXPECT_EQ(missing->particleCount(), 0u);
    // The result for a missing file is a real node that can be added like any other. It emits
    // nothing and is finished, so callers need no null check.
    EXPECT_TRUE(missing->isFinished());
    EXPECT_GT(real->particleCount(), 0u);
    EXPECT_EQ(real->imageFile(), "like_particle.png");
    const auto logs = trace.logs();
    // Guards the access to logs[0] on the next line.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("nope.plist"), std::string::npos);
    frames(120);
    EXPECT_TRUE(real->isFinished());
}

TEST_F(ParticleTest, ASystemOutsideTheRunningTreeDoesNotAdvance) {
    ParticleConfig config;
    // The shared pointer stands in for a parent. Without it the system would be freed at the end
    // of the first frame.
    NodePtr p = ParticleSystem::createWithConfig(config)->shared_from_this();
    frames(10);
    // The cast needs no check, since the node was created as a ParticleSystem two lines above.
    auto* system = static_cast<ParticleSystem*>(p.get());
    EXPECT_EQ(system->particleCount(), 0u);
    layer_->addChild(system);
    // The ten frames outside the tree used up none of its duration, so it starts emitting as soon
    // as it runs.
    frames(1);
    EXPECT_GT(system->particleCount(), 0u);
}

}  // namespace
