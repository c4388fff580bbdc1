// engine/nodes/particle_file.cpp - the particle-file reader and its safe ranges.
#include "engine/nodes/particle_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pugixml.hpp>

namespace engine {

namespace {

// The safe range of each number of the config.
struct Range {
    const char* name;
    // A pointer to member, so one loop can reach this field in any config.
    float ParticleConfig::*field;
    float low, high;
};
constexpr float kMaxAngle = 1e6f;  // degrees; only precision suffers beyond
// The names label the notes about clamped values. A new float field needs a row here to be limited
// and one in kFloatKeys to be read from a file.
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
    // "%g" keeps six significant digits, so 12345678 reads 1.23457e+07, which fits the buffer.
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
// There is no row for an end colour variance: "endColorVarianceRed" matches the prefix "endColor",
// but the rest, "VarianceRed", is no channel, so the key is ignored.
constexpr ColorKey kColorKeys[] = {
    {"startColor", &ParticleConfig::startColor},
    {"startColorVariance", &ParticleConfig::startColorVariance},
    {"endColor", &ParticleConfig::endColor},
};
// The order gives the index into the colour arrays: Red is 0, Alpha is 3.
constexpr const char* kChannels[4] = {"Red", "Green", "Blue", "Alpha"};

// The number a value element holds (<real>, <integer>, <true/>, <false/>),
// which may be NaN or infinite; nothing when it holds no number at all.
std::optional<double> numberOf(const pugi::xml_node& value) {
    const std::string kind = value.name();
    if (kind == "true") return 1.0;
    if (kind == "false") return 0.0;
    // A number written inside a <string> element is accepted too.
    if (kind != "real" && kind != "integer" && kind != "string") return std::nullopt;
    const char* text = value.child_value();
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (*text == '\0') return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on a range error but never zeroes it. "1e999" comes back infinite and is
    // passed on as such; "1e-999" is turned into 0.
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text) return std::nullopt;
    // An overflow reads as infinite; an underflow is a tiny number.
    if (errno == ERANGE && std::isfinite(v)) v = 0.0;
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Text left after the number spoils the whole value, so "12px" counts as no number rather than
    // as 12.
    if (*end != '\0') return std::nullopt;
    return v;
}

// A value as written, fit for a log line.
std::string asWritten(const pugi::xml_node& value) {
    std::string text = value.child_value();
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has no first character, and substr() with npos would throw.
    text = first == std::string::npos ? std::string() : text.substr(first);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // A value of 30 bytes is logged as its first 24 and three dots.
    if (text.size() > 24) text = text.substr(0, 24) + "...";
    // A line break or another control character inside the value would break up the log line.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

// Stores one key's value into the config; unknown keys and bad values are
// skipped, and a value that is NaN or infinite is noted in `notFinite`.
void applyKey(ParticleConfig& c, const std::string& key, const pugi::xml_node& value,
              std::vector<std::string>* notFinite) {
    if (key == "textureFileName") {
        // The texture is the one text value, so it is handled before numberOf() could reject it.
        if (std::string(value.name()) == "string") c.texture = value.child_value();
        return;
    }
    const std::optional<double> v = numberOf(value);
    if (!v) return;
    // The field keeps the value it had, normally the default, and only the note tells that the key
    // was there.
    if (!std::isfinite(*v)) {
        if (notFinite) notFinite->push_back(key.substr(0, 40) + " " + asWritten(value));
        return;
    }
    // Limited before the cast, since a double too large for a float has no defined conversion. An
    // angle of 1e300 becomes 1e9 here and 1e6 in clampParticleConfig.
    const float f = static_cast<float>(std::clamp(*v, -1e9, 1e9));
    // Uses the double itself: 12.7 becomes 12, 3e9 becomes 2147483647, and a negative count leaves
    // the field alone.
    if (key == "maxParticles") {
        // Kept within int here; clampParticleConfig caps it.
        if (*v >= 0) c.maxParticles = static_cast<int>(std::min<double>(*v, 2147483647.0));
        return;
    }
    if (key == "blendAdditive") {
        // numberOf() gives 1 for <true/>, so that and <integer>1</integer> both switch it on.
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
        // "startColorVarianceRed" first meets the prefix "startColor", whose rest "VarianceRed" is
        // no channel. The loop then goes on to "startColorVariance", where the rest is "Red";
        // returning at the first matching prefix would lose such keys.
        const std::string channel = key.substr(prefix.size());
        for (int i = 0; i < 4; ++i) {
            if (channel == kChannels[i]) {
                (c.*(k.field))[i] = std::clamp(f, 0.0f, 1.0f);
                return;
            }
        }
    }
}

}  // namespace

// Works on a copy and returns it with its numbers inside their ranges. Each changed float field,
// and the particle count, is reported in `clamped` as "name old -> new" when that list is given;
// colours are corrected without a note.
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
        // NaN and infinity have no nearest sensible value, so they fall back to the field's
        // default instead of a bound.
        const float safe = std::isfinite(v) ? std::clamp(v, r.low, r.high) : defaults.*(r.field);
        // NaN equals nothing, so replacing one is noted too.
        if (!(safe == v)) note(r.name, v, safe);
        v = safe;
    }
    const int count = std::clamp(c.maxParticles, 0, kMaxParticleCount);
    if (count != c.maxParticles) note("maxParticles", c.maxParticles, count);
    c.maxParticles = count;
    // The pointers lead into the arrays of `c`, so the loop changes the copy in place. A channel
    // that is not finite becomes 0, not its default.
    for (float* colour : {c.startColor, c.startColorVariance, c.endColor}) {
        for (int i = 0; i < 4; ++i)
            colour[i] = std::isfinite(colour[i]) ? std::clamp(colour[i], 0.0f, 1.0f) : 0.0f;
    }
    return c;
}

// Reads the key and value pairs of a property list into a config that starts from the defaults,
// then clamps it. Text that is not XML or holds no <dict> gives the plain defaults and leaves `ok`
// false; a bad single value only loses that key.
ParticleConfig parseParticleFile(const std::string& text, bool* ok,
                                 std::vector<std::string>* clamped,
                                 std::vector<std::string>* notFinite) {
    ParticleConfig config;
    if (ok) *ok = false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) return config;
    // The dictionary may sit inside <plist> or be the root itself.
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) dict = doc.child("dict");
    if (!dict) return config;
    for (pugi::xml_node n = dict.first_child(); n; n = n.next_sibling()) {
        if (std::string(n.name()) != "key") continue;
        pugi::xml_node value = n.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        // A key directly followed by another key has no value. It is skipped without moving `n`,
        // so the next round handles the second key with its own value.
        if (!value || std::string(value.name()) == "key") continue;
        applyKey(config, n.child_value(), value, notFinite);
        // Jumps to the value just used, so the loop goes on behind it. When a key is repeated, the
        // later usable value wins.
        n = value;
    }
    if (ok) *ok = true;
    // Clamped once after all keys are in, so the limits hold whatever the order in the file.
    return clampParticleConfig(config, clamped);
}

}  // namespace engine
