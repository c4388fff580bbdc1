// host/shell/desktop_host.h - what the phone's host activity would show, drawn
// by the desktop shell over the game.
//
// The desktop's host (NativeHost) asks for a card with a request word:
//   "banner"      the scale factor is known: a banner fills the freed bottom
//                 tenth of the screen from now on;
//   "full_ad"     a full-screen ad card; its close button appears after
//                 kAdCloseDelay seconds;
//   "exit_dialog" asks whether to leave; "Leave" quits the program;
//   "share", "rate", "more_games"
//                 asked for by a person (a tap or key being handled): the
//                 parental gate first, then a card saying which page the
//                 phone would open. Asked for by the game on its own (the
//                 main screen's more-games request a second after it opens):
//                 nothing is shown, one log line says so, and no gate pops
//                 up in front of a child;
//   "parents_corner"
//                 the gate, then a card with the family's three switches
//                 (read aloud, letter slots, colour marks), each written to
//                 the settings store as soon as it is switched.
// The gate asks a grown-up to type the sum of two numbers written in words
// (a new one each time) on its keypad and press OK; a wrong answer closes it.
// The keyboard types on the keypad too: the digit keys (top row and number
// pad) as the digit buttons, Enter as OK and Backspace as Clear (on the gate
// only; Escape and the phone's back key cancel it, as everywhere).
// A child hears "ask a grown-up" (kGateVoice, when the assets have it).
// Promises:
// - At most one card is shown at a time; further requests wait in order (a
//   request of a kind already waiting is dropped).
// - While a card is shown the game gets no pointer or key input; the back key
//   dismisses the card (the ad only once its close button is there). The
//   mouse and the first finger press its buttons alike.
// - A button acts when the pointer that went down on it comes up on it
//   without having left it meanwhile: a press that wanders off is void.
// - The ad, the "would open" page and the parents' corner stand for other
//   screens covering the game, so the game is sent to the background while
//   they are up, and comes back when they close (as a phone's activity would
//   pause).
// - The trace gets a "card" event for each card shown and closed and a
//   "gate" event for each gate shown, passed or cancelled (docs/headless.md).
// - Layout is in the 1024 x 768 design space, so overlays stretch with the
//   window exactly as the game does.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/sdl/renderer.h"
#include "engine/core/math.h"

namespace tovimo::shell {

inline constexpr double kAdCloseDelay = 3.0;
// The banner strip: the bottom tenth that a scale factor of 0.9 leaves free.
inline constexpr engine::Rect kBannerRect{0, 0, 1024, 76.8f};
// The gate's seed in a window driven by a script (tools/screenshots types
// the first sum it gives: 14 + 9).
inline constexpr uint32_t kScriptedGateSeed = 1;
// The spoken line of the gate, played when the assets have it.
inline constexpr const char* kGateVoice = "Ask_A_Grown_Up.mp3";

enum class CardKind { None, FullAd, ExitDialog, Gate, Page, Corner };

// Where the tappable parts of each card are (design space), for drawing,
// hit tests and the tests that click them.
namespace layout {
inline constexpr engine::Rect kAdClose{904, 668, 72, 72};
inline constexpr engine::Rect kExitStay{302, 289, 190, 70};
inline constexpr engine::Rect kExitLeave{532, 289, 190, 70};
// The gate's keypad: digit d's key, Clear and OK, and "Not now".
engine::Rect gateKey(int digit);
inline constexpr engine::Rect kGateClear{352, 236, 100, 60};
inline constexpr engine::Rect kGateOk{572, 236, 100, 60};
inline constexpr engine::Rect kGateCancel{422, 80, 180, 60};
inline constexpr engine::Rect kPageOk{432, 254, 160, 64};
// The parents' corner: one switch per family option, and Done.
inline constexpr engine::Rect kCornerReadAloud{650, 500, 120, 60};
inline constexpr engine::Rect kCornerLetterSlots{650, 410, 120, 60};
inline constexpr engine::Rect kCornerColourMarks{650, 320, 120, 60};
inline constexpr engine::Rect kCornerDone{432, 150, 160, 64};
}  // namespace layout

// The gate's task: a + b, written in words.
struct GateTask {
    int a = 0, b = 0;
    int answer() const { return a + b; }
    std::string question() const;  // "What is thirteen plus eight?"
};

class DesktopHost {
public:
    struct Callbacks {
        std::function<void(bool covered)> setGameCovered;  // pause / resume the game
        std::function<void()> quit;                        // "Leave" in the exit dialog
    };
    explicit DesktopHost(Callbacks callbacks);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // The host in charge of the window (the desktop's host reaches it), or null.
    static DesktopHost* current();

    // A request from the host (one of the words above; others are logged and
    // ignored).
    void request(const std::string& what);
    // Whether a pointer or key event is being handed to the game right now:
    // a request made meanwhile is what a person asked for.
    void setHandlingUserInput(bool handling) { userInput_ = handling; }
    // Advances timers by `dt` seconds (the ad's close delay).
    void update(double dt);
    // Offers a pointer or key event; true when a card took it. `toDesign`
    // converts window points to the design space; `window` is the window's
    // size in points, which turns a finger's 0..1 position into points.
    bool handleEvent(const SDL_Event& e, const std::function<engine::Vec2(engine::Vec2)>& toDesign,
                     engine::Size window);
    // Draws the banner and the current card over the game.
    void draw(engine::sdl::Renderer& renderer);

    CardKind card() const { return card_.kind; }
    // The page a gate or page card is about ("share", "parents_corner", ...).
    const std::string& cardPage() const { return card_.page; }
    bool bannerShown() const { return banner_; }
    std::size_t waiting() const { return queue_.size(); }
    // The task of the gate being shown (meaningless without one).
    const GateTask& gateTask() const { return card_.task; }
    // What has been typed on the gate's keypad so far.
    const std::string& gateEntry() const { return card_.entry; }
    // Seeds the gate's tasks (they come from the system's random source
    // otherwise), for tests.
    void seedGate(uint32_t seed) { random_.seed(seed); }

    // A text the last draw() wrote, and the box it covers (design space).
    struct DrawnText {
        std::string text;
        engine::Rect box;
    };
    const std::vector<DrawnText>& drawnTexts() const { return texts_; }

    // The card's tappable parts.
    enum class Control {
        None,
        AdClose,
        Stay,
        Leave,
        Digit0,  // Digit0 + d for digit d
        Digit9 = Digit0 + 9,
        Clear,
        Ok,
        NotNow,
        PageOk,
        ReadAloud,
        LetterSlots,
        ColourMarks,
        Done,
    };

private:
    struct Card {
        CardKind kind = CardKind::None;
        std::string page;  // Gate and Page: "share", "rate", "more_games", "parents_corner"
        double age = 0.0;
        GateTask task;      // Gate
        std::string entry;  // Gate: the digits typed
    };
    struct Button {
        Control control;
        engine::Rect box;
    };
    std::vector<Button> buttons() const;
    Control hit(engine::Vec2 p) const;
    void show(Card card);
    void closeCard(const char* how);
    void press(engine::Vec2 p);
    void move(engine::Vec2 p);
    void release(engine::Vec2 p);
    void activate(Control c);
    void back();
    // What a key does on the gate's keypad (None: nothing there).
    static Control gateControlFor(SDL_Keycode key);
    void passGate();
    void cancelGate(const char* why);
    void toggle(Control c);
    void text(engine::sdl::Renderer& r, float size, const std::string& s, engine::Vec2 centre,
              engine::Color4B colour);
    void drawButton(engine::sdl::Renderer& r, const engine::Rect& box, const std::string& label,
                    engine::Color4B face, engine::Color4B ink);

    Callbacks callbacks_;
    Card card_;
    std::deque<Card> queue_;
    bool banner_ = false;
    bool covering_ = false;
    bool userInput_ = false;
    // The button the pointer went down on, while it stays on it.
    Control pressed_ = Control::None;
    // The finger that presses the card's buttons, while one is down.
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
    std::mt19937 random_;
    std::vector<DrawnText> texts_;
};

// The sentence of a "would open" card for a page word ("share" -> ...).
std::string pageSentence(const std::string& page);
// A whole number from 0 to 99 in English words ("twenty-one").
std::string numberWords(int n);

}  // namespace tovimo::shell
