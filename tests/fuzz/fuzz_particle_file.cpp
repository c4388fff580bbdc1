// Fuzzes the particle-file reader, then runs a system built from what it read.
//
// A damaged "like.plist" must never crash or stall the game: the reader has
// to return a config, and a system made from any config it returns has to
// advance a second of frames, finish within its duration plus lifespan when
// it is not endless, and give back its particle memory once finished.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/node.h"
#include "engine/nodes/particles.h"
#include "engine/system/log.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesToRun = 90;

// True when a system with this config has certainly stopped emitting and let
// its last particle die within the frames run (two frames of slack).
bool mustHaveFinished(const engine::ParticleConfig& c) {
    const float longestLife = c.lifespan + std::fabs(c.lifespanVariance);
    if (!(c.duration >= 0.0f) || !std::isfinite(c.duration)) return false;
    if (!std::isfinite(longestLife) || c.lifespan < 0.0f) return false;
    return c.duration + longestLife < (kFramesToRun - 2) * kFrame;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    bool ok = true;
    const engine::ParticleConfig config = engine::parseParticleFile(text, &ok);

    // A file that is not a property list reads as the defaults.
    if (!ok) {
        const engine::ParticleConfig defaults;
        if (config.maxParticles != defaults.maxParticles || config.texture != defaults.texture ||
            config.duration != defaults.duration) {
            std::abort();
        }
    }

    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(config);
    if (system) {
        for (int i = 0; i < kFramesToRun; ++i) {
            system->update(kFrame);
            // The particle count never exceeds the configured cap (a
            // negative cap means "none at all").
            const long cap = config.maxParticles < 0 ? 0 : config.maxParticles;
            if (static_cast<long>(system->particleCount()) > cap) std::abort();
        }
        if (system->isFinished() && system->particleMemory() != 0) std::abort();
        if (mustHaveFinished(config) && !system->isFinished()) std::abort();
    }
    engine::drainAutoreleasePool();
    return 0;
}
