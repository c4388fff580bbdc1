/*
 * Puts cards over the game in a desktop window, one at a time, and turns clicks, touches and keys
 * into answers to them. A request word picks a card; show() raises it or queues it behind the one
 * that is up, and closeCard() brings on the next. Pointer events run from handleEvent() through
 * press(), move() and release() to activate(), which closes the card, edits the gate's entry or
 * flips a family option. buttons() works out the live controls from the card's kind and age, and
 * draw() paints the same layout boxes, so the two have to agree. Boxes are in design points, with
 * y growing upwards.
 */
#include "host/shell/desktop_host.h"

#include <algorithm>
#include <cmath>

#include "app/family_options.h"
#include "engine/audio/audio_engine.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/platform/keys.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace tovimo::shell {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;
using Control = DesktopHost::Control;

namespace {

// Not an owning pointer: the constructor sets it and the destructor takes it back.
DesktopHost* gCurrent = nullptr;

// The game's own font, so the cards look part of the same world.
const char* const kFont = "Bobbleboddy.ttf";

// Every text stands out from what is behind it by at least 4.5:1: dark ink
// on the light card face, white on the dark button faces.
constexpr Color4B kDim{0, 0, 0, 150};
constexpr Color4B kCardEdge{60, 72, 110, 255};
constexpr Color4B kCardFace{252, 249, 240, 255};
constexpr Color4B kInk{40, 46, 70, 255};
constexpr Color4B kSoftInk{88, 92, 116, 255};
constexpr Color4B kGreen{30, 120, 50, 255};
constexpr Color4B kBlue{30, 90, 170, 255};
constexpr Color4B kSlate{80, 88, 110, 255};
constexpr Color4B kRed{180, 40, 40, 255};
constexpr Color4B kBanner{255, 214, 90, 255};
constexpr Color4B kBannerEdge{205, 150, 40, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

// Boxes are x, y, width and height in the 1024 x 768 design space. The ad card leaves 40 points
// free on each side: 40 + 944 = 984 across and 40 + 688 = 728 up.
constexpr Rect kAdCard{40, 40, 944, 688};
constexpr Rect kExitCard{262, 259, 500, 250};
constexpr Rect kGateCard{192, 40, 640, 690};
constexpr Rect kGateEntry{432, 526, 160, 52};
constexpr Rect kPageCard{112, 224, 800, 300};
constexpr Rect kCornerCard{192, 104, 640, 560};

// The request words and the card each one opens.
struct RequestEntry {
    const char* word;
    CardKind kind;
    const char* page;
    bool needsPerson;  // shown only when a person asked for it
};
// The words that lead to a page open the gate first; `page` travels with the gate card so that
// passGate() knows what to open. The word "banner" has no row because request() deals with it
// before looking here.
constexpr RequestEntry kRequests[] = {
    {"full_ad", CardKind::FullAd, "", false},
    {"exit_dialog", CardKind::ExitDialog, "", false},
    {"share", CardKind::Gate, "share", true},
    {"rate", CardKind::Gate, "rate", true},
    {"more_games", CardKind::Gate, "more_games", true},
    {"parents_corner", CardKind::Gate, "parents_corner", false},
};

// Pages the gate guards and what the card says about them.
struct PageEntry {
    const char* word;
    const char* sentence;
};
constexpr PageEntry kPages[] = {
    {"share", "This would open the share page."},
    {"rate", "This would open the store page to rate the app."},
    {"more_games", "This would open the more-games page."},
};

// The family options and their switches.
struct SwitchEntry {
    Control control;
    Rect box;
    const char* option;  // trace name
    const char* label;
    // `field` reads the option and `which` names it to setFamilyOption(), so both must mean the
    // same option in a row.
    bool engine::FamilyOptions::*field;
    FamilyOption which;
};
// buttons(), draw() and toggle() all walk this table. A new row also needs its control listed in
// activate(), where an unlisted one lands in the digit branch and does not reach toggle().
constexpr SwitchEntry kSwitches[] = {
    {Control::ReadAloud, layout::kCornerReadAloud, "read_aloud", "Read each word aloud",
     &engine::FamilyOptions::readAloud, FamilyOption::ReadAloud},
    {Control::LetterSlots, layout::kCornerLetterSlots, "letter_slots", "Outline the letter slots",
     &engine::FamilyOptions::letterSlots, FamilyOption::LetterSlots},
    {Control::ColourMarks, layout::kCornerColourMarks, "colour_marks", "Marks on the paint colours",
     &engine::FamilyOptions::colourMarks, FamilyOption::ColourMarks},
};

// These names go into the trace, so renaming one changes what a trace reader sees. The switch has
// no default, which lets a compiler warn when a new kind lacks a name.
const char* cardName(CardKind kind) {
    switch (kind) {
        case CardKind::FullAd:
            return "full_ad";
        case CardKind::ExitDialog:
            return "exit_dialog";
        case CardKind::Gate:
            return "gate";
        case CardKind::Page:
            return "page";
        case CardKind::Corner:
            return "parents_corner";
        case CardKind::None:
            break;
    }
    return "none";
}

// Tells which cards count as covering the game, as reported through setGameCovered. The exit
// dialog and the gate do not count, so passing the gate turns the state from false to true.
bool covers(CardKind kind) {
    return kind == CardKind::FullAd || kind == CardKind::Page || kind == CardKind::Corner;
}

// Paints the whole box in the edge colour, then the face on top, inset by `border` on all four
// sides: a 100 x 60 key with a border of 4 gets a 92 x 52 face.
void frame(engine::sdl::Renderer& r, const Rect& box, Color4B edge, Color4B face, float border) {
    r.fillRect(box, edge);
    r.fillRect({box.minX() + border, box.minY() + border, box.size.width - 2 * border,
                box.size.height - 2 * border},
               face);
}

// A straight stroke `width` wide from `a` to `b`, laid from small squares.
void stroke(engine::sdl::Renderer& r, Vec2 a, Vec2 b, float width, Color4B colour) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // About one square per point of length, with both ends included: a length of 20 gives 21
    // squares. The minimum of 1 keeps the division below from being 0 / 0 when the ends coincide.
    const int steps = std::max(1, static_cast<int>(length));
    for (int i = 0; i <= steps; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        r.fillRect(
            {a.x + (b.x - a.x) * f - width / 2, a.y + (b.y - a.y) * f - width / 2, width, width},
            colour);
    }
}

// Stay's tick and Leave's arrow out of a door, `size` high, centred on `c`:
// the two answers differ in shape, not only in colour.
void tick(engine::sdl::Renderer& r, Vec2 c, float size, Color4B colour) {
    // Works from half the size. At 28 this is 14, so the tick starts 14 left of the centre, dips
    // 9.8 below it and ends 14 right and 11.2 above.
    const float s = size / 2;
    stroke(r, {c.x - s, c.y}, {c.x - s * 0.3f, c.y - s * 0.7f}, 6, colour);
    stroke(r, {c.x - s * 0.3f, c.y - s * 0.7f}, {c.x + s, c.y + s * 0.8f}, 6, colour);
}
// The door fills the left half of the icon and the shaft starts inside it, crossing the open side
// to end at the right edge.
void arrowOut(engine::sdl::Renderer& r, Vec2 c, float size, Color4B colour) {
    const float s = size / 2;
    // The door: three sides of a box, open on the right.
    stroke(r, {c.x - s, c.y - s}, {c.x - s, c.y + s}, 4, colour);
    stroke(r, {c.x - s, c.y + s}, {c.x, c.y + s}, 4, colour);
    stroke(r, {c.x - s, c.y - s}, {c.x, c.y - s}, 4, colour);
    // The arrow leaving it.
    stroke(r, {c.x - s * 0.4f, c.y}, {c.x + s, c.y}, 5, colour);
    stroke(r, {c.x + s, c.y}, {c.x + s * 0.5f, c.y + s * 0.5f}, 5, colour);
    stroke(r, {c.x + s, c.y}, {c.x + s * 0.5f, c.y - s * 0.5f}, 5, colour);
}

// Keys are 100 x 60 on a pitch of 110 x 70, which leaves gaps of 10. Row 0 is the top row, so y
// falls as the row number grows.
Rect keyBox(int column, int row) {
    return {352.0f + 110.0f * static_cast<float>(column), 446.0f - 70.0f * static_cast<float>(row),
            100, 60};
}

}  // namespace

Rect layout::gateKey(int digit) {
    // Zero sits alone under the middle column, at x 462 and y 236. It needs its own line because
    // (0 - 1) % 3 is -1 in C++, a column left of the keypad. Digit 5 takes the general path:
    // column 1, row 1.
    if (digit == 0) return keyBox(1, 3);
    return keyBox((digit - 1) % 3, (digit - 1) / 3);
}

std::string numberWords(int n) {
    static const char* const kSmall[] = {"zero",    "one",     "two",       "three",    "four",
                                         "five",    "six",     "seven",     "eight",    "nine",
                                         "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                         "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    // Indexed by the tens digit. The first two entries only keep the places, since numbers below
    // 20 return earlier.
    static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                        "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Outside 0 to 99 the tables have no entry, so the number comes back in digits: 100 gives
    // "100".
    if (n < 0 || n > 99) return std::to_string(n);
    if (n < 20) return kSmall[n];
    std::string s = kTens[n / 10];
    // Round tens get no hyphen: 30 gives "thirty", 42 gives "forty-two".
    if (n % 10) s += std::string("-") + kSmall[n % 10];
    return s;
}

// The sum is asked in words but answered in digits: 12 and 7 give "What is twelve plus seven?".
std::string GateTask::question() const {
    return "What is " + numberWords(a) + " plus " + numberWords(b) + "?";
}

// An unlisted page still gets a general sentence, so the page card is not left blank.
std::string pageSentence(const std::string& page) {
    for (const PageEntry& p : kPages) {
        if (page == p.word) return p.sentence;
    }
    return "This would open another page.";
}

// The newest host becomes the current one, even if another is still alive. The generator seeded
// here supplies the gate's sums.
DesktopHost::DesktopHost(Callbacks callbacks)
    : callbacks_(std::move(callbacks)), random_(std::random_device{}()) {
    gCurrent = this;
}

DesktopHost::~DesktopHost() {
    // Cleared only if it still points here; otherwise destroying an older host would unhook a
    // newer one that has taken its place.
    if (gCurrent == this) gCurrent = nullptr;
}

DesktopHost* DesktopHost::current() {
    return gCurrent;
}

// Unknown words are logged and change nothing.
void DesktopHost::request(const std::string& what) {
    if (what == "banner") {
        // The banner is a flag rather than a card: it takes no place in the queue and can stay
        // behind an open card. The trace gets its event on the first request alone.
        if (!banner_)
            engine::trace::emit("card", {{"op", engine::trace::str("show")},
                                         {"card", engine::trace::str("banner")}});
        banner_ = true;
        return;
    }
    for (const RequestEntry& r : kRequests) {
        if (what != r.word) continue;
        // Share, rate and more-games requests that no user input led to are dropped here, not
        // queued for later.
        if (r.needsPerson && !userInput_) {
            engine::log("desktop host: %s asked for with no tap; nothing shown", r.word);
            return;
        }
        Card c;
        c.kind = r.kind;
        c.page = r.page;
        show(c);
        return;
    }
    engine::log("desktop host: unknown request %s", what.c_str());
}

// Raises the card at once if none is up, otherwise queues it. closeCard() also comes through here
// for the next card, so the set-up below runs when a card appears and not while it waits.
void DesktopHost::show(Card c) {
    // Two cards are the same if kind and page match. A second "share" while its gate is up or
    // waiting is dropped, but "rate" queues its own gate because the page differs.
    const auto same = [&](const Card& o) { return o.kind == c.kind && o.page == c.page; };
    if (same(card_) || std::any_of(queue_.begin(), queue_.end(), same)) return;
    if (card_.kind != CardKind::None) {
        queue_.push_back(c);
        return;
    }
    card_ = c;
    // A press belongs to the card it began on, so a new card starts with none.
    pressed_ = Control::None;
    if (c.page.empty()) {
        engine::trace::emit("card", {{"op", engine::trace::str("show")},
                                     {"card", engine::trace::str(cardName(c.kind))}});
    } else {
        engine::trace::emit("card", {{"op", engine::trace::str("show")},
                                     {"card", engine::trace::str(cardName(c.kind))},
                                     {"page", engine::trace::str(c.page)}});
    }
    if (c.kind == CardKind::Gate) {
        // Sums run from 11 + 2 = 13 to 19 + 9 = 28. They are stored in card_, not in `c`, because
        // card_ already holds its own copy by now.
        std::uniform_int_distribution<int> first(11, 19), second(2, 9);
        card_.task.a = first(random_);
        card_.task.b = second(random_);
        engine::trace::emit(
            "gate", {{"op", engine::trace::str("shown")}, {"for", engine::trace::str(c.page)}});
        // The spoken prompt is optional: without the asset the gate works in silence.
        if (engine::assetExists(kGateVoice)) engine::AudioEngine::instance().playEffect(kGateVoice);
    }
    // Reports changes only. When a page closes with an ad waiting, both cover the game, so the
    // callback is not called between them.
    if (covers(c.kind) != covering_) {
        covering_ = covers(c.kind);
        if (callbacks_.setGameCovered) callbacks_.setGameCovered(covering_);
    }
}

void DesktopHost::closeCard(const char* how) {
    // Traced before the reset, while card_ still names the card being closed.
    engine::trace::emit("card", {{"op", engine::trace::str("close")},
                                 {"card", engine::trace::str(cardName(card_.kind))},
                                 {"how", engine::trace::str(how)}});
    // Must be emptied before the next card is shown, or show() would take the old card as still up
    // and put the next one back in the queue.
    card_ = Card{};
    pressed_ = Control::None;
    if (!queue_.empty()) {
        // Copied out first, because pop_front() destroys the element.
        Card next = queue_.front();
        queue_.pop_front();
        show(next);
    }
    // With a next card up, show() has already settled the covered state. This handles the last
    // card going away.
    if (card_.kind == CardKind::None && covering_) {
        covering_ = false;
        if (callbacks_.setGameCovered) callbacks_.setGameCovered(false);
    }
}

void DesktopHost::passGate() {
    // A copy, because closeCard() resets card_.
    const std::string page = card_.page;
    engine::trace::emit("gate",
                        {{"op", engine::trace::str("passed")}, {"for", engine::trace::str(page)}});
    // The grown-up's page comes next, before anything that waits.
    Card next;
    // The parents' corner has a card kind of its own and carries no page word; "share" becomes a
    // Page card with the page "share".
    next.kind = page == "parents_corner" ? CardKind::Corner : CardKind::Page;
    next.page = page == "parents_corner" ? "" : page;
    queue_.push_front(next);
    // Takes the card just pushed to the front and raises it at once.
    closeCard("passed");
}

// `why` goes into the gate event and also into the card's close event as `how`. Whatever waits in
// the queue comes up next, and a further try needs a new request, which draws a new sum.
void DesktopHost::cancelGate(const char* why) {
    engine::trace::emit("gate", {{"op", engine::trace::str("cancelled")},
                                 {"for", engine::trace::str(card_.page)},
                                 {"why", engine::trace::str(why)}});
    closeCard(why);
}

void DesktopHost::update(double dt) {
    if (card_.kind == CardKind::None) return;
    // Only the card that is up grows older. An ad that waited in the queue therefore still runs
    // its full delay before it can be closed.
    card_.age += dt;
}

// Built afresh on each call from the card's present state, so hit testing has no stored list to
// keep up to date.
std::vector<DesktopHost::Button> DesktopHost::buttons() const {
    std::vector<Button> out;
    switch (card_.kind) {
        case CardKind::FullAd:
            // Until the delay has passed the button does not exist for hit(). draw() and back()
            // test the same condition and must change along with it.
            if (card_.age >= kAdCloseDelay) out.push_back({Control::AdClose, layout::kAdClose});
            break;
        case CardKind::ExitDialog:
            out.push_back({Control::Stay, layout::kExitStay});
            out.push_back({Control::Leave, layout::kExitLeave});
            break;
        case CardKind::Gate:
            // The cast counts up from Digit0, so the ten digit controls have to stay consecutive
            // and in order in the enum.
            for (int d = 0; d <= 9; ++d)
                out.push_back({static_cast<Control>(static_cast<int>(Control::Digit0) + d),
                               layout::gateKey(d)});
            out.push_back({Control::Clear, layout::kGateClear});
            out.push_back({Control::Ok, layout::kGateOk});
            out.push_back({Control::NotNow, layout::kGateCancel});
            break;
        case CardKind::Page:
            out.push_back({Control::PageOk, layout::kPageOk});
            break;
        case CardKind::Corner:
            for (const SwitchEntry& s : kSwitches) out.push_back({s.control, s.box});
            out.push_back({Control::Done, layout::kCornerDone});
            break;
        case CardKind::None:
            break;
    }
    return out;
}

// Returns None between buttons and outside the card, so a click there does nothing and does not
// close the card.
Control DesktopHost::hit(Vec2 p) const {
    for (const Button& b : buttons())
        if (b.box.containsPoint(p)) return b.control;
    return Control::None;
}

void DesktopHost::press(Vec2 p) {
    pressed_ = hit(p);
}

void DesktopHost::move(Vec2 p) {
    // Once off its button, the press is void even if it comes back.
    if (pressed_ != Control::None && hit(p) != pressed_) pressed_ = Control::None;
}

void DesktopHost::release(Vec2 p) {
    const Control c = pressed_;
    // Cleared before activate(), which may close this card and raise another. The control runs
    // only if the release lands on the button that was pressed.
    pressed_ = Control::None;
    if (c != Control::None && hit(p) == c) activate(c);
}

void DesktopHost::activate(Control c) {
    switch (c) {
        case Control::AdClose:
            closeCard("close");
            break;
        case Control::Stay:
            closeCard("stay");
            break;
        case Control::Leave:
            // The close is traced and the card gone before quit runs. An empty quit callback
            // leaves the game running.
            closeCard("leave");
            if (callbacks_.quit) callbacks_.quit();
            break;
        case Control::Clear:
            card_.entry.clear();
            break;
        case Control::Ok:
            // Compared as text: for 21 the entry must be exactly "21". An empty entry or "021"
            // counts as wrong, and a wrong answer closes the gate rather than letting the user try
            // again.
            if (card_.entry == std::to_string(card_.task.answer())) {
                passGate();
            } else {
                cancelGate("wrong_answer");
            }
            break;
        case Control::NotNow:
            cancelGate("not_now");
            break;
        case Control::PageOk:
            closeCard("ok");
            break;
        case Control::ReadAloud:
        case Control::LetterSlots:
        case Control::ColourMarks:
            toggle(c);
            break;
        case Control::Done:
            closeCard("done");
            break;
        case Control::None:
            break;
        default: {
            // Controls not named above are taken as digits by their distance from Digit0; the
            // range test drops anything else. A fourth digit is ignored, so Clear is the way to
            // start over.
            const int digit = static_cast<int>(c) - static_cast<int>(Control::Digit0);
            if (digit >= 0 && digit <= 9 && card_.entry.size() < 3)
                card_.entry += static_cast<char>('0' + digit);
            break;
        }
    }
}

// Writes the switched option's key alone, so the others keep following this
// host's defaults; the open activity follows the switch at once.
void DesktopHost::toggle(Control c) {
    const engine::FamilyOptions options = familyOptions();
    for (const SwitchEntry& s : kSwitches) {
        if (s.control != c) continue;
        // Flips the value familyOptions() gives now, so the first switch of an untouched option
        // goes to the opposite of its default.
        const bool on = !(options.*s.field);
        engine::trace::emit("card", {{"op", engine::trace::str("switch")},
                                     {"card", engine::trace::str("parents_corner")},
                                     {"option", engine::trace::str(s.option)},
                                     {"on", engine::trace::boolean(on)}});
        setFamilyOption(s.which, on);
    }
}

DesktopHost::Control DesktopHost::gateControlFor(SDL_Keycode key) {
    // Backspace is the back key everywhere else; on the keypad it clears, so
    // that a grown-up's typo does not close the gate. Escape still cancels.
    if (key == SDLK_BACKSPACE) return Control::Clear;
    // SDL numbers the keypad keys 1 to 9 in a row with 0 after 9, which is why 0 is tested
    // separately. Keypad 5 gives 1 + 4, the fifth control after Digit0.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<Control>(static_cast<int>(Control::Digit0) + 1 + (key - SDLK_KP_1));
    if (key == SDLK_KP_0) return Control::Digit0;
    // Other keys go through the window's key map. A key that means nothing here returns None, and
    // handleEvent() then tries it as the back key.
    const engine::KeyCode code = engine::sdl::keyCodeFor(key);
    if (code == engine::KeyCode::Enter) return Control::Ok;
    if (const int digit = engine::digitOf(code); digit >= 0)
        return static_cast<Control>(static_cast<int>(Control::Digit0) + digit);
    return Control::None;
}

// The back key backs out of a card without agreeing to it: on the exit dialog it closes the card
// and does not call quit, as Stay does.
void DesktopHost::back() {
    switch (card_.kind) {
        case CardKind::FullAd:
            // Ignored until the close button is there, so the key cannot skip the ad's delay.
            if (card_.age >= kAdCloseDelay) closeCard("back");
            break;
        case CardKind::Gate:
            cancelGate("back");
            break;
        case CardKind::None:
            break;
        default:
            closeCard("back");
            break;
    }
}

// Returns true when the event was taken by a card and should go no further. Pointer and key events
// are taken while a card is up even if they hit nothing, so the game underneath does not react to
// them.
bool DesktopHost::handleEvent(const SDL_Event& e, const std::function<Vec2(Vec2)>& toDesign,
                              engine::Size window) {
    if (card_.kind == CardKind::None) {
        // With no card up the event is left to the game. Forgetting finger and press here keeps a
        // touch left over from a closed card from acting on the next one.
        fingerDown_ = false;
        pressed_ = Control::None;
        return false;
    }
    // A finger's position is a fraction of the window; the cards want points.
    const auto fingerAt = [&] {
        return toDesign({e.tfinger.x * window.width, e.tfinger.y * window.height});
    };
    const auto mouseAt = [&](int x, int y) {
        return toDesign({static_cast<float>(x), static_cast<float>(y)});
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event, marked SDL_TOUCH_MOUSEID. Those are
            // taken but not acted on, since the finger cases below handle the same touch and it
            // would otherwise count twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                press(mouseAt(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                release(mouseAt(e.button.x, e.button.y));
            return true;
        case SDL_MOUSEMOTION:
            // Motion matters only while the left button is held, when it may carry the press off
            // its button.
            if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
                move(mouseAt(e.motion.x, e.motion.y));
            return true;
        case SDL_KEYUP:
            // A key acts as it comes up, as a button does when released.
            if (card_.kind == CardKind::Gate) {
                // The keypad has first say, before the back key test: otherwise Backspace would
                // cancel the gate instead of clearing the entry.
                if (const Control c = gateControlFor(e.key.keysym.sym); c != Control::None) {
                    activate(c);
                    return true;
                }
            }
            // The window's own key map says which keys are the back key.
            if (engine::sdl::keyCodeFor(e.key.keysym.sym) == engine::KeyCode::Back) back();
            return true;
        case SDL_FINGERDOWN:
            // The first finger presses like the mouse; further fingers are ignored.
            if (!fingerDown_) {
                fingerDown_ = true;
                finger_ = e.tfinger.fingerId;
                press(fingerAt());
            }
            return true;
        case SDL_FINGERMOTION:
            if (fingerDown_ && e.tfinger.fingerId == finger_) move(fingerAt());
            return true;
        case SDL_FINGERUP:
            // Only the finger that pressed can release; lifting another one leaves the press as it
            // is.
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                release(fingerAt());
            }
            return true;
        // Taken without acting, so the game does not see the key go down while the card waits for
        // it to come up.
        case SDL_KEYDOWN:
            return true;
        default:
            // Other events, such as those of the window itself, pass on even with a card up.
            return false;
    }
}

// Draws the text and records it with its measured box around the same centre. Text drawn straight
// through the renderer would be missing from texts_.
void DesktopHost::text(engine::sdl::Renderer& r, float size, const std::string& s, Vec2 centre,
                       Color4B colour) {
    r.drawText(kFont, size, s, centre, colour);
    const engine::Size m = r.measureText(kFont, size, s);
    texts_.push_back({s, {centre.x - m.width / 2, centre.y - m.height / 2, m.width, m.height}});
}

void DesktopHost::drawButton(engine::sdl::Renderer& r, const Rect& box, const std::string& label,
                             Color4B face, Color4B ink) {
    frame(r, box, kCardEdge, face, 4);
    text(r, 30, label, {box.midX(), box.midY()}, ink);
}

void DesktopHost::draw(engine::sdl::Renderer& r) {
    // The list describes the latest frame only, so it starts empty each time.
    texts_.clear();
    // Drawn before the card, so the dim layer falls over the banner too.
    if (banner_) {
        frame(r, kBannerRect, kBannerEdge, kBanner, 4);
        text(r, 28, "Banner ad: the phone's host would show one here",
             {kBannerRect.midX(), kBannerRect.midY()}, kInk);
    }
    // Leaving here keeps the banner's text in texts_, as it can be read with no card over it.
    if (card_.kind == CardKind::None) return;
    r.fillRect({0, 0, 1024, 768}, kDim);
    // What is under the dim is not meant to be read while a card is up.
    texts_.clear();
    switch (card_.kind) {
        case CardKind::FullAd: {
            frame(r, kAdCard, kCardEdge, kCardFace, 8);
            text(r, 64, "Advertisement", {512, 520}, kInk);
            text(r, 32, "A full-screen ad would play here on the phone.", {512, 420}, kSoftInk);
            if (card_.age >= kAdCloseDelay) {
                drawButton(r, layout::kAdClose, "X", kRed, kWhite);
            } else {
                // Rounded up, so 1.2 left shows 2 and 0.3 left shows 1. The count does not show 0,
                // because this branch runs only while some delay remains.
                const int left = static_cast<int>(std::ceil(kAdCloseDelay - card_.age));
                text(r, 30, std::to_string(left),
                     {layout::kAdClose.midX(), layout::kAdClose.midY()}, kSoftInk);
            }
            break;
        }
        case CardKind::ExitDialog: {
            frame(r, kExitCard, kCardEdge, kCardFace, 6);
            text(r, 40, "Leave the game?", {512, 440}, kInk);
            // Stay: a filled button with a tick; Leave: an outlined one with
            // an arrow out of a door.
            const Rect& stay = layout::kExitStay;
            frame(r, stay, kCardEdge, kGreen, 4);
            tick(r, {stay.minX() + 36, stay.midY()}, 28, kWhite);
            // Moved 16 right of the middle to leave room for the icon on the left.
            text(r, 30, "Stay", {stay.midX() + 16, stay.midY()}, kWhite);
            const Rect& leave = layout::kExitLeave;
            frame(r, leave, kRed, kCardFace, 5);
            arrowOut(r, {leave.minX() + 36, leave.midY()}, 28, kRed);
            text(r, 30, "Leave", {leave.midX() + 16, leave.midY()}, kRed);
            break;
        }
        case CardKind::Gate: {
            frame(r, kGateCard, kCardEdge, kCardFace, 6);
            text(r, 40, "For grown-ups", {512, 690}, kInk);
            text(r, 26, "Children: ask a grown-up to help you.", {512, 648}, kSoftInk);
            text(r, 30, card_.task.question(), {512, 604}, kInk);
            frame(r, kGateEntry, kCardEdge, kWhite, 3);
            // The question mark is only a placeholder; the entry itself stays empty until a digit
            // is added.
            text(r, 34, card_.entry.empty() ? "?" : card_.entry,
                 {kGateEntry.midX(), kGateEntry.midY()}, kInk);
            for (int d = 0; d <= 9; ++d)
                drawButton(r, layout::gateKey(d), std::to_string(d), kBlue, kWhite);
            drawButton(r, layout::kGateClear, "Clear", kSlate, kWhite);
            drawButton(r, layout::kGateOk, "OK", kGreen, kWhite);
            drawButton(r, layout::kGateCancel, "Not now", kSlate, kWhite);
            break;
        }
        case CardKind::Page:
            frame(r, kPageCard, kCardEdge, kCardFace, 6);
            text(r, 32, pageSentence(card_.page), {512, 420}, kInk);
            drawButton(r, layout::kPageOk, "OK", kGreen, kWhite);
            break;
        case CardKind::Corner: {
            frame(r, kCornerCard, kCardEdge, kCardFace, 6);
            text(r, 40, "Parents' corner", {512, 616}, kInk);
            // Read again on each draw, so a switch shows its new state on the next frame with
            // nothing to notify.
            const engine::FamilyOptions options = familyOptions();
            for (const SwitchEntry& s : kSwitches) {
                text(r, 28, s.label, {410, s.box.midY()}, kInk);
                // On: green, knob right; off: slate, knob left. The word says it too.
                const bool on = options.*s.field;
                frame(r, s.box, kCardEdge, on ? kGreen : kSlate, 3);
                // The knob is 40 wide and sits 6 in from its side: maxX - 46 + 40 leaves 6 on the
                // right, matching the 6 on the left when off. The height less 12 gives the same 6
                // above and below.
                const Rect knob{on ? s.box.maxX() - 46 : s.box.minX() + 6, s.box.minY() + 6, 40,
                                s.box.size.height - 12};
                r.fillRect(knob, kCardFace);
                // The word is centred 37 in from the side opposite the knob, so the two do not
                // share a side.
                text(r, 26, on ? "On" : "Off",
                     {on ? s.box.minX() + 37 : s.box.maxX() - 37, s.box.midY()}, kWhite);
            }
            drawButton(r, layout::kCornerDone, "Done", kGreen, kWhite);
            break;
        }
        case CardKind::None:
            break;
    }
}

}  // namespace tovimo::shell
