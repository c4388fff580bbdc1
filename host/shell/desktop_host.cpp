#include "host/shell/desktop_host.h"

#include <jni.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/window_loop.h"
#include "engine/jni/jni_helper.h"
#include "engine/system/log.h"

namespace tovimo::shell {

using engine::Color4B;
using engine::Rect;
using engine::Vec2;

namespace {

DesktopHost* gCurrent = nullptr;

// The game's own font, so the cards look part of the same world.
const char* const kFont = "Bobbleboddy.ttf";

constexpr Color4B kDim{0, 0, 0, 150};
constexpr Color4B kCardEdge{60, 72, 110, 255};
constexpr Color4B kCardFace{252, 249, 240, 255};
constexpr Color4B kInk{40, 46, 70, 255};
constexpr Color4B kSoftInk{95, 100, 125, 255};
constexpr Color4B kGreen{88, 178, 92, 255};
constexpr Color4B kBlue{70, 140, 220, 255};
constexpr Color4B kGrey{160, 164, 176, 255};
constexpr Color4B kRed{214, 80, 70, 255};
constexpr Color4B kBanner{255, 214, 90, 255};
constexpr Color4B kBannerEdge{205, 150, 40, 255};
constexpr Color4B kWhite{255, 255, 255, 255};

constexpr Rect kAdCard{40, 40, 944, 688};
constexpr Rect kExitCard{262, 259, 500, 250};
constexpr Rect kGateCard{212, 184, 600, 400};
constexpr Rect kPageCard{112, 224, 800, 300};

// The request words of the host class and the card each one opens.
struct RequestEntry {
    const char* word;
    CardKind kind;
    const char* page;
};
constexpr RequestEntry kRequests[] = {
    {"full_ad", CardKind::FullAd, ""},
    {"exit_dialog", CardKind::ExitDialog, ""},
    {"share", CardKind::Gate, "share"},
    {"rate", CardKind::Gate, "rate"},
    {"more_games", CardKind::Gate, "more_games"},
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

bool inside(const Rect& r, Vec2 p) {
    return r.containsPoint(p);
}

void frame(engine::sdl::Renderer& r, const Rect& box, Color4B edge, Color4B face, float border) {
    r.fillRect(box, edge);
    r.fillRect({box.minX() + border, box.minY() + border, box.size.width - 2 * border,
                box.size.height - 2 * border},
               face);
}

extern "C" void JNICALL desktopShowNative(JNIEnv* env, jclass, jstring what) {
    if (!what) return;
    const char* text = env->GetStringUTFChars(what, nullptr);
    if (!text) return;
    const std::string word = text;
    env->ReleaseStringUTFChars(what, text);
    if (DesktopHost* host = DesktopHost::current()) host->request(word);
}

}  // namespace

std::string pageSentence(const std::string& page) {
    for (const PageEntry& p : kPages) {
        if (page == p.word) return p.sentence;
    }
    return "This would open another page.";
}

DesktopHost::DesktopHost(Callbacks callbacks) : callbacks_(std::move(callbacks)) {
    gCurrent = this;
}

DesktopHost::~DesktopHost() {
    if (gCurrent == this) gCurrent = nullptr;
}

DesktopHost* DesktopHost::current() {
    return gCurrent;
}

bool DesktopHost::registerNatives(const char* className) {
    engine::JniMethodInfo info;
    // Any method of the class gives its class object through the game's loader.
    if (!engine::JniHelper::getStaticMethodInfo(info, className, "getScaleLevel", "()F")) {
        engine::log("desktop host: class %s not found; no host overlays", className);
        return false;
    }
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("desktopShow"), const_cast<char*>("(Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&desktopShowNative)},
    };
    const bool ok = info.env->RegisterNatives(info.classID, methods, 1) == 0;
    if (!ok) {
        engine::JniHelper::checkAndClearException(info.env, "desktop host natives");
        engine::log("desktop host: %s has no native desktopShow; no host overlays", className);
    }
    info.env->DeleteLocalRef(info.classID);
    return ok;
}

void DesktopHost::request(const std::string& what) {
    if (what == "banner") {
        banner_ = true;
        return;
    }
    for (const RequestEntry& r : kRequests) {
        if (what != r.word) continue;
        if (r.kind == CardKind::Gate && !userInput_) {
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

void DesktopHost::show(Card c) {
    const auto same = [&](const Card& o) { return o.kind == c.kind && o.page == c.page; };
    if (same(card_) || std::any_of(queue_.begin(), queue_.end(), same)) return;
    if (card_.kind != CardKind::None) {
        queue_.push_back(c);
        return;
    }
    card_ = c;
    const bool covers = c.kind == CardKind::FullAd || c.kind == CardKind::Page;
    if (covers != covering_) {
        covering_ = covers;
        if (callbacks_.setGameCovered) callbacks_.setGameCovered(covers);
    }
}

void DesktopHost::closeCard() {
    card_ = Card{};
    if (!queue_.empty()) {
        Card next = queue_.front();
        queue_.pop_front();
        show(next);
    }
    if (card_.kind == CardKind::None && covering_) {
        covering_ = false;
        if (callbacks_.setGameCovered) callbacks_.setGameCovered(false);
    }
}

void DesktopHost::update(double dt) {
    if (card_.kind == CardKind::None) return;
    card_.age += dt;
    if (card_.kind == CardKind::Gate && card_.holding) {
        card_.held += dt;
        if (card_.held >= kGateHoldSeconds) {
            // The grown-up passed the gate: the page itself comes next.
            Card page;
            page.kind = CardKind::Page;
            page.page = card_.page;
            card_ = Card{};
            show(page);
        }
    }
}

void DesktopHost::press(Vec2 p) {
    switch (card_.kind) {
        case CardKind::Gate:
            if (inside(layout::kGateHold, p)) card_.holding = true;
            break;
        default:
            break;
    }
}

void DesktopHost::release(Vec2 p) {
    switch (card_.kind) {
        case CardKind::FullAd:
            if (card_.age >= kAdCloseDelay && inside(layout::kAdClose, p)) closeCard();
            break;
        case CardKind::ExitDialog:
            if (inside(layout::kExitStay, p)) {
                closeCard();
            } else if (inside(layout::kExitLeave, p)) {
                closeCard();
                if (callbacks_.quit) callbacks_.quit();
            }
            break;
        case CardKind::Gate:
            // Letting go early starts the hold again.
            card_.holding = false;
            card_.held = 0.0;
            if (inside(layout::kGateCancel, p)) closeCard();
            break;
        case CardKind::Page:
            if (inside(layout::kPageOk, p)) closeCard();
            break;
        case CardKind::None:
            break;
    }
}

void DesktopHost::back() {
    if (card_.kind == CardKind::FullAd && card_.age < kAdCloseDelay) return;
    closeCard();
}

bool DesktopHost::handleEvent(const SDL_Event& e, const std::function<Vec2(Vec2)>& toDesign,
                              engine::Size window) {
    if (card_.kind == CardKind::None) {
        fingerDown_ = false;
        return false;
    }
    // A finger's position is a fraction of the window; the cards want points.
    const auto fingerAt = [&] {
        return toDesign({e.tfinger.x * window.width, e.tfinger.y * window.height});
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                press(toDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                release(toDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}));
            }
            return true;
        case SDL_KEYUP:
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
        case SDL_FINGERUP:
            if (fingerDown_ && e.tfinger.fingerId == finger_) {
                fingerDown_ = false;
                release(fingerAt());
            }
            return true;
        case SDL_MOUSEMOTION:
        case SDL_KEYDOWN:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

void DesktopHost::drawButton(engine::sdl::Renderer& r, const Rect& box, const std::string& label,
                             Color4B face) const {
    frame(r, box, kCardEdge, face, 4);
    r.drawText(kFont, 30, label, {box.midX(), box.midY()}, kWhite);
}

void DesktopHost::draw(engine::sdl::Renderer& r) {
    if (banner_) {
        frame(r, kBannerRect, kBannerEdge, kBanner, 4);
        r.drawText(kFont, 28, "Banner ad: the phone's host would show one here",
                   {kBannerRect.midX(), kBannerRect.midY()}, kInk);
    }
    if (card_.kind == CardKind::None) return;
    r.fillRect({0, 0, 1024, 768}, kDim);
    switch (card_.kind) {
        case CardKind::FullAd: {
            frame(r, kAdCard, kCardEdge, kCardFace, 8);
            r.drawText(kFont, 64, "Advertisement", {512, 520}, kInk);
            r.drawText(kFont, 32, "A full-screen ad would play here on the phone.", {512, 420},
                       kSoftInk);
            if (card_.age >= kAdCloseDelay) {
                drawButton(r, layout::kAdClose, "X", kRed);
            } else {
                const int left = static_cast<int>(std::ceil(kAdCloseDelay - card_.age));
                r.drawText(kFont, 30, std::to_string(left),
                           {layout::kAdClose.midX(), layout::kAdClose.midY()}, kSoftInk);
            }
            break;
        }
        case CardKind::ExitDialog:
            frame(r, kExitCard, kCardEdge, kCardFace, 6);
            r.drawText(kFont, 40, "Leave the game?", {512, 440}, kInk);
            drawButton(r, layout::kExitStay, "Stay", kGreen);
            drawButton(r, layout::kExitLeave, "Leave", kRed);
            break;
        case CardKind::Gate: {
            frame(r, kGateCard, kCardEdge, kCardFace, 6);
            r.drawText(kFont, 40, "For grown-ups", {512, 530}, kInk);
            r.drawText(kFont, 26, "Hold the button for 3 seconds to go on.", {512, 476}, kSoftInk);
            const Rect& hold = layout::kGateHold;
            frame(r, hold, kCardEdge, kGrey, 4);
            const float done = static_cast<float>(std::min(card_.held / kGateHoldSeconds, 1.0));
            if (done > 0.0f) {
                r.fillRect({hold.minX() + 4, hold.minY() + 4, (hold.size.width - 8) * done,
                            hold.size.height - 8},
                           kBlue);
            }
            r.drawText(kFont, 34, card_.holding ? "Keep holding..." : "Hold",
                       {hold.midX(), hold.midY()}, kWhite);
            drawButton(r, layout::kGateCancel, "Not now", kGrey);
            break;
        }
        case CardKind::Page:
            frame(r, kPageCard, kCardEdge, kCardFace, 6);
            r.drawText(kFont, 32, pageSentence(card_.page), {512, 420}, kInk);
            drawButton(r, layout::kPageOk, "OK", kGreen);
            break;
        case CardKind::None:
            break;
    }
}

}  // namespace tovimo::shell
