// activities/play_area_frame.cpp - the frame every learning activity shares.
#include "activities/play_area_frame.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/family_options.h"
#include "app/scene_helpers.h"
#include "bridge/host_calls.h"
#include "engine/trace/trace.h"
#include "screens/activity_settings_panel.h"
#include "screens/level_screen.h"

namespace sc = scene_conventions;

namespace {

constexpr const char* kWallpaper = "play_area_Bg.jpg";
constexpr const char* kMonitorFrame = "compurer.png";
constexpr engine::Vec2 kMonitorFramePosition{517.0f, 419.0f};

// The voices started last, by effect id (0: none); the oldest gives way.
std::array<unsigned, 8> g_voices{};
std::size_t g_nextVoice = 0;

}  // namespace

bool PlayAreaFrame::init() {
    if (!initSceneLayer()) return false;

    Setting_Playarea* panel = Setting_Playarea::create();
    if (config_.panel_global) *config_.panel_global = panel;
    addPanel(panel);

    addBackground(kWallpaper);
    createSprite(this, kMonitorFrame, kMonitorFramePosition, 0, 1.0f, 1.0f);

    buildContent();
    create_playarea();
    startScaleIn();
    options_ = familyOptions();
    optionsWatch_ = watchFamilyOptions([this](const engine::FamilyOptions& now) {
        const engine::FamilyOptions before = options_;
        options_ = now;
        onFamilyOptionsChanged(before, now);
    });
    return true;
}

PlayAreaFrame::~PlayAreaFrame() {
    if (optionsWatch_ != 0) unwatchFamilyOptions(optionsWatch_);
}

void PlayAreaFrame::onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                           const engine::FamilyOptions& now) {
    if (before.readAloud && !now.readAloud) hushReadAloud();
}

// The back key leads to a new level screen through the 1 s fade.
void PlayAreaFrame::onKeyReleased(engine::KeyCode code) {
    if (!sc::isBackKey(code)) return;
    sc::replaceWithFade(Level_screen::createScene());
}

void PlayAreaFrame::onTap() {
    onActivityTouch();
}

// The position of an ended touch in the format the activity chose.
void PlayAreaFrame::logEndedTouch(engine::Vec2 point) {
    if (config_.ended_touch_log == EndedTouchLog::XY) {
        SceneLayer::logEndedTouch(point);
    } else {
        engine::log("Vec2(%3.0f,%3.0f)", point.x, point.y);
    }
}

// Empty hook kept for every activity.
void PlayAreaFrame::create_playarea() {}

// Pressed image now, the normal one 0.2 s later if the sprite still exists.
void PlayAreaFrame::flashPressedImage(engine::Sprite* sprite, const std::string& pressedImage,
                                      const std::string& normalImage) {
    if (!sprite) return;
    sprite->setImage(pressedImage);
    engine::NodeHandle handle(sprite);
    play_area::runAfter(this, play_area::kPressedFlashSeconds, [handle, normalImage] {
        if (auto* s = static_cast<engine::Sprite*>(handle.get())) s->setImage(normalImage);
    });
}

// The touch point moves to the middle of the node's box, as a tap there would
// put it, and the tap goes through the same lock.
void PlayAreaFrame::tapOn(const engine::Node* node) {
    if (!node) return;
    const engine::Rect box = node->boundingBox();
    touch_point = {box.midX(), box.midY()};
    if (!isTouchLocked()) onActivityTouch();
}

namespace play_area {

// Formats a one-number file name such as "Latter_%d.mp3".
std::string numbered(const char* pattern, int n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// Room on either side of the label's centre, between the picture's right
// edge and the screen's right edge, less the margins.
float fittedWordScale(const engine::Node* label, const engine::Node* picture, float scale) {
    if (!label) return scale;
    const float width = label->contentSize().width;
    if (width <= 0.0f) return scale;
    const float cx = label->position().x;
    float left = kMonitorScreen.minX();
    if (picture) {
        left = std::max(left, picture->position().x + picture->contentSize().width * 0.5f);
    }
    const float half = std::min(cx - left - kWordMargin, kMonitorScreen.maxX() - kWordMargin - cx);
    return std::clamp(2.0f * half / width, 0.0f, scale);
}

// For ever: 0.5 s to 0.9, 0.5 s back to 1.0.
engine::ActionPtr pulseForever() {
    return engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.5, 0.9f), engine::act::scaleTo(0.5, 1.0f)));
}

// A delay followed by a callback, run on `layer` (ends with it).
void runAfter(engine::Node* layer, double seconds, std::function<void()> fn) {
    if (!layer) return;
    layer->runAction(
        engine::act::seq(engine::act::delay(seconds), engine::act::call(std::move(fn))));
}

}  // namespace play_area

namespace play_area {

bool familyLayout() {
    return gameHost().hasParentsCorner();
}

engine::Vec2 familyRowPoint(int count, int k, float y) {
    constexpr float kTrayMiddle = 517.0f;
    constexpr float kStep = 107.0f;
    return {kTrayMiddle + kStep * (static_cast<float>(k) - static_cast<float>(count - 1) * 0.5f),
            y};
}

engine::Vec2 largeKeyPoint(const KeyGrid& grid, int k) {
    int rowCount = 0;
    while (rowCount < 4 && grid.rows[rowCount] > 0) ++rowCount;
    int row = 0;
    while (row + 1 < rowCount && k >= grid.rows[row]) k -= grid.rows[row++];
    const float stepX = grid.key.width + kLargeKeyGap;
    const float stepY = grid.key.height + kLargeKeyGap;
    const float middle = (kLargeRoomLeft + kLargeRoomRight) / 2.0f;
    const float x =
        middle + stepX * (static_cast<float>(k) - static_cast<float>(grid.rows[row] - 1) / 2.0f);
    const float y =
        kLargeKeyGap + grid.key.height / 2.0f + stepY * static_cast<float>(rowCount - 1 - row);
    return {x, y};
}

void fitLargeKey(engine::Node* key, const KeyGrid& grid) {
    if (!key) return;
    const engine::Size content = key->contentSize();
    if (content.width <= 0 || content.height <= 0) return;
    key->setScale(grid.key.width / content.width, grid.key.height / content.height);
}

unsigned playVoice(const std::string& file) {
    const unsigned id = engine::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
    g_voices[g_nextVoice] = id;
    g_nextVoice = (g_nextVoice + 1) % g_voices.size();
    return id;
}

double voicesQuietAt() {
    const engine::AudioEngine& audio = engine::AudioEngine::instance();
    double quiet = -1.0;
    for (unsigned id : g_voices) {
        if (id != 0) quiet = std::max(quiet, audio.effectEndsAt(id));
    }
    return quiet;
}

void stopVoices() {
    for (unsigned id : g_voices) {
        if (id != 0) engine::AudioEngine::instance().stopEffect(id);
    }
}

}  // namespace play_area

bool PlayAreaFrame::readAloudOn() {
    return familyOptions().readAloud;
}

bool PlayAreaFrame::voicesTakeTurns() {
    const engine::FamilyOptions options = familyOptions();
    return options.readAloud || options.spellingHelp;
}

void PlayAreaFrame::answerVoice(const std::string& file) {
    if (voicesTakeTurns()) {
        hushReadAloud();
        play_area::stopVoices();
    }
    play_area::playVoice(file);
}

void PlayAreaFrame::readAloud(const std::string& file, double notBefore) {
    waiting_.push_back({file, engine::trace::clock() + notBefore});
    if (!turnScheduled_) sayWaiting();
}

void PlayAreaFrame::hushReadAloud() {
    waiting_.clear();
    ++waitTurn_;
    turnScheduled_ = false;
    if (reading_ != 0) engine::AudioEngine::instance().stopEffect(reading_);
    reading_ = 0;
}

// The first waiting file starts when the last voice has ended (and a breath
// more) and its own time has come; a voice started meanwhile puts it off
// again.
void PlayAreaFrame::sayWaiting() {
    turnScheduled_ = false;
    if (waiting_.empty()) return;
    const double now = engine::trace::clock();
    const double start =
        std::max(play_area::voicesQuietAt() + play_area::kVoiceGap, waiting_.front().notBefore);
    // Within a hundredth of a frame counts as now (the clock is frames/60).
    if (start <= now + 1e-4) {
        const std::string file = waiting_.front().file;
        waiting_.erase(waiting_.begin());
        reading_ = play_area::playVoice(file);
        if (!waiting_.empty()) sayWaiting();
        return;
    }
    turnScheduled_ = true;
    const int turn = waitTurn_;
    play_area::runAfter(this, start - now, [this, turn] {
        if (turn == waitTurn_) sayWaiting();
    });
}
