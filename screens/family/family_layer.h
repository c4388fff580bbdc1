// screens/family/family_layer.h - what a family's host shows over the game:
// the banner, the ad card, the exit dialog, the parental gate, the "this
// would open ..." page and the parents' corner. Drawn by the engine in the
// director's overlay, so every host with a person in front of it (the
// desktop window, a headless run, the browser page) shows the same cards
// and a finger, the mouse, keys and a script reach them alike.
//
// The family host (host/family/family_host.h) asks for a card with a word:
//   "banner"      the scale factor is known: a banner fills the freed bottom
//                 tenth of the screen from now on;
//   "full_ad"     a full-screen ad card; its close button appears after
//                 kAdCloseDelay seconds of game clock;
//   "exit_dialog" asks whether to leave: Stay, or Leave (the host leaves);
//   "share", "rate", "more_games"
//                 asked for by a person (while a touch or key is being
//                 delivered): the gate first, then the host opens the page,
//                 or, where it cannot, a card says which page the phone
//                 would open. Asked for by the game on its own (the main
//                 screen's more-games request a second after it opens):
//                 nothing is shown, one log line says so;
//   "parents_corner"
//                 the gate, then one switch per family option (the table in
//                 app/family_options.h, then adaptive practice), each saved
//                 as soon as it is switched; Progress, which shows the
//                 parents' picture of the learning record
//                 (screens/progress_picture.h) until Done or Back brings the
//                 corner back; Start over, which asks once more on a card
//                 of its own (a picture and words say what goes) and, when
//                 confirmed, clears the learning record and locks level 2
//                 again (learning::clearLearningRecord), or, when cancelled,
//                 changes nothing; and Done.
// The gate asks a grown-up to work out a difference written in words (a
// five-digit number minus a two-digit one, new at every opening; the answers
// are kGateAnswers equally likely five-digit numbers, so that neither a
// guess nor a child's random taps get through) and to type it on its
// keypad (or the digit keys) and press OK (or Enter). A wrong answer clears
// the entry and keeps the task; a second one locks the gate for
// kGateLockSeconds of game clock, shown as a clock face running down, and
// any gate asked for meanwhile shows that clock. Back (Escape, Backspace)
// erases what is typed, and with nothing typed cancels the gate. A child
// hears "ask a grown-up" (kGateVoice, when the assets have it).
// Promises:
// - At most one card is shown at a time; further requests wait in order (a
//   request of a kind already waiting is dropped).
// - While a card is shown the game gets no touch and no key; keys act as
//   they come up, and a key that closed a card never reaches the game (its
//   repeats and release are the card's, engine/events). The back key
//   dismisses the card (the ad only once its close button is there).
// - A button acts when the touch that went down on it comes up on it
//   without having left it meanwhile: a press that wanders off is void.
// - The ad, the page card and the parents' corner stand for other screens
//   covering the game: the game is sent to the background while they are up
//   and comes back when they close.
// - Every card and every button lies inside the 1024 x 768 design space
//   (so on screen at every window shape), and every grown-up button is at
//   least kMinButtonSide points on its smaller side.
// - The trace gets a "card" event for each card shown and closed and each
//   switch switched, a "gate" event for each gate shown, passed, cancelled
//   or locked, and a "family" event when a switch could not be saved
//   (docs/headless.md). Then the corner says so in words and a picture, and
//   that the choice lasts while the game is open.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/node.h"

namespace tovimo::family {

inline constexpr double kAdCloseDelay = 3.0;
inline constexpr double kGateLockSeconds = 30.0;
// Wrong answers at one opening before the gate locks.
inline constexpr int kGateTries = 2;
// The gate's answers: kGateFirstAnswer .. kGateFirstAnswer + kGateAnswers - 1.
inline constexpr int kGateFirstAnswer = 10000;
inline constexpr int kGateAnswers = 89000;
// The most digits the gate's entry takes (an answer's digits).
inline constexpr std::size_t kGateDigits = 5;
// 9 mm on a 6.1-inch phone held sideways, in design points.
inline constexpr float kMinButtonSide = 110.0f;
// The banner strip: the bottom tenth that a scale factor of 0.9 leaves free.
inline constexpr engine::Rect kBannerRect{0, 0, 1024, 76.8f};
// The ad's close button (design space), for scripts that close the ad.
inline constexpr engine::Rect kAdCloseBox{844, 588, 120, 120};
// The gate's seed when a script drives the run (tools/screenshots types the
// first task it gives).
inline constexpr uint32_t kScriptedGateSeed = 1;
// The spoken line of the gate, played when the assets have it.
inline constexpr const char* kGateVoice = "Ask_A_Grown_Up.mp3";

enum class CardKind { None, FullAd, ExitDialog, Gate, Page, Corner, Progress, StartOver };

// The cards' tappable parts.
enum class Control {
    None,
    AdClose,
    Stay,
    Leave,
    Digit0,  // Digit0 + d for digit d
    Digit9 = Digit0 + 9,
    Erase,
    Ok,
    NotNow,
    PageOk,
    Switch0,  // Switch0 + i for row i of the corner's switches
    Switch9 = Switch0 + 9,
    Done,
    Progress,
    StartOver,
    ConfirmStartOver,
    KeepRecord,
};

// A control's name for checks outside the program ("ok", "7", "stay",
// "switch:read_aloud", "progress", "start_over", "confirm_start_over",
// "keep_record", ...).
std::string controlName(Control c);
// The name of a card kind in the trace ("gate", "parents_corner",
// "progress", "start_over", "none").
const char* cardKindName(CardKind kind);

// The gate's task: a - b, written in words.
struct GateTask {
    int a = 0, b = 0;
    int answer() const { return a - b; }
    // "What is" / "twelve thousand and forty-two" / "minus thirty-seven?"
    std::vector<std::string> lines() const;
};
// A new task from `random`: its answer uniform over the kGateAnswers answers.
GateTask makeGateTask(std::mt19937& random);
// A whole number from 0 to 999999 in English words ("one thousand and two").
std::string numberWords(int n);
// The sentence of a "would open" card for a page word ("share" -> ...).
std::string pageSentence(const std::string& page);

// What only the host can do; every part is optional.
struct HostAbilities {
    // "Leave" in the exit dialog: ends the program (none: the dialog closes).
    std::function<void()> leave;
    // Opens the page behind a passed gate ("share": the share sheet); false
    // (or none) when the host cannot, and the layer shows its page card.
    std::function<bool(const std::string& page)> openPage;
    // Sends the game to the background (true) and back (false).
    std::function<void(bool covered)> setGameCovered;
};

class FamilyLayer {
public:
    // Puts the layer in the director's overlay; it is the current one until
    // destroyed.
    explicit FamilyLayer(HostAbilities abilities);
    ~FamilyLayer();
    FamilyLayer(const FamilyLayer&) = delete;
    FamilyLayer& operator=(const FamilyLayer&) = delete;

    // The layer in the overlay, or null.
    static FamilyLayer* current();

    // A request (one of the words above; others are logged and ignored).
    void request(const std::string& what);
    // Seeds the gate's tasks (they come from the system's random source
    // otherwise): scripted runs and tests.
    void seedGate(uint32_t seed) { random_.seed(seed); }

    CardKind card() const { return card_.kind; }
    // The page a gate or page card is about ("share", "parents_corner", ...).
    const std::string& cardPage() const { return card_.page; }
    bool bannerShown() const { return banner_; }
    std::size_t waiting() const { return queue_.size(); }
    const GateTask& gateTask() const { return card_.task; }
    const std::string& gateEntry() const { return card_.entry; }
    // Seconds of game clock the gate stays locked (0: open).
    double gateLockedFor() const { return lockedFor_; }
    // Whether the last switch of the corner could not be saved.
    bool saveFailed() const { return saveFailed_; }

    // The controls of the card shown now, and where each is (design space).
    struct Button {
        Control control;
        engine::Rect box;
    };
    std::vector<Button> buttons() const;
    std::optional<engine::Rect> boxOf(Control c) const;
    // The card's own rectangle (design space); empty with no card.
    engine::Rect cardBox() const;
    // Every text the card shows, and its box (design space).
    struct ShownText {
        std::string text;
        engine::Rect box;
    };
    std::vector<ShownText> texts() const;

private:
    struct Card {
        CardKind kind = CardKind::None;
        std::string page;
        double age = 0.0;
        GateTask task;
        std::string entry;
        int wrong = 0;
    };
    void tick(double dt);
    void show(Card card);
    void closeCard(const char* how);
    void rebuild();
    void press(engine::Vec2 p);
    void move(engine::Vec2 p);
    void release(engine::Vec2 p);
    Control hit(engine::Vec2 p) const;
    void activate(Control c);
    void keyUp(int code);
    void back();
    void answer();
    void passGate();
    void cancelGate(const char* why);
    void toggle(int row);
    // Closes the card shown now (`how` in the trace) and shows `next`
    // before anything that waits.
    void replaceWith(CardKind next, const char* how);
    void noteSaveResult();
    void setCovered(bool covered);

    HostAbilities abilities_;
    engine::NodePtr root_;
    engine::Node* cardNode_ = nullptr;
    engine::Node* visual_ = nullptr;
    std::vector<ShownText> texts_;
    engine::Node* bannerNode_ = nullptr;
    Card card_;
    std::deque<Card> queue_;
    bool banner_ = false;
    bool covering_ = false;
    bool saveFailed_ = false;
    // The switch switched last, and to what (for the failure's event).
    int switched_ = -1;
    bool switchedOn_ = false;
    double lockedFor_ = 0.0;
    // What the drawn card shows that changes with time (to redraw on change).
    int shownCountdown_ = -1;
    Control pressed_ = Control::None;
    // Keys whose press the cards heard, until they come up.
    std::set<int> keysDown_;
    std::mt19937 random_;
};

}  // namespace tovimo::family
