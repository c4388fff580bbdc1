// The desktop host's cards: what a mouse click and a finger tap on their
// buttons do, timed by the game clock (frames of 1/60 s).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The desktop host lives in the shell program; tests/CMakeLists.txt builds it
// into this test program as well.
#include "host/shell/desktop_host.h"

namespace {

using tovimo::shell::CardKind;
using tovimo::shell::DesktopHost;
using tovimo::shell::kAdCloseDelay;
using tovimo::shell::kGateHoldSeconds;
namespace layout = tovimo::shell::layout;

constexpr double kFrame = 1.0 / 60.0;
// A window of twice the design size, so that points and fractions differ.
constexpr engine::Size kWindow{2048, 1536};

enum class Pointer { Mouse, Finger };

// A host whose callbacks are counted, and a pointer that presses its buttons.
class Host : public ::testing::Test {
protected:
    DesktopHost host_{
        DesktopHost::Callbacks{[this](bool c) { covered_.push_back(c); }, [this] { ++quits_; }}};
    std::vector<bool> covered_;
    int quits_ = 0;

    // Window points -> design space (y up), for the window above.
    static engine::Vec2 toDesign(engine::Vec2 p) {
        return {p.x * 1024 / kWindow.width, 768 - p.y * 768 / kWindow.height};
    }
    // Offers `type` (down or up) at the middle of `box` from `pointer`.
    bool send(Pointer pointer, bool down, const engine::Rect& box, SDL_FingerID finger = 7) {
        const float wx = box.midX() * kWindow.width / 1024;
        const float wy = (768 - box.midY()) * kWindow.height / 768;
        SDL_Event e{};
        if (pointer == Pointer::Mouse) {
            e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(wx);
            e.button.y = static_cast<Sint32>(wy);
        } else {
            e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
            e.tfinger.fingerId = finger;
            e.tfinger.x = wx / kWindow.width;
            e.tfinger.y = wy / kWindow.height;
        }
        return host_.handleEvent(e, toDesign, kWindow);
    }
    void tap(Pointer pointer, const engine::Rect& box) {
        EXPECT_TRUE(send(pointer, true, box));
        EXPECT_TRUE(send(pointer, false, box));
    }
    // A request made while a person's tap is being handled.
    void askByTap(const std::string& word) {
        host_.setHandlingUserInput(true);
        host_.request(word);
        host_.setHandlingUserInput(false);
    }
    void run(double seconds) {
        for (int i = 0; i < std::lround(seconds * 60); ++i) host_.update(kFrame);
    }
};

class HostPointer : public Host, public ::testing::WithParamInterface<Pointer> {};

TEST_P(HostPointer, LeaveInTheExitDialogQuitsAndStayOnlyCloses) {
    host_.request("exit_dialog");
    ASSERT_EQ(host_.card(), CardKind::ExitDialog);
    tap(GetParam(), layout::kExitStay);
    EXPECT_EQ(host_.card(), CardKind::None);
    EXPECT_EQ(quits_, 0);

    host_.request("exit_dialog");
    tap(GetParam(), layout::kExitLeave);
    EXPECT_EQ(host_.card(), CardKind::None);
    EXPECT_EQ(quits_, 1);
}

TEST_P(HostPointer, TheGateOpensThePageOnlyAfterAFullHold) {
    askByTap("rate");
    ASSERT_EQ(host_.card(), CardKind::Gate);
    // Letting go early: the hold starts again.
    send(GetParam(), true, layout::kGateHold);
    run(2.0);
    send(GetParam(), false, layout::kGateHold);
    run(2.0);
    EXPECT_EQ(host_.card(), CardKind::Gate);

    send(GetParam(), true, layout::kGateHold);
    run(kGateHoldSeconds + kFrame);
    EXPECT_EQ(host_.card(), CardKind::Page);
    send(GetParam(), false, layout::kGateHold);
    EXPECT_EQ(host_.card(), CardKind::Page) << "letting go of the hold is no tap on OK";
    tap(GetParam(), layout::kPageOk);
    EXPECT_EQ(host_.card(), CardKind::None);
    // The page covered the game while it was up, and only then.
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));
}

TEST_P(HostPointer, TheAdClosesOnlyOnceItsCloseButtonIsThere) {
    host_.request("full_ad");
    tap(GetParam(), layout::kAdClose);
    EXPECT_EQ(host_.card(), CardKind::FullAd) << "no close button yet";
    run(kAdCloseDelay + kFrame);
    tap(GetParam(), layout::kAdClose);
    EXPECT_EQ(host_.card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));
}

INSTANTIATE_TEST_SUITE_P(Pointers, HostPointer, ::testing::Values(Pointer::Mouse, Pointer::Finger),
                         [](const auto& info) {
                             return std::string(info.param == Pointer::Mouse ? "Mouse" : "Finger");
                         });

TEST_F(Host, ASecondFingerDoesNotPressTheButtons) {
    host_.request("exit_dialog");
    EXPECT_TRUE(send(Pointer::Finger, true, layout::kExitStay, 1));
    EXPECT_TRUE(send(Pointer::Finger, true, layout::kExitLeave, 2));
    EXPECT_TRUE(send(Pointer::Finger, false, layout::kExitLeave, 2));
    EXPECT_EQ(host_.card(), CardKind::ExitDialog);
    EXPECT_EQ(quits_, 0);
    EXPECT_TRUE(send(Pointer::Finger, false, layout::kExitStay, 1));
    EXPECT_EQ(host_.card(), CardKind::None);
}

TEST_F(Host, RequestsWaitInOrderAndRepeatsAreDropped) {
    host_.request("exit_dialog");
    host_.request("full_ad");
    host_.request("full_ad");
    askByTap("share");
    EXPECT_EQ(host_.waiting(), 2u);
    tap(Pointer::Mouse, layout::kExitStay);
    EXPECT_EQ(host_.card(), CardKind::FullAd);
    run(kAdCloseDelay + kFrame);
    tap(Pointer::Mouse, layout::kAdClose);
    EXPECT_EQ(host_.card(), CardKind::Gate);
    EXPECT_EQ(host_.waiting(), 0u);
}

TEST_F(Host, OnlyAPersonsRequestForAnOutsidePageShowsTheGate) {
    for (const char* word : {"share", "rate", "more_games"}) {
        // The game's own request (the main screen's more-games call): nothing.
        host_.request(word);
        EXPECT_EQ(host_.card(), CardKind::None) << word;
        EXPECT_EQ(host_.waiting(), 0u) << word;
        askByTap(word);
        EXPECT_EQ(host_.card(), CardKind::Gate) << word;
        tap(Pointer::Mouse, layout::kGateCancel);
        EXPECT_EQ(host_.card(), CardKind::None) << word;
    }
    // The exit dialog answers the back key, asked for or not.
    host_.request("exit_dialog");
    EXPECT_EQ(host_.card(), CardKind::ExitDialog);
    EXPECT_TRUE(covered_.empty()) << "neither the gate nor the dialog covers the game";
}

TEST_F(Host, WithoutACardEveryEventGoesToTheGame) {
    EXPECT_FALSE(send(Pointer::Mouse, true, layout::kExitLeave));
    EXPECT_FALSE(send(Pointer::Finger, true, layout::kExitLeave));
}

}  // namespace
