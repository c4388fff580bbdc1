// activities/play_area_frame.h - the frame that every learning activity
// shares.
//
// PlayAreaFrame is the scene layer every activity class derives from. Its
// init() builds the frame in a fixed order and calls the activity's own
// content builder in the middle of it:
//   - the scene layer's start: base set-up (failure: init() returns false),
//     anchor point (0.5, 1.0), back key (Enable_Keyback: a new level screen
//     with the 1 s fade) and the single-touch listener;
//   - the play-area settings panel, stored in the activity's panel global,
//     at (-20, 600) and z-order 100;
//   - the wallpaper "play_area_Bg.jpg" at the centre of the visible size,
//     scale 1.0 (the background of the scene layer);
//   - the monitor frame "compurer.png" at (517, 419);
//   - buildContent(), the activity's own content;
//   - create_playarea() (an empty hook);
//   - the scale-in, which starts on the next frame (delay_5_second).
//
// Touches: every handler stores the touch point in layer coordinates first.
// A touch that begins while the wallpaper runs any action (the touch lock)
// is ignored; otherwise the activity's onActivityTouch() runs. The began
// handler always claims the touch. An ended touch is logged by
// logEndedTouch(), "X=%3.0f y=%3.0f" or "Vec2(%3.0f,%3.0f)" as the activity
// chose; a cancelled touch logs "touch cancelled".
//
// The lock blocks only the activity's own test: the settings panel and the
// back key are never locked. Callbacks scheduled here hold the layer only
// while it lives (the engine ends them with the layer).
//
// Voices: the activities play what they say through answerVoice() and
// readAloud(). With the family option read aloud off, answerVoice() is a
// plain sound and nothing is read aloud. With it (or spelling help) on, one
// voice sounds at a time: a voice that answers the child silences what is
// read aloud and any voice still sounding, and what is read aloud waits in
// turn until no voice sounds (voices of the scene before included) and is
// dropped when the child answers (hushReadAloud).
#pragma once

#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene_helpers.h"
#include "engine/engine.h"

class Setting_Playarea;

// How an activity writes the position of an ended touch to the debug log.
enum class EndedTouchLog {
    XY,    // "X=%3.0f y=%3.0f"
    Vec2,  // "Vec2(%3.0f,%3.0f)"
};

// What an activity tells the frame about itself.
struct PlayAreaConfig {
    // The activity's panel global (setting_panelphase1 ... setting_panelphase8).
    PanelHandle<Setting_Playarea>* panel_global = nullptr;
    EndedTouchLog ended_touch_log = EndedTouchLog::Vec2;
};

class PlayAreaFrame : public SceneLayer {
public:
    // Builds the frame in the order above, buildContent() in the middle,
    // then watches the family options.
    bool init() final;
    ~PlayAreaFrame() override;
    PlayAreaFrame(const PlayAreaFrame&) = delete;
    PlayAreaFrame& operator=(const PlayAreaFrame&) = delete;

    // The back key replaces the scene by a new level screen (1 s fade).
    void onKeyReleased(engine::KeyCode code) override;

    // Empty hook called once near the end of the build; does nothing.
    void create_playarea();

protected:
    explicit PlayAreaFrame(PlayAreaConfig config) : config_(config) {}

    // The activity's own content, built over the monitor frame.
    virtual void buildContent() = 0;
    // The activity's touch test, run when a touch begins and the lock is
    // free; touch_point holds the touch in layer coordinates.
    virtual void onActivityTouch() = 0;
    // Writes the ended touch's position in the format the activity chose.
    void logEndedTouch(engine::Vec2 point) override;

    // Shows `pressedImage` on `sprite` now and `normalImage` again 0.2 s
    // later (a callback run on the layer). A null sprite is skipped.
    void flashPressedImage(engine::Sprite* sprite, const std::string& pressedImage,
                           const std::string& normalImage);
    // What a key standing for an on-screen button does: exactly a tap on the
    // middle of `node` (the same lock, sound and flash); nothing when null.
    void tapOn(const engine::Node* node);

    // The family option read aloud, as it is now.
    static bool readAloudOn();
    // Whether voices take turns (one at a time, see above): with read aloud
    // or spelling help on, both of which speak on their own.
    static bool voicesTakeTurns();
    // Plays `file`, a voice that answers the child (a letter, "Correct",
    // "Try again"); with read aloud on, what is read aloud and every voice
    // still sounding stop first.
    void answerVoice(const std::string& file);
    // Read aloud: says `file` after what already waits, once no voice sounds
    // (a short breath after the last one ends) and not before `notBefore`
    // seconds from now.
    void readAloud(const std::string& file, double notBefore = 0.0);
    // Stops what is being read aloud and drops what waits.
    void hushReadAloud();

    // A family option was switched (in the parents' corner) while the
    // activity is open: it follows the switch at once. Here: read aloud
    // switched off stops what is read aloud; activities add their own.
    virtual void onFamilyOptionsChanged(const engine::FamilyOptions& before,
                                        const engine::FamilyOptions& now);
    // A word switched on to be read aloud waits this long, so that it is not
    // said over the parents' corner while it closes.
    static constexpr double kSwitchedOnReadAt = 0.5;

private:
    void onTap() final;
    // Says the first waiting file if its turn has come, else waits for it.
    void sayWaiting();

    struct Waiting {
        std::string file;
        double notBefore = 0.0;  // frame clock
    };
    PlayAreaConfig config_;
    std::vector<Waiting> waiting_;
    unsigned reading_ = 0;  // the effect id of what is read aloud now
    int waitTurn_ = 0;      // a scheduled turn counts only while this holds
    bool turnScheduled_ = false;
    engine::FamilyOptions options_;  // as the activity last followed them
    int optionsWatch_ = 0;
};

namespace play_area {

// How long a pressed key or answer button shows its pressed image.
inline constexpr double kPressedFlashSeconds = 0.2;
// Where the particle burst of a press or a right answer starts.
inline constexpr engine::Vec2 kScreenCentre{512.0f, 384.0f};

// The monitor frame's screen, where the pictures and words are shown.
inline constexpr engine::Rect kMonitorScreen{176.0f, 447.0f, 682.0f, 294.0f};
// The least room kept between a word and the screen's edge or its picture.
inline constexpr float kWordMargin = 8.0f;

// The scale, at most `scale`, at which `label`, centred where it stands,
// keeps kWordMargin clear of `picture` (at its full size; null for none) and
// of the screen's edges. Words that fit keep `scale`.
float fittedWordScale(const engine::Node* label, const engine::Node* picture, float scale);

// A file name from a pattern with one %d, e.g. ("Latter_%d.mp3", 3).
std::string numbered(const char* pattern, int n);
// The pulse: for ever, scale to 0.9 in 0.5 s, then to 1.0 in 0.5 s.
engine::ActionPtr pulseForever();
// Runs `fn` on `layer` after `seconds` (a delay and a callback in sequence).
void runAfter(engine::Node* layer, double seconds, std::function<void()> fn);

// True on a host a family plays with (one with a parents' corner): its keys
// and paints keep kMinKeyGap clear of each other. The phone's host and the
// test hosts keep the game's first placement, on which their scripts and
// traces rely (some keys there stand a fraction of a point apart).
bool familyLayout();
inline constexpr float kMinKeyGap = 4.0f;
// The family placement of a keyboard row of `count` keys (6 or 7) at the
// height `y`, 107 points apart and centred on the key tray: key `k`'s point.
engine::Vec2 familyRowPoint(int count, int k, float y);
// The heights of the family keyboard's rows, top row first (52 points apart:
// the tallest key is 47.5 points high).
inline constexpr float kFamilyRowY[4] = {318.0f, 266.0f, 214.0f, 162.0f};

// The large-target layout of a keyboard (see largeTargets() in
// app/scene_helpers.h): rows of equal keys, top row first, each row centred
// on the room right of the settings panel's column, the bottom row
// kLargeKeyGap above the screen's edge and every two keys kLargeKeyGap
// apart.
struct KeyGrid {
    int rows[4];       // keys per row, top row first; 0 ends the rows
    engine::Size key;  // every key's size, in points
};
inline constexpr float kLargeKeyGap = 8.0f;
// The room a large keyboard is laid out in: right of the settings panel's
// column of large buttons (they slide over the activity when it opens).
inline constexpr float kLargeRoomLeft = 148.0f;
inline constexpr float kLargeRoomRight = 1020.0f;
// The middle of key `k` (in reading order) of `grid`.
engine::Vec2 largeKeyPoint(const KeyGrid& grid, int k);
// Scales `key` (a sprite's content) to the grid's key size; null is skipped.
void fitLargeKey(engine::Node* key, const KeyGrid& grid);

// The breath left between two voices that read aloud puts in turn.
inline constexpr double kVoiceGap = 0.05;
// Plays the voice `file` now and keeps its id among the voices (they outlive
// the scene that started them); returns the id.
unsigned playVoice(const std::string& file);
// The frame-clock time at which the last of the voices ends (in the past
// when none sounds).
double voicesQuietAt();
// Stops every voice still sounding.
void stopVoices();

}  // namespace play_area
