// engine/nodes/particle_file.h - the particle file: what it may hold and how
// it is read.
//
// The particle file is an XML property list (<plist><dict>...) with these
// keys (any other is skipped):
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
//
// The reader is given untrusted bytes and promises: it never throws, never
// reads past the text, gives the defaults for any key that is missing or
// malformed, and returns a config whose every value lies in the safe range
// below (see clampParticleConfig), so that nothing built from it can stall
// or crash a renderer. It is fuzzed on its own (tests/fuzz).
#pragma once

#include <string>
#include <vector>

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
// receives one "key value -> limit" entry for each. A value that is NaN or
// infinite (or too large for a double) is skipped, so the key keeps its
// default; `notFinite`, when given, receives one "key value" entry for each,
// the value as written.
ParticleConfig parseParticleFile(const std::string& text, bool* ok = nullptr,
                                 std::vector<std::string>* clamped = nullptr,
                                 std::vector<std::string>* notFinite = nullptr);
// `config` with every value in its safe range (a value that is not a finite
// number takes its default); `clamped` as above.
ParticleConfig clampParticleConfig(const ParticleConfig& config,
                                   std::vector<std::string>* clamped = nullptr);

}  // namespace engine
