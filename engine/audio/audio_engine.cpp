// The audio facade: traces every call, keeps the volumes, forwards to the
// backend with asset names resolved to paths.
#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/system/asset_reader.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

// Whether `file` is a safe asset name; an unsafe one is logged.
bool isSafeSoundName(const std::string& file) {
    if (!assetPath(file).empty()) return true;
    log("audio: refusing unsafe sound name '%s'", file.c_str());
    return false;
}

// 0..1; NaN counts as silence.
float clampVolume(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void traceMusic(const char* op) {
    trace::emit("music", {{"op", trace::str(op)}});
}

// Sound files longer than this are not measured (the longest effect is a
// few hundred KiB).
constexpr std::size_t kLargestMeasured = 16u << 20;

// Shifting the sum left before each byte makes the first byte the highest: 00 01 02 gives 258.
// `bytes` may be at most 4, and the caller must have checked that `p` holds that many.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | p[k];
    return v;
}

// Walks from the last byte down, so the first byte ends up lowest: 10 00 00 00 gives 16.
std::uint32_t littleEndian(const unsigned char* p, int bytes) {
    std::uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

// One MPEG audio Layer III frame header.
struct Mp3Frame {
    int bytes = 0;
    int samples = 0;  // per frame
    int rate = 0;
    int sideInfo = 0;  // bytes of side information after the header
};

// Reads four bytes at `p`, which the caller must have in range. `f` is filled only when the header
// is accepted.
bool mp3Header(const unsigned char* p, Mp3Frame& f) {
    // A frame starts with eleven set bits: the whole first byte and the top three bits of the
    // second.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (p[1] >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    // These checks also protect the arithmetic below. A bitrate index of 0 would give a frame of
    // no useful length, 15 lies outside the bitrate tables and a rate index of 3 lies outside
    // kRates.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static constexpr int kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                         112, 128, 160, 192, 224, 256, 320};
    static constexpr int kMpeg2Kbps[] = {0,  8,  16, 24,  32,  40,  48, 56,
                                         64, 80, 96, 112, 128, 144, 160};
    static constexpr int kRates[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG 2 halves the MPEG 1 rates and MPEG 2.5 quarters them: 44100 becomes 22050 or 11025.
    f.rate = kRates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const int kbps = (mpeg1 ? kMpeg1Kbps : kMpeg2Kbps)[bitrateIndex];
    f.samples = mpeg1 ? 1152 : 576;
    // The length includes the header, and the division rounds down before the padding bit adds its
    // byte. MPEG 1 at 128 kbps and 44100 Hz gives 18432000 / 44100 = 417, or 418 with padding.
    f.bytes = (mpeg1 ? 144000 : 72000) * kbps / f.rate + ((p[2] >> 1) & 1);
    const bool mono = (p[3] >> 6) == 3;
    f.sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return true;
}

// The encoder delay and padding (samples) from a Xing/Info frame's LAME
// tag, or false when `frame` is no such frame.
bool infoFrame(const unsigned char* frame, std::size_t room, const Mp3Frame& f, int& delay,
               int& padding) {
    // The tag follows the 4-byte header and the side information, so in an MPEG 1 stereo frame it
    // starts at byte 36. Eight bytes must remain for the tag and its flags.
    std::size_t at = 4 + static_cast<std::size_t>(f.sideInfo);
    if (room < at + 8) return false;
    if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0)
        return false;
    const std::uint32_t flags = bigEndian(frame + at + 4, 4);
    // Each flag announces an optional field that shifts what follows: frame count, byte count,
    // seek table and quality. With all four set, 36 becomes 36 + 8 + 112 = 156.
    at += 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) +
          ((flags & 8) ? 4 : 0);
    // The LAME extension: encoder name (9), revision (1), low pass (1),
    // replay gain (8), flags (1), bitrate (1), then 12 bits each of delay
    // and padding.
    if (room >= at + 24 &&
        (std::memcmp(frame + at, "LAME", 4) == 0 || std::memcmp(frame + at, "Lavc", 4) == 0 ||
         std::memcmp(frame + at, "Lavf", 4) == 0)) {
        // The fields before the delay add up to 21 bytes. The three bytes 24 04 80 split into a
        // delay of 0x240 = 576 and a padding of 0x480 = 1152.
        const std::uint32_t both = bigEndian(frame + at + 21, 3);
        delay = static_cast<int>(both >> 12);
        padding = static_cast<int>(both & 0xFFF);
    }
    // Without an encoder tag this is still an info frame: the caller leaves it out of the sum and
    // keeps its own delay and padding of 0.
    return true;
}

// Hops from header to header and adds up the samples each frame stands for, so nothing is decoded
// and a variable bitrate needs no special case.
double mp3Seconds(const unsigned char* p, std::size_t size) {
    std::size_t pos = 0;
    if (size >= 10 && std::memcmp(p, "ID3", 3) == 0) {
        // The ID3 size carries seven bits per byte and leaves out its own 10-byte header: 00 00 02
        // 01 means 257, so the scan starts at 267. A size beyond the file ends the loop before it
        // starts, and the result is 0.
        pos = 10 +
              ((p[6] & 0x7Fu) << 21 | (p[7] & 0x7Fu) << 14 | (p[8] & 0x7Fu) << 7 | (p[9] & 0x7Fu));
    }
    long long samples = 0;
    int rate = 0;
    int delay = 0;
    int padding = 0;
    bool first = true;
    while (pos + 4 <= size) {
        Mp3Frame f;
        // A sample rate that differs from the first frame's is taken for a chance match of the
        // sync bits inside other data, not for a real frame.
        if (!mp3Header(p + pos, f) || (rate != 0 && f.rate != rate)) {
            ++pos;  // lost: find the next frame
            continue;
        }
        // Only the first frame found can be the info frame. The call also fills in `delay` and
        // `padding`, which are subtracted at the end.
        if (first && infoFrame(p + pos, size - pos, f, delay, padding)) {
            // the info frame holds no sound
        } else {
            samples += f.samples;
        }
        first = false;
        rate = f.rate;
        // mp3Header() accepts only frames with a positive length, so the scan always moves
        // forward.
        pos += static_cast<std::size_t>(f.bytes);
    }
    // No frame was accepted, so there is no rate to divide by.
    if (rate == 0) return 0.0;
    // 100 frames of 1152 samples with delay 576 and padding 1152 leave 113472 samples, about 2.57
    // s at 44100 Hz. The clamp keeps a tag that claims more than the file holds from giving a
    // negative length.
    return static_cast<double>(std::max(0LL, samples - delay - padding)) / rate;
}

// Walks the chunks after the 12-byte RIFF/WAVE header, whose presence soundSeconds() has checked.
// The length is the size of the data chunk over the byte rate from the format chunk.
double wavSeconds(const unsigned char* p, std::size_t size) {
    std::uint32_t bytesPerSecond = 0;
    for (std::size_t pos = 12; pos + 8 <= size;) {
        const std::uint32_t length = littleEndian(p + pos + 4, 4);
        if (std::memcmp(p + pos, "fmt ", 4) == 0 && length >= 16 && pos + 8 + 16 <= size)
            bytesPerSecond = littleEndian(p + pos + 8 + 8, 4);
        if (std::memcmp(p + pos, "data", 4) == 0) {
            // The format chunk has to come before the data; without its byte rate there is nothing
            // to divide by.
            if (bytesPerSecond == 0) return 0.0;
            // The chunk may claim more bytes than the file has, so only those present count. 88200
            // bytes at 176400 per second give 0.5 s.
            const std::size_t held = std::min<std::size_t>(length, size - pos - 8);
            return static_cast<double>(held) / bytesPerSecond;
        }
        // Chunks are padded to an even length: one of 5 bytes moves the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    return 0.0;
}

}  // namespace

double soundFileSeconds(const std::string& path) {
    const std::optional<std::string> bytes = readFile(path);
    return bytes ? soundSeconds(*bytes) : 0.0;
}

double soundSeconds(const std::string& bytes) {
    // A file of exactly the limit is still measured; a larger one reports 0, the same as an
    // unreadable one.
    if (bytes.size() > kLargestMeasured) return 0.0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    if (size >= 12 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WAVE", 4) == 0)
        return wavSeconds(p, size);
    // Whatever is not a WAV file is scanned as MP3, which gives 0 when no frame turns up.
    return mp3Seconds(p, size);
}

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

// A new backend receives the volumes set so far, even those set while there was none. Music and
// effects requested earlier are not repeated to it.
void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    if (backend_) {
        backend_->setMusicVolume(musicVolume_);
        backend_->setEffectsVolume(effectsVolume_);
    }
}

// The trace event comes before the backend and name checks, so a headless run records the same
// request as one with sound.
void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    trace::emit(
        "music",
        {{"op", trace::str("play")}, {"file", trace::str(file)}, {"loop", trace::boolean(loop)}});
    if (!backend_) return;
    if (isSafeSoundName(file)) backend_->playMusic(file, loop);
}

void AudioEngine::pauseBackgroundMusic() {
    traceMusic("pause");
    if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    traceMusic("resume");
    if (backend_) backend_->resumeMusic();
}

void AudioEngine::stopBackgroundMusic() {
    traceMusic("stop");
    if (backend_) backend_->stopMusic();
}

// Volumes are clamped to 0..1; the trace shows the value kept.
void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = clampVolume(v);
    trace::emit("volume",
                {{"channel", trace::str("music")}, {"value", trace::numFloat(musicVolume_)}});
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                 float gain) {
    trace::emit("sfx", {{"file", trace::str(file)},
                        {"loop", trace::boolean(loop)},
                        {"pitch", trace::numFloat(pitch)},
                        {"pan", trace::numFloat(pan)},
                        {"gain", trace::numFloat(gain)},
                        {"volume", trace::numFloat(effectsVolume_)}});
    // Ids start at 1, because find() treats 0 as no effect.
    const unsigned id = nextId_++;
    // An infinite length keeps a looping effect sounding until it is stopped. For others, the
    // first play of a file reads it to measure its length.
    const double length = loop ? HUGE_VAL : effectSeconds(file);
    // The table is a ring, so id 33 overwrites id 1 (33 % 32 = 1). It is filled in without a
    // backend too, which lets headless runs ask what still sounds.
    playing_[id % kRemembered] = {id, file, trace::clock() + length};
    if (!backend_) return id;
    if (!isSafeSoundName(file)) return 0;
    backend_->playEffect(id, file, loop, pitch, pan, gain);
    return id;
}

const AudioEngine::Playing* AudioEngine::find(unsigned id) const {
    const Playing& p = playing_[id % kRemembered];
    // The id comparison rejects an effect whose entry a later one has taken. Unused entries hold
    // id 0, so 0 has to be ruled out separately.
    return id != 0 && p.id == id ? &p : nullptr;
}

void AudioEngine::stopEffect(unsigned id) {
    const Playing* p = find(id);
    // An effect that has already ended leaves neither a trace event nor a backend call.
    if (!p || !effectSounding(id)) return;
    trace::emit("sfx_stop", {{"file", trace::str(p->file)}});
    playing_[id % kRemembered].endsAt = trace::clock();
    if (backend_) backend_->stopEffect(id);
}

double AudioEngine::effectSeconds(const std::string& file) {
    // A length of 0 for an unreadable file is remembered as well, so the file is not tried again
    // until reset().
    if (auto it = seconds_.find(file); it != seconds_.end()) return it->second;
    // A file that cannot be read counts as silent (the backend names it).
    const std::optional<std::string> bytes = readAsset(file);
    const double seconds = bytes ? soundSeconds(*bytes) : 0.0;
    seconds_.emplace(file, seconds);
    return seconds;
}

// While effects are paused, nothing ends: a pause that has not been resumed
// yet holds every sounding effect at least until now.
double AudioEngine::effectEndsAt(unsigned id) const {
    const Playing* p = find(id);
    const double now = trace::clock();
    if (!p) return -HUGE_VAL;
    // Paused at 10 with an end due at 12, an effect asked about at 15 reports 12 + 5 = 17, still 2
    // s away. One that ended before the pause keeps its old end.
    if (pausedAt_ >= 0.0 && p->endsAt > pausedAt_) return p->endsAt + (now - pausedAt_);
    return p->endsAt;
}

// The comparison is strict: outside a pause, an effect of length 0 is over the moment it starts.
bool AudioEngine::effectSounding(unsigned id) const {
    return find(id) && effectEndsAt(id) > trace::clock();
}

void AudioEngine::pauseAllEffects() {
    // A second pause keeps the first one's time, or the span between them would be missing from
    // the shift on resume. A negative value means not paused, as 0 is a valid clock time.
    if (pausedAt_ < 0.0) pausedAt_ = trace::clock();
    trace::emit("sfx_all", {{"op", trace::str("pause")}});
    if (backend_) backend_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    if (pausedAt_ >= 0.0) {
        const double paused = trace::clock() - pausedAt_;
        for (Playing& p : playing_) {
            // Makes permanent the shift effectEndsAt() reported during the pause, so end times do
            // not jump on resume. A looping effect stays at infinity.
            if (p.id != 0 && p.endsAt > pausedAt_) p.endsAt += paused;
        }
        pausedAt_ = -1.0;
    }
    trace::emit("sfx_all", {{"op", trace::str("resume")}});
    if (backend_) backend_->resumeAllEffects();
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = clampVolume(v);
    trace::emit("volume",
                {{"channel", trace::str("sfx")}, {"value", trace::numFloat(effectsVolume_)}});
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

// Drops the backend and returns to full volumes (tests and shutdown).
void AudioEngine::reset() {
    backend_.reset();
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    // Numbering restarts together with the cleared table; old entries left in place would answer
    // for the ids given out again.
    nextId_ = 1;
    playing_ = {};
    seconds_.clear();
    pausedAt_ = -1.0;
}

}  // namespace engine
