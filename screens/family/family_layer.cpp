// The family layer: its cards' policy, their nodes in the overlay, and input.
#include "screens/family/family_layer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/family_options.h"
#include "app/learning_record.h"
#include "engine/audio/audio_engine.h"
#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/nodes/label.h"
#include "engine/nodes/solid_rect.h"
#include "engine/platform/keys.h"
#include "engine/store/settings_store.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "screens/progress_picture.h"

namespace tovimo::family {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;
namespace trace = engine::trace;

namespace {

// The layer built last, or null while there is none. The constructor sets it, and the destructor
// clears it only when it still points at the layer being destroyed, so an older layer's end does
// not hide a newer one.
FamilyLayer* gCurrent = nullptr;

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

// Where everything is (design space, origin bottom left).
constexpr Rect kScreen{0, 0, 1024, 768};
constexpr Rect kAdCard{40, 40, 944, 688};
constexpr Rect kAdClose = kAdCloseBox;
constexpr Rect kExitCard{192, 224, 640, 320};
constexpr Rect kExitStay{242, 254, 250, 120};
constexpr Rect kExitLeave{532, 254, 250, 120};
constexpr Rect kGateCard{32, 16, 960, 736};
constexpr Rect kGateEntry{92, 420, 400, 110};
constexpr Rect kGateNotNow{142, 40, 300, 120};
constexpr Vec2 kClockCentre{512, 400};
constexpr float kClockRadius = 150;
// While the gate is locked its keypad is gone, and this centred button (362 + 150 = 512) takes the
// place of kGateNotNow.
constexpr Rect kLockedNotNow{362, 60, 300, 120};
constexpr Rect kPageCard{32, 214, 960, 340};
constexpr Rect kPageOk{412, 244, 200, 120};
// The corner: the switches in a column on the left, each with its words
// before it; Progress, Start over and Done on the right, and between them,
// when a save failed, the note that says so.
constexpr Rect kCornerCard{8, 8, 1008, 752};
// Labels are placed by their centre, so this is the middle of the words' column, not its left
// edge.
constexpr float kLabelX = 248;
constexpr Rect kCornerProgress{700, 562, 290, 120};
constexpr Rect kCornerStartOver{700, 434, 290, 120};
constexpr Rect kCornerDone{700, 50, 290, 120};
// The middle of the right-hand column, whose buttons run from 700 to 990.
constexpr float kNoteX = 845;
// The parents' picture, with its key on the right.
constexpr Rect kProgressCard{8, 8, 1008, 752};
constexpr Rect kProgressPicture{24, 24, 780, 660};
constexpr Rect kProgressDone{828, 24, 164, 120};
// Start over's confirmation.
constexpr Rect kStartOverCard{112, 104, 800, 560};
constexpr Rect kStartOverKeep{162, 134, 320, 120};
constexpr Rect kStartOverYes{542, 134, 320, 120};
constexpr float kKeySide = 120, kKeyGap = 12;

// The keypad: digit keys 1-9 in rows from the top, then Erase, 0, OK.
Rect keypadBox(int column, int row) {
    // Row 0 is the top row while y grows upwards, hence 3 - row. Keys repeat every 132 units: key
    // 1 (column 0, row 0) stands at (560, 436) and OK (column 2, row 3) at (824, 40).
    return {560.0f + (kKeySide + kKeyGap) * static_cast<float>(column),
            40.0f + (kKeySide + kKeyGap) * static_cast<float>(3 - row), kKeySide, kKeySide};
}
// 0 sits in the middle of the bottom row, between Erase and OK. The others count from 1, so 6
// gives column 5 % 3 = 2 and row 5 / 3 = 1, which is the box at (824, 304).
Rect digitBox(int digit) {
    if (digit == 0) return keypadBox(1, 3);
    return keypadBox((digit - 1) % 3, (digit - 1) / 3);
}
// Rows go down in steps of 128, which leaves 8 between switches 120 high. Row 4 stands at y = 50,
// level with Done; a row 5 would stand at -78, off the screen.
Rect switchBox(int row) {
    return {482, 562.0f - 128.0f * static_cast<float>(row), 180, 120};
}

// Every word the cards say, in one table.
struct WordEntry {
    const char* id;
    const char* text;
};
// The ids are looked up as text when a card is drawn, so a misspelt one compiles and shows as an
// empty string. The "page." ids are put together from the page names in kRequests.
constexpr WordEntry kWords[] = {
    {"page.share", "This would open the share page."},
    {"page.rate", "This would open the store page to rate the app."},
    {"page.more_games", "This would open the more-games page."},
    {"page.other", "This would open another page."},
    {"ad.title", "Advertisement"},
    {"ad.body", "A full-screen ad would play here on the phone."},
    {"banner", "Banner ad: the phone's host would show one here"},
    {"exit.question", "Leave the game?"},
    {"exit.stay", "Stay"},
    {"exit.leave", "Leave"},
    {"gate.title", "For grown-ups"},
    {"gate.child", "Children: ask a grown-up to help you."},
    {"gate.again", "Not quite. One more try."},
    {"gate.locked", "Try again when the clock has run down."},
    {"gate.erase", "Erase"},
    {"gate.ok", "OK"},
    {"gate.not_now", "Not now"},
    {"page.ok", "OK"},
    {"corner.title", "Parents' corner"},
    {"corner.on", "On"},
    {"corner.off", "Off"},
    {"corner.done", "Done"},
    {"corner.progress", "Progress"},
    {"corner.start_over", "Start over"},
    {"corner.not_saved", "Not saved:"},
    {"corner.not_saved_2", "this choice lasts"},
    {"corner.not_saved_3", "while the game is open."},
    {"progress.title", "What your child knows"},
    {"progress.known", "Known"},
    {"progress.learning", "Learning"},
    {"progress.missed", "Missed"},
    {"progress.not_yet", "Not yet"},
    {"start_over.title", "Start over?"},
    {"start_over.what", "This clears what your child has learned"},
    {"start_over.what_2", "and locks level 2 again."},
    {"start_over.keep", "No, keep it"},
    {"start_over.yes", "Yes, start over"},
};

// An unknown id gives an empty string and not null, so the result can go straight into a
// std::string. pageSentence uses the empty result to notice a page that has no sentence.
const char* word(const std::string& id) {
    for (const WordEntry& w : kWords)
        if (id == w.id) return w.text;
    return "";
}

// The request words and the card each one opens.
struct RequestEntry {
    const char* word;
    CardKind kind;
    const char* page;
    bool needsPerson;  // shown only when a person asked for it
};
// For a gate, page names what waits behind it, and passGate reads it to decide what to open. The
// corner's request may come without a tap, but it still meets the gate first.
constexpr RequestEntry kRequests[] = {
    {"full_ad", CardKind::FullAd, "", false},
    {"exit_dialog", CardKind::ExitDialog, "", false},
    {"share", CardKind::Gate, "share", true},
    {"rate", CardKind::Gate, "rate", true},
    {"more_games", CardKind::Gate, "more_games", true},
    {"parents_corner", CardKind::Gate, "parents_corner", false},
};

// These names go into the trace, and cardKindName hands them out. A new kind needs a case here, or
// it is traced as "none".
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
        case CardKind::Progress:
            return "progress";
        case CardKind::StartOver:
            return "start_over";
        case CardKind::None:
            break;
    }
    return "none";
}

// The kinds for which the host is told that the game is covered. The exit dialog and the gate are
// not among them, so passing the gate to the corner changes the state from uncovered to covered.
bool covers(CardKind kind) {
    return kind == CardKind::FullAd || kind == CardKind::Page || kind == CardKind::Corner ||
           kind == CardKind::Progress || kind == CardKind::StartOver;
}

// Counts on Digit0 to Digit9 being consecutive in the enum; controlName and activate turn the
// value back by the same subtraction.
Control digitControl(int d) {
    return static_cast<Control>(static_cast<int>(Control::Digit0) + d);
}

// The corner's switches: the family options' table, then adaptive practice.
constexpr auto kCornerRows = [] {
    std::array<FamilyOptionRow, std::size(kFamilyOptionRows) + 1> all{};
    for (std::size_t i = 0; i < std::size(kFamilyOptionRows); ++i) all[i] = kFamilyOptionRows[i];
    // The array is one longer than the options' table, and this fills that last place.
    all.back() = kAdaptiveOptionRow;
    return all;
}();
// A row's index is the same number in kCornerRows, in switchBox, in Control::Switch0 + i and in
// toggle, so reordering the table moves the drawing and the action together.
constexpr int kRows = static_cast<int>(kCornerRows.size());
static_assert(kRows <= 5, "the corner has room for five switches");

Color4B toColor4B(engine::Color3B c) {
    return {c.r, c.g, c.b, 255};
}

// Builds a card's nodes and remembers its texts.
class Painter {
public:
    // Nodes are added to the parent in the order of the calls, and the drawing relies on later
    // ones lying over earlier ones. The texts are held by reference, so the list must outlive the
    // painter.
    Painter(engine::Node* parent, std::vector<FamilyLayer::ShownText>& texts)
        : parent_(parent), texts_(texts) {}
    // The rectangle's origin is used as the node's position, which fits a node anchored at its
    // bottom left corner. hand sets another anchor for itself.
    engine::Node* rect(const Rect& r, Color4B colour) {
        engine::SolidRect* node = engine::SolidRect::create(r.size, colour);
        node->setPosition(r.origin);
        parent_->addChild(node);
        return node;
    }
    // The border is painted inside r: the whole of r in the edge colour, then a smaller face over
    // it. What is seen therefore has the same outline as the box that buttons() tests.
    void frame(const Rect& r, Color4B edge, Color4B face, float border) {
        rect(r, edge);
        rect({r.minX() + border, r.minY() + border, r.size.width - 2 * border,
              r.size.height - 2 * border},
             face);
    }
    void text(const std::string& s, float size, Vec2 centre, Color4B colour) {
        engine::Label* label = engine::Label::createWithTTF(s, kFont, size);
        label->setPosition(centre);
        label->setColor({colour.r, colour.g, colour.b});
        parent_->addChild(label);
        // The label is placed by its centre, so its box is worked back from the measured size. A
        // label 100 wide centred at x = 512 is recorded as starting at 462.
        const engine::Size m = label->contentSize();
        texts_.push_back({s, {centre.x - m.width / 2, centre.y - m.height / 2, m.width, m.height}});
    }
    void button(const Rect& r, const std::string& label, Color4B face, Color4B ink) {
        frame(r, kCardEdge, face, 4);
        text(label, 32, {r.midX(), r.midY()}, ink);
    }
    // A bar `length` long and `width` wide from `from`, turned clockwise by
    // `degrees` from straight up.
    void hand(Vec2 from, float length, float width, float degrees, Color4B colour) {
        engine::SolidRect* node = engine::SolidRect::create({width, length}, colour);
        // Anchored at the middle of its bottom end, so the bar turns about `from` and not about
        // its own centre.
        node->setAnchorPoint({0.5f, 0.0f});
        node->setPosition(from);
        node->setRotation(degrees);
        parent_->addChild(node);
    }
    // A straight stroke from `a` to `b`.
    void stroke(Vec2 a, Vec2 b, float width, Color4B colour) {
        const float dx = b.x - a.x, dy = b.y - a.y;
        // The arguments are dx then dy, the reverse of the usual order, because hand measures
        // clockwise from straight up. A stroke straight to the right has dy = 0 and comes out as
        // 90 degrees. The factor turns radians into degrees.
        hand(a, std::hypot(dx, dy), width, std::atan2(dx, dy) * 57.29578f, colour);
    }
    // Stay's tick and Leave's arrow out of a door, `size` high, centred on
    // `c`: the two answers differ in shape, not only in colour.
    void tick(Vec2 c, float size, Color4B colour) {
        const float h = size / 2;
        stroke({c.x - h, c.y}, {c.x - h * 0.3f, c.y - h * 0.7f}, 7, colour);
        stroke({c.x - h * 0.3f, c.y - h * 0.7f}, {c.x + h, c.y + h * 0.8f}, 7, colour);
    }
    void doorArrow(Vec2 c, float size, Color4B colour) {
        const float h = size / 2;
        stroke({c.x - h, c.y - h}, {c.x - h, c.y + h}, 5, colour);
        stroke({c.x - h, c.y + h}, {c.x, c.y + h}, 5, colour);
        stroke({c.x - h, c.y - h}, {c.x, c.y - h}, 5, colour);
        stroke({c.x - h * 0.4f, c.y}, {c.x + h, c.y}, 6, colour);
        stroke({c.x + h, c.y}, {c.x + h * 0.5f, c.y + h * 0.5f}, 6, colour);
        stroke({c.x + h, c.y}, {c.x + h * 0.5f, c.y - h * 0.5f}, 6, colour);
    }
    // A filled disc, laid from horizontal strips.
    void disc(Vec2 c, float radius, Color4B colour) {
        constexpr int kStrips = 48;
        // Strip height. A radius of 150 gives strips of 6.25; the lowest has its middle at y =
        // -146.875 and reaches about 30.5 to each side.
        const float h = 2 * radius / kStrips;
        for (int i = 0; i < kStrips; ++i) {
            const float y = -radius + h * (static_cast<float>(i) + 0.5f);
            // Half the chord at the strip's middle. The max keeps a rounding error from putting a
            // negative number under the root.
            const float half = std::sqrt(std::max(0.0f, radius * radius - y * y));
            // Each strip is half a unit taller than its share, so that it overlaps the next and no
            // seam shows between them.
            rect({c.x - half, c.y + y - h / 2, 2 * half, h + 0.5f}, colour);
        }
    }
    // A clock face whose hand has come `done` (0..1) of the way round.
    void clock(Vec2 c, float radius, float done) {
        // The smaller white disc over the dark one leaves a rim 10 wide.
        disc(c, radius, kCardEdge);
        disc(c, radius - 10, kWhite);
        // Hour marks. 0.5236 is 30 degrees in radians, and sine for x with cosine for y starts at
        // twelve and goes clockwise: i = 3 lands on the right, turned by 90 degrees. Each mark
        // runs from radius - 34 to radius - 16, inside the rim.
        for (int i = 0; i < 12; ++i)
            hand({c.x + (radius - 34) * std::sin(static_cast<float>(i) * 0.5236f),
                  c.y + (radius - 34) * std::cos(static_cast<float>(i) * 0.5236f)},
                 18, 8, static_cast<float>(i) * 30.0f, kInk);
        // A quarter of the wait done turns the hand by 90 degrees, to three o'clock. The hub is
        // drawn after it to hide its foot.
        hand(c, radius - 40, 12, done * 360.0f, kRed);
        disc(c, 14, kInk);
    }
    // A tile of the parents' picture as it looks when its item is `known`:
    // its fill rises as the item is better known.
    void tile(const Rect& r, learning::Known known) {
        rect(r, toColor4B(progress_picture::colourOf(learning::Known::NotYet)));
        const float fill = progress_picture::fillOf(known);
        // The empty look is already there as the ground; the fill grows from the bottom edge over
        // it. At 0.5 it would cover the lower 26 of a tile 52 high, and at 0 no second node is
        // made.
        if (fill > 0)
            rect({r.minX(), r.minY(), r.size.width, r.size.height * fill},
                 toColor4B(progress_picture::colourOf(known)));
    }
    // A closed padlock with a 2 on its body, centred on `c`.
    void padlock(Vec2 c, Color4B colour) {
        // The legs of the shackle start at y + 10, a little below the body's top at y + 16, so
        // that the two join without a gap.
        stroke({c.x - 22, c.y + 10}, {c.x - 22, c.y + 44}, 9, colour);
        stroke({c.x + 22, c.y + 10}, {c.x + 22, c.y + 44}, 9, colour);
        stroke({c.x - 26, c.y + 44}, {c.x + 26, c.y + 44}, 9, colour);
        rect({c.x - 38, c.y - 40, 76, 56}, colour);
        // Drawn through text, so this 2 also turns up in the list that texts() returns.
        text("2", 36, {c.x, c.y - 12}, kWhite);
    }
    // A stored file with a cross over it: "not saved", for those who do not read.
    void notSaved(Vec2 c) {
        frame({c.x - 40, c.y - 45, 80, 90}, kInk, kCardFace, 6);
        rect({c.x - 24, c.y + 12, 48, 22}, kInk);
        // From each lower corner a bar 127 long at 45 degrees climbs about 90 both ways, to the
        // opposite upper corner, so the two cross at `c`.
        hand({c.x - 45, c.y - 45}, 127, 12, 45, kRed);
        hand({c.x + 45, c.y - 45}, 127, 12, -45, kRed);
    }

private:
    engine::Node* parent_;
    std::vector<FamilyLayer::ShownText>& texts_;
};

}  // namespace

const char* cardKindName(CardKind kind) {
    return cardName(kind);
}

// Digits and switches are runs of consecutive values and are named by arithmetic first; the switch
// below names the single controls. Whatever is left over is "none".
std::string controlName(Control c) {
    const int value = static_cast<int>(c);
    if (c >= Control::Digit0 && c <= Control::Digit9)
        return std::to_string(value - static_cast<int>(Control::Digit0));
    if (c >= Control::Switch0 && c <= Control::Switch9) {
        const int row = value - static_cast<int>(Control::Switch0);
        // The enum has ten switch values but the corner has fewer rows. The test keeps a value
        // with no row from reading past the table.
        return row < kRows ? std::string("switch:") + kCornerRows[row].name : "switch";
    }
    switch (c) {
        case Control::AdClose:
            return "ad_close";
        case Control::Stay:
            return "stay";
        case Control::Leave:
            return "leave";
        case Control::Erase:
            return "erase";
        case Control::Ok:
            return "ok";
        case Control::NotNow:
            return "not_now";
        case Control::PageOk:
            return "page_ok";
        case Control::Done:
            return "done";
        case Control::Progress:
            return "progress";
        case Control::StartOver:
            return "start_over";
        case Control::ConfirmStartOver:
            return "confirm_start_over";
        case Control::KeepRecord:
            return "keep_record";
        default:
            break;
    }
    return "none";
}

// Splits the number into thousands, hundreds and the rest, and calls itself for each part. 40215
// becomes "forty thousand two hundred and fifteen".
std::string numberWords(int n) {
    static const char* const kSmall[] = {"zero",    "one",     "two",       "three",    "four",
                                         "five",    "six",     "seven",     "eight",    "nine",
                                         "ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                         "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const kTens[] = {"",      "",      "twenty",  "thirty", "forty",
                                        "fifty", "sixty", "seventy", "eighty", "ninety"};
    // Outside this range the digits are returned instead. The upper bound keeps n / 1000 at 999 or
    // less, so the inner call cannot itself say "thousand".
    if (n < 0 || n > 999999) return std::to_string(n);
    if (n < 20) return kSmall[n];
    if (n < 100) {
        std::string s = kTens[n / 10];
        // Round tens stay one word: 40 is "forty", 42 is "forty-two".
        if (n % 10) s += std::string("-") + kSmall[n % 10];
        return s;
    }
    std::string s;
    if (n >= 1000) s = numberWords(n / 1000) + " thousand";
    if (n % 1000 >= 100) s += (s.empty() ? "" : " ") + numberWords(n % 1000 / 100) + " hundred";
    // Only numbers from 100 up come this far, so something already stands before the "and": 1005
    // gives "one thousand and five".
    if (n % 100) s += " and " + numberWords(n % 100);
    return s;
}

// One entry for each drawn line: with a = 50 and b = 12 they are "What is", "fifty" and "minus
// twelve?". The numbers are spelt out, while the keypad takes digits.
std::vector<std::string> GateTask::lines() const {
    return {"What is", numberWords(a), "minus " + numberWords(b) + "?"};
}

GateTask makeGateTask(std::mt19937& random) {
    // The generator's raw 32-bit outputs, which the standard fixes (its
    // distributions differ between libraries): the same seed asks the same
    // task on the desktop and in the page. The remainder's bias is
    // below one part in 48,000.
    GateTask t;
    // The remainder is 0 to 88, so b is 11 to 99. It is drawn before a, in a statement of its own;
    // swapping the two draws would give other tasks for the same seed.
    t.b = 11 + static_cast<int>(random() % 89);
    // Built backwards from the answer: a is the wanted answer plus b, so a minus b stays between
    // kGateFirstAnswer and kGateFirstAnswer + kGateAnswers - 1 whatever b is.
    t.a = kGateFirstAnswer + static_cast<int>(random() % kGateAnswers) + t.b;
    return t;
}

std::string pageSentence(const std::string& page) {
    const std::string sentence = word("page." + page);
    return sentence.empty() ? word("page.other") : sentence;
}

FamilyLayer::FamilyLayer(HostAbilities abilities)
    : abilities_(std::move(abilities)), random_(std::random_device{}()) {
    engine::Node* root = engine::Node::create();
    // Takes a share in the node's ownership, so root_ stays valid for the layer's whole life and
    // not just while the overlay holds the node.
    root_ = root->weak_from_this().lock();
    engine::Director::instance().overlay()->addChild(root);
    // The callback captures this, so it must not outlast the layer; the destructor takes it away
    // again.
    engine::Director::instance().setOverlayTick([this](double dt) { tick(dt); });
    gCurrent = this;
}

FamilyLayer::~FamilyLayer() {
    if (gCurrent == this) gCurrent = nullptr;
    engine::Director::instance().setOverlayTick(nullptr);
    // The card's input node hangs below root_ and its listeners capture this, so the whole tree
    // has to leave the overlay along with the layer.
    root_->removeFromParent();
}

FamilyLayer* FamilyLayer::current() {
    return gCurrent;
}

// The way in for requests by name. A banner is drawn at once; any other known word becomes a card
// and goes through show, which decides whether it comes up now, waits or is dropped.
void FamilyLayer::request(const std::string& what) {
    if (what == "banner") {
        // The banner is no card: it does not queue, takes no input and is not redrawn by rebuild.
        // Once it is up, asking again does nothing.
        if (!banner_) {
            trace::emit("card", {{"op", trace::str("show")}, {"card", trace::str("banner")}});
            banner_ = true;
            engine::Node* strip = engine::Node::create();
            // The banner's words are kept out of texts_, which describes the current card and is
            // emptied at each rebuild.
            std::vector<ShownText> unused;
            Painter p(strip, unused);
            p.frame(kBannerRect, kBannerEdge, kBanner, 4);
            p.text(word("banner"), 28, {kBannerRect.midX(), kBannerRect.midY()}, kInk);
            // At z-order -1 the strip lies under the cards' node, which is added at 1.
            root_->addChild(strip, -1);
            bannerNode_ = strip;
        }
        return;
    }
    for (const RequestEntry& r : kRequests) {
        if (what != r.word) continue;
        // A person's tap is recognised by an event being handled at this very moment. The request
        // must therefore come straight from the handler; one put off to a later frame is logged
        // and dropped, not queued.
        if (r.needsPerson && !engine::EventDispatcher::instance().isDispatching()) {
            engine::log("family layer: %s asked for with no tap; nothing shown", r.word);
            return;
        }
        Card c;
        c.kind = r.kind;
        c.page = r.page;
        show(c);
        return;
    }
    engine::log("family layer: unknown request %s", what.c_str());
}

// Brings a card up, or queues it while another is up. Everything that belongs to a card's start,
// such as its task, its trace and its voice, happens here when it really appears and not when it
// is queued.
void FamilyLayer::show(Card c) {
    // Kind and page together make a card the same: a gate for "share" and one for "rate" may both
    // wait, but a second gate for "share" is dropped, whether the first is up or still in the
    // queue.
    const auto same = [&](const Card& o) { return o.kind == c.kind && o.page == c.page; };
    if (same(card_) || std::any_of(queue_.begin(), queue_.end(), same)) return;
    if (card_.kind != CardKind::None) {
        queue_.push_back(c);
        return;
    }
    card_ = c;
    pressed_ = Control::None;
    if (c.page.empty()) {
        trace::emit("card", {{"op", trace::str("show")}, {"card", trace::str(cardName(c.kind))}});
    } else {
        trace::emit("card", {{"op", trace::str("show")},
                             {"card", trace::str(cardName(c.kind))},
                             {"page", trace::str(c.page)}});
    }
    if (c.kind == CardKind::Gate) {
        card_.task = makeGateTask(random_);
        // The lock belongs to the layer and not to the card, so closing the gate and asking again,
        // even for another page, does not shorten the wait.
        if (lockedFor_ > 0) {
            trace::emit("gate", {{"op", trace::str("locked")}, {"for", trace::str(c.page)}});
        } else {
            trace::emit("gate", {{"op", trace::str("shown")}, {"for", trace::str(c.page)}});
        }
        if (engine::assetExists(kGateVoice)) engine::AudioEngine::instance().playEffect(kGateVoice);
    }
    setCovered(covers(c.kind));
    rebuild();
}

// The host hears only of changes, so this may be called for each card. The state is kept even when
// the host gave no setGameCovered.
void FamilyLayer::setCovered(bool covered) {
    if (covered == covering_) return;
    covering_ = covered;
    if (abilities_.setGameCovered) abilities_.setGameCovered(covered);
}

// Ends the current card and brings up the next one waiting. The trace comes first, because it
// names the card that is then reset.
void FamilyLayer::closeCard(const char* how) {
    trace::emit("card", {{"op", trace::str("close")},
                         {"card", trace::str(cardName(card_.kind))},
                         {"how", trace::str(how)}});
    // The card must be empty before show is called, or show would put the next one back in the
    // queue.
    card_ = Card{};
    pressed_ = Control::None;
    if (!queue_.empty()) {
        Card next = queue_.front();
        // Taken out before show runs: show drops a card that equals one still waiting, and would
        // find this one.
        queue_.pop_front();
        show(next);
    }
    // Uncovers the game only when no other card came up, so going from the corner to the progress
    // page does not tell the host "uncovered" in between.
    if (card_.kind == CardKind::None) {
        setCovered(false);
        rebuild();
    }
}

// Called when the answer is right. The host gets the first chance to open the page; if it gave no
// openPage, or that returns false, the Page card is shown instead. The corner is never offered to
// the host.
void FamilyLayer::passGate() {
    // A copy, since closeCard resets card_ and its page with it.
    const std::string page = card_.page;
    trace::emit("gate", {{"op", trace::str("passed")}, {"for", trace::str(page)}});
    if (page != "parents_corner" && abilities_.openPage && abilities_.openPage(page)) {
        closeCard("passed");
        return;
    }
    // The grown-up's page comes next, before anything that waits.
    Card next;
    next.kind = page == "parents_corner" ? CardKind::Corner : CardKind::Page;
    next.page = page == "parents_corner" ? "" : page;
    // With an ad already waiting behind a gate for "share", the queue becomes Page, ad, and
    // closeCard takes the Page card at once.
    queue_.push_front(next);
    closeCard("passed");
}

// Leaves two events in the trace, the gate's "cancelled" and the card's "close". The first needs
// card_.page, so it has to come before closeCard.
void FamilyLayer::cancelGate(const char* why) {
    trace::emit("gate", {{"op", trace::str("cancelled")},
                         {"for", trace::str(card_.page)},
                         {"why", trace::str(why)}});
    closeCard(why);
}

void FamilyLayer::answer() {
    if (lockedFor_ > 0) return;
    // Compared as text, so a leading zero makes an answer wrong: "042" is not "42". OK with
    // nothing typed is also wrong and uses up a try.
    if (card_.entry == std::to_string(card_.task.answer())) {
        passGate();
        return;
    }
    card_.entry.clear();
    // The count stays on the card until the lock has run out, when tick sets it back to 0. The
    // rebuild below then shows either the "one more try" line or the clock.
    if (++card_.wrong >= kGateTries) {
        lockedFor_ = kGateLockSeconds;
        trace::emit("gate", {{"op", trace::str("locked")}, {"for", trace::str(card_.page)}});
    }
    rebuild();
}

// Runs once for each overlay tick: winds down the lock, ages the card, and redraws only when
// something visible has changed.
void FamilyLayer::tick(double dt) {
    // Comes before the test for an empty card, so the lock also runs down while no card or another
    // kind of card is up.
    if (lockedFor_ > 0) {
        // Held at 0, which lets the next line test for exactly 0 and act once, on the tick in
        // which the lock ends.
        lockedFor_ = std::max(0.0, lockedFor_ - dt);
        if (lockedFor_ == 0 && card_.kind == CardKind::Gate) {
            // The clock has run down: a new task, and both tries again.
            card_.task = makeGateTask(random_);
            card_.wrong = 0;
            card_.entry.clear();
            rebuild();
        }
    }
    if (card_.kind == CardKind::None) return;
    if (card_.kind == CardKind::Corner) noteSaveResult();
    card_.age += dt;
    // -1 stands for no countdown, the same value rebuild starts from, so a card without one is not
    // redrawn here.
    int countdown = -1;
    if (card_.kind == CardKind::FullAd)
        countdown = static_cast<int>(std::ceil(std::max(0.0, kAdCloseDelay - card_.age)));
    if (card_.kind == CardKind::Gate && lockedFor_ > 0)
        countdown = static_cast<int>(std::ceil(lockedFor_));
    // rebuild stores the number it drew, worked out by the same rounding up, so this fires when a
    // whole second passes: 4.2 left counts as 5, and the redraw comes at 4.0. For an ad the step
    // from 1 to 0 brings the close button; for a locked gate each step moves the clock's hand.
    if (countdown != shownCountdown_) rebuild();
}

// What can be pressed at this moment. hit and boxOf both ask here, while rebuild draws from the
// same box constants separately, so a button added or moved has to be changed in both places.
std::vector<FamilyLayer::Button> FamilyLayer::buttons() const {
    std::vector<Button> out;
    switch (card_.kind) {
        case CardKind::FullAd:
            // Before the delay is over the ad has no button at all, so a tap on the countdown hits
            // nothing.
            if (card_.age >= kAdCloseDelay) out.push_back({Control::AdClose, kAdClose});
            break;
        case CardKind::ExitDialog:
            out.push_back({Control::Stay, kExitStay});
            out.push_back({Control::Leave, kExitLeave});
            break;
        case CardKind::Gate:
            if (lockedFor_ > 0) {
                out.push_back({Control::NotNow, kLockedNotNow});
                break;
            }
            for (int d = 0; d <= 9; ++d) out.push_back({digitControl(d), digitBox(d)});
            out.push_back({Control::Erase, keypadBox(0, 3)});
            out.push_back({Control::Ok, keypadBox(2, 3)});
            out.push_back({Control::NotNow, kGateNotNow});
            break;
        case CardKind::Page:
            out.push_back({Control::PageOk, kPageOk});
            break;
        case CardKind::Corner:
            for (int i = 0; i < kRows; ++i)
                out.push_back(
                    {static_cast<Control>(static_cast<int>(Control::Switch0) + i), switchBox(i)});
            out.push_back({Control::Progress, kCornerProgress});
            out.push_back({Control::StartOver, kCornerStartOver});
            out.push_back({Control::Done, kCornerDone});
            break;
        case CardKind::Progress:
            out.push_back({Control::Done, kProgressDone});
            break;
        case CardKind::StartOver:
            out.push_back({Control::KeepRecord, kStartOverKeep});
            out.push_back({Control::ConfirmStartOver, kStartOverYes});
            break;
        case CardKind::None:
            break;
    }
    return out;
}

// Empty when the control is not on offer now, such as a digit while the gate is locked or AdClose
// before its delay is over.
std::optional<Rect> FamilyLayer::boxOf(Control c) const {
    for (const Button& b : buttons())
        if (b.control == c) return b.box;
    return std::nullopt;
}

Rect FamilyLayer::cardBox() const {
    switch (card_.kind) {
        case CardKind::FullAd:
            return kAdCard;
        case CardKind::ExitDialog:
            return kExitCard;
        case CardKind::Gate:
            return kGateCard;
        case CardKind::Page:
            return kPageCard;
        case CardKind::Corner:
            return kCornerCard;
        case CardKind::Progress:
            return kProgressCard;
        case CardKind::StartOver:
            return kStartOverCard;
        case CardKind::None:
            break;
    }
    // With no card up the box is an empty rectangle.
    return {};
}

std::vector<FamilyLayer::ShownText> FamilyLayer::texts() const {
    // Returned as a copy, so a caller's list survives the next rebuild, which empties texts_.
    return texts_;
}

Control FamilyLayer::hit(Vec2 p) const {
    for (const Button& b : buttons())
        if (b.box.containsPoint(p)) return b.control;
    return Control::None;
}

void FamilyLayer::press(Vec2 p) {
    pressed_ = hit(p);
}

void FamilyLayer::move(Vec2 p) {
    // Once off its button, the press is void even if it comes back.
    if (pressed_ != Control::None && hit(p) != pressed_) pressed_ = Control::None;
}

// A button acts only when the finger comes up on the one it went down on. The buttons are looked
// up again here, so one that has gone in the meantime does nothing.
void FamilyLayer::release(Vec2 p) {
    const Control c = pressed_;
    // Cleared before activate, which may close this card and bring up another.
    pressed_ = Control::None;
    if (c != Control::None && hit(p) == c) activate(c);
}

// Carries out a control, for touches by way of release and for the gate's keys by way of keyUp, so
// both follow the same limits.
void FamilyLayer::activate(Control c) {
    const int value = static_cast<int>(c);
    if (c >= Control::Digit0 && c <= Control::Digit9) {
        // Digits beyond kGateDigits are ignored and what was typed stays as it is.
        if (card_.entry.size() < kGateDigits) {
            card_.entry += static_cast<char>('0' + (value - static_cast<int>(Control::Digit0)));
            rebuild();
        }
        return;
    }
    if (c >= Control::Switch0 && c <= Control::Switch9) {
        toggle(value - static_cast<int>(Control::Switch0));
        return;
    }
    switch (c) {
        case Control::AdClose:
            closeCard("close");
            break;
        case Control::Stay:
            closeCard("stay");
            break;
        case Control::Leave:
            // The card is closed, and the next one waiting is up, before the host is told to
            // leave.
            closeCard("leave");
            if (abilities_.leave) abilities_.leave();
            break;
        case Control::Erase:
            card_.entry.clear();
            rebuild();
            break;
        case Control::Ok:
            answer();
            break;
        case Control::NotNow:
            cancelGate("not_now");
            break;
        case Control::PageOk:
            closeCard("ok");
            break;
        case Control::Done:
            // Done stands on two cards: on the progress page it goes back to the corner, on the
            // corner it closes the card.
            if (card_.kind == CardKind::Progress) {
                replaceWith(CardKind::Corner, "done");
            } else {
                closeCard("done");
            }
            break;
        case Control::Progress:
            replaceWith(CardKind::Progress, "progress");
            break;
        case Control::StartOver:
            replaceWith(CardKind::StartOver, "start_over");
            break;
        case Control::ConfirmStartOver:
            // Clears the record and the unlock, saves, and says so in the
            // trace ("learn", "cleared").
            learning::clearLearningRecord();
            replaceWith(CardKind::Corner, "confirm");
            break;
        case Control::KeepRecord:
            replaceWith(CardKind::Corner, "cancel");
            break;
        default:
            break;
    }
}

// Puts the new card at the front of the queue and closes the current one, which brings the new one
// up at once. Cards that were already waiting keep their order, and the new card starts fresh,
// with age 0 and no page.
void FamilyLayer::replaceWith(CardKind next, const char* how) {
    Card c;
    c.kind = next;
    queue_.push_front(c);
    closeCard(how);
}

// Writes the switched option's key alone, so the others keep following the
// host's defaults; the open activity follows the switch at once.
void FamilyLayer::toggle(int row) {
    // activate passes on any of the ten switch values, more than there are rows.
    if (row < 0 || row >= kRows) return;
    const FamilyOptionRow& r = kCornerRows[row];
    // field is a pointer to a member of the options, so one line serves all the switches. The new
    // state is the opposite of the one in force now, whether that was saved or is a default.
    const bool on = !(familyOptions().*r.field);
    trace::emit("card", {{"op", trace::str("switch")},
                         {"card", trace::str("parents_corner")},
                         {"option", trace::str(r.name)},
                         {"on", trace::boolean(on)}});
    // Remembered so that a failure reported some frames later can still name the switch it belongs
    // to.
    switched_ = row;
    switchedOn_ = on;
    // A new failure is said again, even while the last one is shown.
    saveFailed_ = false;
    setFamilyOption(r.option, on);
    noteSaveResult();
    rebuild();
}

// The store tells whether the last save failed: at once, or a frame or so
// later when it saves on a thread of its own.
void FamilyLayer::noteSaveResult() {
    const bool failed = engine::SettingsStore::instance()->lastSaveFailed();
    // tick calls this in each frame while the corner is up, so an unchanged result must neither
    // trace nor redraw.
    if (failed == saveFailed_) return;
    saveFailed_ = failed;
    // switched_ is below 0 until a switch has been used; a failed save from before that shows the
    // note but is not traced against an option.
    if (failed && switched_ >= 0) {
        trace::emit("family", {{"op", trace::str("save_failed")},
                               {"option", trace::str(kCornerRows[switched_].name)},
                               {"on", trace::boolean(switchedOn_)}});
    }
    // Redraws for both changes: the note appears after a failure and goes when a later save
    // succeeds.
    if (card_.kind == CardKind::Corner) rebuild();
}

// Back works on each kind of card, the other keys only on a gate that is not locked.
void FamilyLayer::keyUp(int code) {
    const auto key = static_cast<engine::KeyCode>(code);
    if (key == engine::KeyCode::Back) {
        back();
        return;
    }
    if (card_.kind != CardKind::Gate || lockedFor_ > 0) return;
    if (key == engine::KeyCode::Enter) {
        activate(Control::Ok);
    } else if (const int digit = engine::digitOf(key); digit >= 0) {
        // Goes through activate like a tap on the keypad, so the limit on the entry's length holds
        // for keys too.
        activate(digitControl(digit));
    }
}

void FamilyLayer::back() {
    switch (card_.kind) {
        case CardKind::FullAd:
            // Back is ignored until the close button is there, so it is no quicker way out of the
            // ad.
            if (card_.age >= kAdCloseDelay) closeCard("back");
            break;
        case CardKind::Gate:
            // A grown-up's typo is erased; with nothing typed the gate closes.
            if (!card_.entry.empty()) {
                card_.entry.clear();
                rebuild();
            } else {
                cancelGate("back");
            }
            break;
        case CardKind::None:
            break;
        // The corner's own pages go back to the corner; Back on Start over
        // keeps the record.
        case CardKind::Progress:
            replaceWith(CardKind::Corner, "back");
            break;
        case CardKind::StartOver:
            replaceWith(CardKind::Corner, "cancel");
            break;
        default:
            // The exit dialog, a page and the corner just close. For the exit dialog this amounts
            // to Stay, since only Leave calls the host's leave.
            closeCard("back");
            break;
    }
}

// Draws the current card from nothing, and must be called after each change that shows. Only the
// visual node is replaced; the input node below root_ lives from the first card to the last in a
// row.
void FamilyLayer::rebuild() {
    if (visual_) visual_->removeFromParent();
    visual_ = nullptr;
    texts_.clear();
    shownCountdown_ = -1;
    if (card_.kind == CardKind::None) {
        // With the input node gone, touches and keys reach the game again.
        if (cardNode_) cardNode_->removeFromParent();
        cardNode_ = nullptr;
        // A key held while the last card closes comes up elsewhere. Left in the set, it would
        // count as pressed for a later card.
        keysDown_.clear();
        return;
    }
    if (!cardNode_) {
        // While cards are up, one node takes every touch and key; it stays
        // while the card's face is redrawn, so a key held meanwhile still
        // comes up here.
        engine::Node* input = engine::Node::create();
        root_->addChild(input, 1);
        cardNode_ = input;
        engine::TouchListener touch;
        // Together with the true returned from onBegan for any place on the screen, this keeps
        // touches beside the buttons from reaching the game too.
        touch.swallowTouches = true;
        touch.onBegan = [this](const engine::Touch& t) {
            press(t.location());
            return true;
        };
        touch.onMoved = [this](const engine::Touch& t) { move(t.location()); };
        touch.onEnded = [this](const engine::Touch& t) { release(t.location()); };
        touch.onCancelled = [this](const engine::Touch&) { pressed_ = Control::None; };
        engine::EventDispatcher::instance().addTouchListener(input, std::move(touch));
        engine::KeyboardListener keys;
        keys.swallowKeys = true;
        // A key acts as it comes up, and only when its press came to the
        // cards too (a key held from before a card came up is not theirs).
        keys.onKeyPressed = [this](engine::KeyCode k) { keysDown_.insert(static_cast<int>(k)); };
        keys.onKeyReleased = [this](engine::KeyCode k) {
            if (keysDown_.erase(static_cast<int>(k)) > 0) keyUp(static_cast<int>(k));
        };
        engine::EventDispatcher::instance().addKeyboardListener(input, std::move(keys));
    }
    engine::Node* node = engine::Node::create();
    cardNode_->addChild(node);
    visual_ = node;

    Painter p(node, texts_);
    // The dimming covers the whole screen and is drawn first, so it lies under the card.
    p.rect(kScreen, kDim);
    switch (card_.kind) {
        case CardKind::FullAd: {
            p.frame(kAdCard, kCardEdge, kCardFace, 8);
            p.text(word("ad.title"), 64, {512, 470}, kInk);
            p.text(word("ad.body"), 32, {512, 380}, kSoftInk);
            shownCountdown_ = static_cast<int>(std::ceil(std::max(0.0, kAdCloseDelay - card_.age)));
            if (card_.age >= kAdCloseDelay) {
                p.button(kAdClose, "X", kRed, kWhite);
            } else {
                p.text(std::to_string(shownCountdown_), 36, {kAdClose.midX(), kAdClose.midY()},
                       kSoftInk);
            }
            break;
        }
        case CardKind::ExitDialog:
            p.frame(kExitCard, kCardEdge, kCardFace, 6);
            p.text(word("exit.question"), 44, {512, 460}, kInk);
            // Stay: a filled button with a tick; Leave: an outlined one with
            // an arrow out of a door.
            p.frame(kExitStay, kCardEdge, kGreen, 4);
            p.tick({kExitStay.minX() + 50, kExitStay.midY()}, 36, kWhite);
            // Set 22 to the right of the middle, to leave room for the tick. Leave's word is moved
            // the same way for its arrow.
            p.text(word("exit.stay"), 32, {kExitStay.midX() + 22, kExitStay.midY()}, kWhite);
            p.frame(kExitLeave, kRed, kCardFace, 6);
            p.doorArrow({kExitLeave.minX() + 50, kExitLeave.midY()}, 36, kRed);
            p.text(word("exit.leave"), 32, {kExitLeave.midX() + 22, kExitLeave.midY()}, kRed);
            break;
        case CardKind::Gate:
            p.frame(kGateCard, kCardEdge, kCardFace, 6);
            p.text(word("gate.title"), 40, {512, 718}, kInk);
            p.text(word("gate.child"), 24, {512, 682}, kSoftInk);
            if (lockedFor_ > 0) {
                shownCountdown_ = static_cast<int>(std::ceil(lockedFor_));
                // Goes from 0 when the lock begins to 1 when it ends; with half the wait left the
                // hand points straight down.
                const auto done = static_cast<float>(1.0 - lockedFor_ / kGateLockSeconds);
                p.clock(kClockCentre, kClockRadius, done);
                p.text(word("gate.locked"), 28, {512, 212}, kInk);
                p.button(kLockedNotNow, word("gate.not_now"), kSlate, kWhite);
                break;
            }
            {
                // The task's three lines stand at 646, 612 and 578, above the entry box, whose top
                // is at 530.
                float y = 646;
                for (const std::string& line : card_.task.lines()) {
                    p.text(line, 28, {512, y}, kInk);
                    y -= 34;
                }
            }
            p.frame(kGateEntry, kCardEdge, kWhite, 3);
            p.text(card_.entry.empty() ? "?" : card_.entry, 44,
                   {kGateEntry.midX(), kGateEntry.midY()}, kInk);
            if (card_.wrong > 0) p.text(word("gate.again"), 26, {292, 370}, kRed);
            for (int d = 0; d <= 9; ++d) p.button(digitBox(d), std::to_string(d), kBlue, kWhite);
            p.button(keypadBox(0, 3), word("gate.erase"), kSlate, kWhite);
            p.button(keypadBox(2, 3), word("gate.ok"), kGreen, kWhite);
            p.button(kGateNotNow, word("gate.not_now"), kSlate, kWhite);
            break;
        case CardKind::Page:
            p.frame(kPageCard, kCardEdge, kCardFace, 6);
            p.text(pageSentence(card_.page), 30, {512, 450}, kInk);
            p.button(kPageOk, word("page.ok"), kGreen, kWhite);
            break;
        case CardKind::Corner: {
            p.frame(kCornerCard, kCardEdge, kCardFace, 6);
            p.text(word("corner.title"), 40, {512, 716}, kInk);
            // Read afresh at each redraw, which is how a switch shows its new state after toggle
            // has called rebuild.
            const engine::FamilyOptions options = familyOptions();
            for (int i = 0; i < kRows; ++i) {
                const Rect box = switchBox(i);
                const FamilyOptionRow& r = kCornerRows[i];
                p.text(r.label, 28, {kLabelX, box.midY()}, kInk);
                // On: green, knob right; off: slate, knob left. The word says it too.
                const bool on = options.*r.field;
                p.frame(box, kCardEdge, on ? kGreen : kSlate, 3);
                // The box runs from 482 to 662, so the knob covers 596 to 656 when on and 488 to
                // 548 when off. The word is centred in the part left free, at 539 or 605.
                p.rect({on ? box.maxX() - 66 : box.minX() + 6, box.minY() + 6, 60,
                        box.size.height - 12},
                       kCardFace);
                p.text(word(on ? "corner.on" : "corner.off"), 28,
                       {on ? box.minX() + 57 : box.maxX() - 57, box.midY()}, kWhite);
            }
            if (saveFailed_) {
                p.notSaved({kNoteX, 364});
                p.text(word("corner.not_saved"), 22, {kNoteX, 290}, kRed);
                p.text(word("corner.not_saved_2"), 22, {kNoteX, 258}, kRed);
                p.text(word("corner.not_saved_3"), 22, {kNoteX, 226}, kRed);
            }
            p.button(kCornerProgress, word("corner.progress"), kBlue, kWhite);
            // Start over is outlined in red, as Leave is: it cannot be undone.
            p.frame(kCornerStartOver, kRed, kCardFace, 6);
            p.text(word("corner.start_over"), 32,
                   {kCornerStartOver.midX(), kCornerStartOver.midY()}, kRed);
            p.button(kCornerDone, word("corner.done"), kGreen, kWhite);
            break;
        }
        case CardKind::Progress: {
            p.frame(kProgressCard, kCardEdge, kCardFace, 6);
            p.text(word("progress.title"), 36, {kProgressPicture.midX(), 716}, kInk);
            // Without a picture the card still comes up, with its title, key and Done button. The
            // picture is added after the frame so that it lies on top of it.
            if (engine::Node* picture = progress_picture::createFromRecord(kProgressPicture.size)) {
                picture->setPosition(kProgressPicture.origin);
                node->addChild(picture);
            }
            // The key: each way a tile can look, and what it means.
            struct KeyEntry {
                learning::Known known;
                const char* words;
            };
            constexpr KeyEntry kKey[] = {{learning::Known::Known, "progress.known"},
                                         {learning::Known::Learning, "progress.learning"},
                                         {learning::Known::Missed, "progress.missed"},
                                         {learning::Known::NotYet, "progress.not_yet"}};
            // Four entries, 76 apart, from 600 down to 372. They are drawn with the same tile
            // method as the samples on the Start over card, so the looks agree.
            float y = 600;
            for (const KeyEntry& k : kKey) {
                p.tile({828, y, 52, 52}, k.known);
                p.text(word(k.words), 24, {942, y + 26}, kInk);
                y -= 76;
            }
            p.button(kProgressDone, word("corner.done"), kGreen, kWhite);
            break;
        }
        case CardKind::StartOver: {
            p.frame(kStartOverCard, kCardEdge, kCardFace, 6);
            p.text(word("start_over.title"), 44, {512, 616}, kInk);
            // Known tiles become empty ones, and level 2 gets its lock back.
            for (int i = 0; i < 3; ++i) {
                // Steps of 70 put the full tiles at 232 to 432 and the empty ones at 482 to 682;
                // the arrow stands in the gap between them, from 450 to 470.
                const auto x = static_cast<float>(i) * 70;
                p.tile({232 + x, 450, 60, 60}, learning::Known::Known);
                p.tile({482 + x, 450, 60, 60}, learning::Known::NotYet);
            }
            p.stroke({450, 480}, {470, 480}, 8, kInk);
            p.stroke({470, 480}, {458, 492}, 8, kInk);
            p.stroke({470, 480}, {458, 468}, 8, kInk);
            p.padlock({744, 470}, kInk);
            p.text(word("start_over.what"), 28, {512, 396}, kInk);
            p.text(word("start_over.what_2"), 28, {512, 358}, kInk);
            p.button(kStartOverKeep, word("start_over.keep"), kGreen, kWhite);
            p.frame(kStartOverYes, kRed, kCardFace, 6);
            p.text(word("start_over.yes"), 30, {kStartOverYes.midX(), kStartOverYes.midY()}, kRed);
            break;
        }
        case CardKind::None:
            break;
    }
}

}  // namespace tovimo::family
