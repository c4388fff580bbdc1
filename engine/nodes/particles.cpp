// engine/nodes/particles.cpp - the particle-file reader and the particle system.
#include "engine/nodes/particles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numbers>
#include <pugixml.hpp>

#include "engine/render/render_list.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace engine {

namespace {

constexpr const char* kTimerKey = "engine.particles";

// The safe range of each number of the config.
struct Range {
    const char* name;
    float ParticleConfig::*field;
    float low, high;
};
constexpr float kMaxAngle = 1e6f;  // degrees; only precision suffers beyond
constexpr Range kRanges[] = {
    {"duration", &ParticleConfig::duration, -1.0f, kMaxParticleDuration},
    {"emissionRate", &ParticleConfig::emissionRate, 0.0f, kMaxEmissionRate},
    {"lifespan", &ParticleConfig::lifespan, 0.0f, kMaxParticleLifespan},
    {"lifespanVariance", &ParticleConfig::lifespanVariance, -kMaxParticleLifespan,
     kMaxParticleLifespan},
    {"angle", &ParticleConfig::angle, -kMaxAngle, kMaxAngle},
    {"angleVariance", &ParticleConfig::angleVariance, -kMaxAngle, kMaxAngle},
    {"speed", &ParticleConfig::speed, -kMaxParticleSpeed, kMaxParticleSpeed},
    {"speedVariance", &ParticleConfig::speedVariance, -kMaxParticleSpeed, kMaxParticleSpeed},
    {"gravityX", &ParticleConfig::gravityX, -kMaxParticleGravity, kMaxParticleGravity},
    {"gravityY", &ParticleConfig::gravityY, -kMaxParticleGravity, kMaxParticleGravity},
    {"positionVarianceX", &ParticleConfig::positionVarianceX, -kMaxParticleSize, kMaxParticleSize},
    {"positionVarianceY", &ParticleConfig::positionVarianceY, -kMaxParticleSize, kMaxParticleSize},
    {"startSize", &ParticleConfig::startSize, 0.0f, kMaxParticleSize},
    {"startSizeVariance", &ParticleConfig::startSizeVariance, -kMaxParticleSize, kMaxParticleSize},
    {"endSize", &ParticleConfig::endSize, 0.0f, kMaxParticleSize},
    {"endSizeVariance", &ParticleConfig::endSizeVariance, -kMaxParticleSize, kMaxParticleSize},
    {"rotationStart", &ParticleConfig::rotationStart, -kMaxAngle, kMaxAngle},
    {"rotationStartVariance", &ParticleConfig::rotationStartVariance, -kMaxAngle, kMaxAngle},
    {"rotationEnd", &ParticleConfig::rotationEnd, -kMaxAngle, kMaxAngle},
    {"rotationEndVariance", &ParticleConfig::rotationEndVariance, -kMaxAngle, kMaxAngle},
};

std::string shortNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Numeric keys of the particle file and where each one goes.
struct FloatKey {
    const char* name;
    float ParticleConfig::*field;
};
constexpr FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration},
    {"emissionRate", &ParticleConfig::emissionRate},
    {"lifespan", &ParticleConfig::lifespan},
    {"lifespanVariance", &ParticleConfig::lifespanVariance},
    {"angle", &ParticleConfig::angle},
    {"angleVariance", &ParticleConfig::angleVariance},
    {"speed", &ParticleConfig::speed},
    {"speedVariance", &ParticleConfig::speedVariance},
    {"gravityX", &ParticleConfig::gravityX},
    {"gravityY", &ParticleConfig::gravityY},
    {"positionVarianceX", &ParticleConfig::positionVarianceX},
    {"positionVarianceY", &ParticleConfig::positionVarianceY},
    {"startSize", &ParticleConfig::startSize},
    {"startSizeVariance", &ParticleConfig::startSizeVariance},
    {"endSize", &ParticleConfig::endSize},
    {"endSizeVariance", &ParticleConfig::endSizeVariance},
    {"rotationStart", &ParticleConfig::rotationStart},
    {"rotationStartVariance", &ParticleConfig::rotationStartVariance},
    {"rotationEnd", &ParticleConfig::rotationEnd},
    {"rotationEndVariance", &ParticleConfig::rotationEndVariance},
};

// Colour keys: a prefix followed by Red, Green, Blue or Alpha.
struct ColorKey {
    const char* prefix;
    float (ParticleConfig::*field)[4];
};
constexpr ColorKey kColorKeys[] = {
    {"startColor", &ParticleConfig::startColor},
    {"startColorVariance", &ParticleConfig::startColorVariance},
    {"endColor", &ParticleConfig::endColor},
};
constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};

// The number a value element holds (<real>, <integer>, <true/>, <false/>),
// or nothing when it holds no finite number.
std::optional<double> numberOf(const pugi::xml_node& value) {
    const std::string kind = value.name();
    if (kind == "true") return 1.0;
    if (kind == "false") return 0.0;
    if (kind != "real" && kind != "integer" && kind != "string") return std::nullopt;
    const char* text = value.child_value();
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (*text == '\0') return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

// Stores one key's value into the config; unknown keys and bad values are skipped.
void applyKey(ParticleConfig& c, const std::string& key, const pugi::xml_node& value) {
    if (key == "textureFileName") {
        if (std::string(value.name()) == "string") c.texture = value.child_value();
        return;
    }
    const std::optional<double> v = numberOf(value);
    if (!v) return;
    const float f = static_cast<float>(std::clamp(*v, -1e9, 1e9));
    if (key == "maxParticles") {
        // Kept within int here; clampParticleConfig caps it.
        if (*v >= 0) c.maxParticles = static_cast<int>(std::min<double>(*v, 2147483647.0));
        return;
    }
    if (key == "blendAdditive") {
        c.additive = *v != 0.0;
        return;
    }
    for (const FloatKey& k : kFloatKeys) {
        if (key == k.name) {
            c.*(k.field) = f;
            return;
        }
    }
    for (const ColorKey& k : kColorKeys) {
        const std::string prefix = k.prefix;
        if (key.size() <= prefix.size() || key.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string channel = key.substr(prefix.size());
        for (int i = 0; i < 4; ++i) {
            if (channel == kChannels[i]) {
                (c.*(k.field))[i] = std::clamp(f, 0.0f, 1.0f);
                return;
            }
        }
    }
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

ParticleConfig clampParticleConfig(const ParticleConfig& config,
                                   std::vector<std::string>* clamped) {
    ParticleConfig c = config;
    const ParticleConfig defaults;
    const auto note = [clamped](const char* name, double from, double to) {
        if (clamped)
            clamped->push_back(std::string(name) + " " + shortNumber(from) + " -> " +
                               shortNumber(to));
    };
    for (const Range& r : kRanges) {
        float& v = c.*(r.field);
        // A negative duration means "for ever"; any of them is fine.
        if (r.field == &ParticleConfig::duration && std::isfinite(v) && v < 0.0f) continue;
        const float safe = std::isfinite(v) ? std::clamp(v, r.low, r.high) : defaults.*(r.field);
        if (!(safe == v)) note(r.name, v, safe);
        v = safe;
    }
    const int count = std::clamp(c.maxParticles, 0, kMaxParticleCount);
    if (count != c.maxParticles) note("maxParticles", c.maxParticles, count);
    c.maxParticles = count;
    for (float* colour : {c.startColor, c.startColorVariance, c.endColor}) {
        for (int i = 0; i < 4; ++i)
            colour[i] = std::isfinite(colour[i]) ? std::clamp(colour[i], 0.0f, 1.0f) : 0.0f;
    }
    return c;
}

ParticleConfig parseParticleFile(const std::string& text, bool* ok,
                                 std::vector<std::string>* clamped) {
    ParticleConfig config;
    if (ok) *ok = false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) return config;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) return config;
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (std::string(n.name()) != "key") continue;
        pugi::xml_node value = n.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value || std::string(value.name()) == "key") continue;
        applyKey(config, n.child_value(), value);
        n = value;
    }
    if (ok) *ok = true;
    return clampParticleConfig(config, clamped);
}

// The parsed particle file for an asset name, read once per resolved path:
// a scene may start a burst on every tap, and that must not touch the disk
// (or log a bad file again) each time.
static const ParticleConfig& particleFileConfig(const std::string& file) {
    static std::map<std::string, ParticleConfig>& cache =
        *new std::map<std::string, ParticleConfig>;
    const std::string path = assetPath(file);
    const std::string key = path.empty() ? "\n" + file : path;  // unsafe names have no path
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    ParticleConfig config;
    const std::optional<std::string> text = path.empty() ? std::nullopt : readFile(path);
    bool ok = false;
    std::vector<std::string> clamped;
    if (text) config = parseParticleFile(*text, &ok, &clamped);
    if (ok && !clamped.empty()) {
        std::string list;
        for (std::size_t i = 0; i < clamped.size() && i < 4; ++i)
            list += (i ? ", " : "") + clamped[i];
        if (clamped.size() > 4) list += ", and " + std::to_string(clamped.size() - 4) + " more";
        log("Particle file \"%s\" has values out of range, clamped: %s", file.c_str(),
            list.c_str());
    }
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
    const bool emitting = config_.duration < 0.0f || elapsed_ <= config_.duration + 1e-6f;
    const auto limit = static_cast<std::size_t>(config_.maxParticles);
    if (emitting && config_.emissionRate > 0.0f && limit > 0) {
        if (particles_.capacity() < limit) particles_.reserve(limit);
        const float gap = 1.0f / config_.emissionRate;
        emitAccumulator_ += dt;
        while (particles_.size() < limit && emitAccumulator_ >= gap) {
            emitOne();
            emitAccumulator_ -= gap;
        }
        if (particles_.size() >= limit) emitAccumulator_ = 0.0f;
    }
    // Age, move and retire particles; order among them does not matter.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        const bool gone =
            std::fabs(p.pos.x) > kMaxParticleReach || std::fabs(p.pos.y) > kMaxParticleReach;
        if (p.age >= p.life || gone) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.vel = p.vel + Vec2(config_.gravityX, config_.gravityY) * dt;
        p.pos = p.pos + p.vel * dt;
        ++i;
    }
    if (!emitting && particles_.empty()) {
        finished_ = true;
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
        local.tx = p.pos.x - (cs * size + sn * size) * 0.5f;
        local.ty = p.pos.y - (-sn * size + cs * size) * 0.5f;
        Color4B color;
        color.r = static_cast<uint8_t>(std::lround(lerp(p.c0[0], p.c1[0], t) * 255.0f));
        color.g = static_cast<uint8_t>(std::lround(lerp(p.c0[1], p.c1[1], t) * 255.0f));
        color.b = static_cast<uint8_t>(std::lround(lerp(p.c0[2], p.c1[2], t) * 255.0f));
        const float a = std::clamp(lerp(p.c0[3], p.c1[3], t) * alpha, 0.0f, 1.0f);
        color.a = static_cast<uint8_t>(std::lround(a * 255.0f));
        Quad q = makeQuad(world * local, {size, size}, color);
        q.additive = config_.additive;
        out.add(key, q);
    }
}

}  // namespace engine
