// Fuzzes the particle-file reader, then runs and draws a system built from
// what it read.
//
// A damaged "like.plist" must never crash or stall the game: the reader has
// to return a config, and a system made from any config it returns has to
// advance a second of frames, finish within its duration plus lifespan when
// it is not endless, and give back its particle memory once finished. Its
// particles are drawn now and then through SDL's software renderer, the one
// every headless shot uses (quads too large for it used to crash it), and no
// particle may be larger than the size cap.
#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/backend/sdl/renderer.h"
#include "engine/core/node.h"
#include "engine/nodes/particles.h"
#include "engine/system/log.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesToRun = 90;
constexpr int kDrawEvery = 30;

// A small software-rendered canvas, made once: the design space is mapped
// onto it as onto a screen.
engine::sdl::Renderer* canvas() {
    static engine::sdl::Renderer* renderer = [] {
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 128, 96, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!sdl) std::abort();
        return new engine::sdl::Renderer(sdl);
    }();
    return renderer;
}

// Draws the system at the middle of the design space.
void drawSystem(const engine::ParticleSystem& system) {
    engine::RenderList list;
    engine::Affine world;
    world.tx = 512.0f;
    world.ty = 384.0f;
    system.draw(list, world, 1.0f);
    // No corner beyond the reach of a particle plus the largest size.
    constexpr float kFarthest = engine::kMaxParticleReach + 2 * engine::kMaxParticleSize;
    for (const engine::DrawCommand& command : list.commands()) {
        for (const engine::Quad& q : command.quads) {
            for (const engine::Vec2& c : q.corner) {
                if (!std::isfinite(c.x) || !std::isfinite(c.y)) std::abort();
                if (std::fabs(c.x - world.tx) > kFarthest || std::fabs(c.y - world.ty) > kFarthest)
                    std::abort();
            }
        }
    }
    SDL_SetRenderDrawColor(canvas()->sdl(), 0, 0, 0, 255);
    SDL_RenderClear(canvas()->sdl());
    canvas()->drawList(list);
}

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

    engine::ParticleConfig drawn = config;
    drawn.texture = "fuzz_particle.png";  // no such file: the placeholder is drawn
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(drawn);
    if (system) {
        for (int i = 0; i < kFramesToRun; ++i) {
            system->update(kFrame);
            if (i % kDrawEvery == 0) drawSystem(*system);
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
