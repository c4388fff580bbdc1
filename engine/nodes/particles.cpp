// engine/nodes/particles.cpp - the particle system.
#include "engine/nodes/particles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "engine/render/render_list.h"
#include "engine/system/asset_reader.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine {

namespace {

// onEnter schedules under this key and update unschedules with it, so both must use the same one.
constexpr const char* kTimerKey = "engine.particles";

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// The parsed particle file for an asset name, read once per resolved path:
// a scene may start a burst on every tap, and that must not touch the disk
// (or log a bad file again) each time.
static const ParticleConfig& particleFileConfig(const std::string& file) {
    // Never deleted, so the references handed out stay valid through static destruction. Adding to
    // a std::map doesn't move its entries, so later files leave earlier references intact.
    static std::map<std::string, ParticleConfig>& cache =
        *new std::map<std::string, ParticleConfig>;
    const std::string path = assetPath(file);
    // The leading newline keeps a name without a path apart from the resolved paths, so its
    // failure is cached and logged once too.
    const std::string key = path.empty() ? "\n" + file : path;  // unsafe names have no path
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    ParticleConfig config;
    const std::optional<std::string> text = path.empty() ? std::nullopt : readAsset(file);
    bool ok = false;
    std::vector<std::string> clamped, notFinite;
    if (text) config = parseParticleFile(*text, &ok, &clamped, &notFinite);
    // One line names the file, whatever is wrong with its values.
    const auto listOf = [](const std::vector<std::string>& items) {
        std::string list;
        // At most four entries are spelled out: six items give the first four, then ", and 2
        // more".
        for (std::size_t i = 0; i < items.size() && i < 4; ++i) list += (i ? ", " : "") + items[i];
        if (items.size() > 4) list += ", and " + std::to_string(items.size() - 4) + " more";
        return list;
    };
    std::string problems;
    if (ok && !clamped.empty()) problems = "values out of range, clamped: " + listOf(clamped);
    if (ok && !notFinite.empty()) {
        problems += (problems.empty() ? "" : "; and ") +
                    std::string("values that are not finite numbers, defaults used: ") +
                    listOf(notFinite);
    }
    if (!problems.empty()) log("Particle file \"%s\" has %s", file.c_str(), problems.c_str());
    // The failed result is cached like a good one, so the file is not tried again while the
    // program runs.
    if (!ok) {
        log("Particle file \"%s\" is missing or unreadable; nothing is emitted", file.c_str());
        config = ParticleConfig();
        config.maxParticles = 0;
        config.duration = 0.0f;
    }
    return cache.emplace(key, std::move(config)).first->second;
}

ParticleSystem* ParticleSystem::create(const std::string& file) {
    return createWithConfig(particleFileConfig(file));
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    ParticleSystem* system = createNode<ParticleSystem>();
    if (!system) return nullptr;
    // Configs built in code get the same limits as files; update relies on this when it casts the
    // particle count to an unsigned size.
    system->config_ = clampParticleConfig(config);
    system->setAnchorPoint({0.5f, 0.5f});
    return system;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // The timer ends with the node's other timers when it leaves the tree.
    if (!finished_) schedule(kTimerKey, [this](float dt) { update(dt); });
}

float ParticleSystem::rnd() {
    // xorshift64*: small, fast and independent of the C library's rand().
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // 24 bits fit a float exactly. Dividing 0..16777215 by 8388608 and subtracting 1 gives -1 up
    // to just below 1. The state must never be zero, or every later number would be zero. Each
    // system starts from the same seed, so equal configs and time steps repeat the same particles.
    const uint64_t bits = (rng_ * 0x2545F4914F6CDD1Dull) >> 40;  // 24 bits
    return static_cast<float>(bits) / static_cast<float>(1u << 23) - 1.0f;
}

void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p{};
    p.pos = {c.positionVarianceX * rnd(), c.positionVarianceY * rnd()};
    const float angle = (c.angle + c.angleVariance * rnd()) * std::numbers::pi_v<float> / 180.0f;
    const float speed = c.speed + c.speedVariance * rnd();
    p.vel = {std::cos(angle) * speed, std::sin(angle) * speed};  // 90 degrees is up
    // Variance can push the sum below zero: lifespan 1, variance 2 and a draw of -0.75 give -0.5,
    // held at 0. Such a particle is retired in the same update, before it is drawn.
    p.life = std::clamp(c.lifespan + c.lifespanVariance * rnd(), 0.0f, kMaxParticleLifespan);
    p.age = 0.0f;
    p.size0 = std::clamp(c.startSize + c.startSizeVariance * rnd(), 0.0f, kMaxParticleSize);
    p.size1 = std::clamp(c.endSize + c.endSizeVariance * rnd(), 0.0f, kMaxParticleSize);
    p.rot0 = c.rotationStart + c.rotationStartVariance * rnd();
    p.rot1 = c.rotationEnd + c.rotationEndVariance * rnd();
    for (int i = 0; i < 4; ++i) {
        p.c0[i] = std::clamp(c.startColor[i] + c.startColorVariance[i] * rnd(), 0.0f, 1.0f);
        p.c1[i] = std::clamp(c.endColor[i], 0.0f, 1.0f);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    // A negative duration emits for ever. The small slack absorbs rounding in the summed time
    // steps.
    const bool emitting = config_.duration < 0.0f || elapsed_ <= config_.duration + 1e-6f;
    const auto limit = static_cast<std::size_t>(config_.maxParticles);
    if (emitting && config_.emissionRate > 0.0f && limit > 0) {
        if (particles_.capacity() < limit) particles_.reserve(limit);
        const float gap = 1.0f / config_.emissionRate;
        // Unspent time carries over, so the rate holds at any frame rate: at 100 per second the
        // gap is 0.01 s, a 0.016 s step emits one and leaves 0.006, and the next step emits two.
        emitAccumulator_ += dt;
        while (particles_.size() < limit && emitAccumulator_ >= gap) {
            emitOne();
            emitAccumulator_ -= gap;
        }
        // Time saved up while full is dropped; otherwise it would come out as a burst once
        // particles die.
        if (particles_.size() >= limit) emitAccumulator_ = 0.0f;
    }
    // Age, move and retire particles; order among them does not matter.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        const bool gone =
            std::fabs(p.pos.x) > kMaxParticleReach || std::fabs(p.pos.y) > kMaxParticleReach;
        if (p.age >= p.life || gone) {
            // The last particle fills the hole and the index stays put, so the moved one is still
            // aged and moved in this pass.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes first, so the move below already includes this step's gravity.
        p.vel = p.vel + Vec2(config_.gravityX, config_.gravityY) * dt;
        p.pos = p.pos + p.vel * dt;
        ++i;
    }
    if (!emitting && particles_.empty()) {
        finished_ = true;
        // Swapping with an empty vector gives the memory back, which clear() would not do;
        // particleMemory() then reports 0.
        std::vector<Particle>().swap(particles_);
        unschedule(kTimerKey);
    }
}

void ParticleSystem::draw(RenderList& out, const Affine& world, float alpha) const {
    if (particles_.empty() || config_.texture.empty()) return;
    TextureKey key;
    key.kind = TextureKey::Kind::Image;
    key.file = config_.texture;
    for (const Particle& p : particles_) {
        // A zero lifespan counts as fully aged, which avoids dividing by zero.
        const float t = p.life > 0.0f ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
        const float size = lerp(p.size0, p.size1, t);
        const float rad = lerp(p.rot0, p.rot1, t) * std::numbers::pi_v<float> / 180.0f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        // Particle space: centred square, turned clockwise, moved to its place.
        Affine local;
        local.a = cs;
        local.b = -sn;
        local.c = sn;
        local.d = cs;
        // Subtracts the turned centre of the square so that it spins about its middle: size 32
        // unturned shifts by -16 on both axes, and turned 90 degrees by -16 in x and +16 in y.
        local.tx = p.pos.x - (cs * size + sn * size) * 0.5f;
        local.ty = p.pos.y - (-sn * size + cs * size) * 0.5f;
        Color4B color;
        color.r = static_cast<uint8_t>(std::lround(lerp(p.c0[0], p.c1[0], t) * 255.0f));
        color.g = static_cast<uint8_t>(std::lround(lerp(p.c0[1], p.c1[1], t) * 255.0f));
        color.b = static_cast<uint8_t>(std::lround(lerp(p.c0[2], p.c1[2], t) * 255.0f));
        // Fades by the particle's own alpha times the node's, so 0.5 under a node at 0.5 gives
        // 0.25, stored as 64.
        const float a = std::clamp(lerp(p.c0[3], p.c1[3], t) * alpha, 0.0f, 1.0f);
        color.a = static_cast<uint8_t>(std::lround(a * 255.0f));
        Quad q = makeQuad(world * local, {size, size}, color);
        q.additive = config_.additive;
        out.add(key, q);
    }
}

}  // namespace engine
