// engine/nodes/particles.h - particle systems read from a particle file.
//
// The particle file is an XML property list (<plist><dict>...) with these
// keys; any key that is missing or malformed takes its default, and a file
// that cannot be read gives an empty system and one log line:
//   textureFileName (string), maxParticles (int), duration (s, -1 = forever),
//   emissionRate (/s), lifespan, lifespanVariance, angle, angleVariance
//   (degrees, 90 = up), speed, speedVariance, gravityX, gravityY,
//   positionVarianceX, positionVarianceY, startSize, startSizeVariance,
//   endSize, endSizeVariance (px), startColor{Red,Green,Blue,Alpha},
//   startColorVariance{Red,Green,Blue,Alpha}, endColor{Red,Green,Blue,Alpha}
//   (0..1), rotationStart, rotationStartVariance, rotationEnd,
//   rotationEndVariance (degrees), blendAdditive (0/1).
// Values are clamped to ranges that keep every renderer safe (a quad millions
// of pixels wide crashes SDL's software renderer): sizes and their variances
// to kMaxParticleSize, speeds to kMaxParticleSpeed, gravity to
// kMaxParticleGravity, position variances to kMaxParticleSize, lifespans to
// kMaxParticleLifespan, durations to kMaxParticleDuration (negative: for
// ever), emission rates to kMaxEmissionRate and counts to kMaxParticleCount.
// A particle that travels further than kMaxParticleReach from the system's
// origin is retired. A particle file with clamped values logs one line.
// The system advances with the frame tick while it is in the running tree.
// Its random numbers come from a generator of its own, never from rand().
// Once it has stopped emitting and its last particle has died it is finished
// and releases its particle memory; the node itself stays until removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {

inline constexpr float kMaxParticleSize = 4096.0f;
inline constexpr float kMaxParticleSpeed = 10000.0f;
inline constexpr float kMaxParticleGravity = 10000.0f;
inline constexpr float kMaxParticleLifespan = 30.0f;
inline constexpr float kMaxParticleDuration = 3600.0f;
inline constexpr float kMaxEmissionRate = 10000.0f;
inline constexpr int kMaxParticleCount = 1000;
inline constexpr float kMaxParticleReach = 16384.0f;

struct ParticleConfig {
    std::string texture;
    int maxParticles = 100;
    float duration = 1.0f;
    float emissionRate = 100.0f;
    float lifespan = 1.0f, lifespanVariance = 0.0f;
    float angle = 90.0f, angleVariance = 0.0f;
    float speed = 100.0f, speedVariance = 0.0f;
    float gravityX = 0.0f, gravityY = 0.0f;
    float positionVarianceX = 0.0f, positionVarianceY = 0.0f;
    float startSize = 32.0f, startSizeVariance = 0.0f;
    float endSize = 32.0f, endSizeVariance = 0.0f;
    float startColor[4] = {1, 1, 1, 1};
    float startColorVariance[4] = {0, 0, 0, 0};
    float endColor[4] = {1, 1, 1, 0};
    float rotationStart = 0.0f, rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f, rotationEndVariance = 0.0f;
    bool additive = false;
};

// Parses particle-file text. Never throws; `ok` is false when the text is not
// a readable property list (the config then holds defaults).
// Values outside their safe range are clamped; `clamped`, when given,
// receives one "key value -> limit" entry for each.
ParticleConfig parseParticleFile(const std::string& text, bool* ok = nullptr,
                                 std::vector<std::string>* clamped = nullptr);
// `config` with every value in its safe range (a value that is not a finite
// number takes its default); `clamped` as above.
ParticleConfig clampParticleConfig(const ParticleConfig& config,
                                   std::vector<std::string>* clamped = nullptr);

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
