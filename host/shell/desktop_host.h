// host/shell/desktop_host.h - what the phone's host activity would show, drawn
// by the desktop shell over the game.
//
// The desktop host class (host/java/desktop) answers the game's static calls
// by calling one native method, registered here, with a request word:
//   "banner"      the scale factor is known: a banner fills the freed bottom
//                 tenth of the screen from now on;
//   "full_ad"     a full-screen ad card; its close button appears after
//                 kAdCloseDelay seconds;
//   "exit_dialog" asks whether to leave; "Leave" quits the program;
//   "share", "rate", "more_games"
//                 asked for by a person (a tap or key being handled): a
//                 parental gate first (hold a button for kGateHoldSeconds),
//                 then a card saying which page the phone would open. Asked
//                 for by the game on its own (the main screen's more-games
//                 request a second after it opens): nothing is shown, one
//                 log line says so, and no gate pops up in front of a child.
// Promises:
// - At most one card is shown at a time; further requests wait in order (a
//   request of a kind already waiting is dropped).
// - While a card is shown the game gets no pointer or key input; the back key
//   dismisses the card (the ad only once its close button is there). The
//   mouse and the first finger press its buttons alike.
// - The ad and the "would open" page stand for other screens covering the
//   game, so the game is sent to the background while they are up, and comes
//   back when they close (as a phone's activity would pause).
// - Layout is in the 1024 x 768 design space, so overlays stretch with the
//   window exactly as the game does.
#pragma once

#include <SDL.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/renderer.h"
#include "engine/core/math.h"

namespace tovimo::shell {

inline constexpr double kAdCloseDelay = 3.0;
inline constexpr double kGateHoldSeconds = 3.0;
// The banner strip: the bottom tenth that a scale factor of 0.9 leaves free.
inline constexpr engine::Rect kBannerRect{0, 0, 1024, 76.8f};

enum class CardKind { None, FullAd, ExitDialog, Gate, Page };

// Where the tappable parts of each card are (design space), for drawing,
// hit tests and the tests that click them.
namespace layout {
inline constexpr engine::Rect kAdClose{904, 668, 72, 72};
inline constexpr engine::Rect kExitStay{302, 289, 190, 70};
inline constexpr engine::Rect kExitLeave{532, 289, 190, 70};
inline constexpr engine::Rect kGateHold{377, 330, 270, 100};
inline constexpr engine::Rect kGateCancel{432, 224, 160, 56};
inline constexpr engine::Rect kPageOk{432, 254, 160, 64};
}  // namespace layout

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

    // The host in charge of the window (the native method reaches it), or null.
    static DesktopHost* current();
    // Registers the desktop host class's native method on `className` (JNI
    // path). False, with one log line, when there is no VM or no such class.
    static bool registerNatives(const char* className);

    // A request from the host class (one of the words above; others are logged
    // and ignored).
    void request(const std::string& what);
    // Whether a pointer or key event is being handed to the game right now:
    // a request made meanwhile is what a person asked for.
    void setHandlingUserInput(bool handling) { userInput_ = handling; }
    // Advances timers by `dt` seconds (the ad's close delay, the gate's hold).
    void update(double dt);
    // Offers a pointer or key event; true when a card took it. `toDesign`
    // converts window points to the design space; `window` is the window's
    // size in points, which turns a finger's 0..1 position into points.
    bool handleEvent(const SDL_Event& e, const std::function<engine::Vec2(engine::Vec2)>& toDesign,
                     engine::Size window);
    // Draws the banner and the current card over the game.
    void draw(engine::sdl::Renderer& renderer);

    CardKind card() const { return card_.kind; }
    bool bannerShown() const { return banner_; }
    std::size_t waiting() const { return queue_.size(); }

private:
    struct Card {
        CardKind kind = CardKind::None;
        std::string page;  // Gate and Page: "share", "rate", "more_games"
        double age = 0.0;
        double held = 0.0;
        bool holding = false;
    };
    void show(Card card);
    void closeCard();
    void press(engine::Vec2 p);
    void release(engine::Vec2 p);
    void back();
    void drawButton(engine::sdl::Renderer& r, const engine::Rect& box, const std::string& label,
                    engine::Color4B face) const;

    Callbacks callbacks_;
    Card card_;
    std::deque<Card> queue_;
    bool banner_ = false;
    bool covering_ = false;
    bool userInput_ = false;
    // The finger that presses the card's buttons, while one is down.
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
};

// The sentence of a "would open" card for a page word ("share" -> ...).
std::string pageSentence(const std::string& page);

}  // namespace tovimo::shell
