// engine/nodes/particles.h - particle systems read from a particle file.
//
// A system is made from a particle file in the asset folder (read by
// engine/nodes/particle_file.h, once per file) or from a config. A file that
// cannot be read gives an empty system and one log line; one with values out
// of their safe range, or values that are not finite numbers, logs one line
// naming the file.
// A particle that travels further than kMaxParticleReach from the system's
// origin is retired.
// The system advances with the frame tick while it is in the running tree.
// Its random numbers come from a generator of its own, never from rand().
// Once it has stopped emitting and its last particle has died it is finished
// and releases its particle memory; the node itself stays until removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/nodes/particle_file.h"

namespace engine {

class ParticleSystem : public Node {
public:
    // Creates a system from a particle file in the asset folder (autoreleased).
    static ParticleSystem* create(const std::string& file);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);

    const ParticleConfig& config() const { return config_; }
    bool isFinished() const { return finished_; }
    std::size_t particleCount() const { return particles_.size(); }
    // Bytes held for particles (0 once finished).
    std::size_t particleMemory() const { return particles_.capacity() * sizeof(Particle); }
    void update(float dt);

    const char* typeName() const override { return "Particles"; }
    std::string imageFile() const override { return config_.texture; }
    void onEnter() override;
    void draw(RenderList& out, const Affine& world, float alpha) const override;

private:
    struct Particle {
        Vec2 pos, vel;
        float life, age;
        float size0, size1, rot0, rot1;
        float c0[4], c1[4];
    };
    void emitOne();
    float rnd();  // -1..1
    ParticleConfig config_;
    std::vector<Particle> particles_;
    float elapsed_ = 0.0f;
    float emitAccumulator_ = 0.0f;
    bool finished_ = false;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace engine
