// The desktop host's cards and its native host: what a mouse click and a
// finger tap on their buttons do (timed by the game clock, frames of 1/60 s),
// what the gate lets through, what the trace says, and how well the cards'
// texts stand out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "app/family_options.h"
#include "engine/store/settings_store.h"
#include "engine/system/file_utils.h"
#include "engine/trace/trace.h"
// The desktop host lives in the shell program; tests/CMakeLists.txt builds it
// into this test program as well.
#include "host/shell/desktop_host.h"
#include "host/shell/native_host.h"
#include "tests/window/window_support.h"

namespace {

using nlohmann::json;
using tovimo::shell::CardKind;
using tovimo::shell::DesktopHost;
using tovimo::shell::kAdCloseDelay;
using tovimo::shell::NativeHost;
namespace layout = tovimo::shell::layout;

constexpr double kFrame = 1.0 / 60.0;
// A window of twice the design size, so that points and fractions differ.
constexpr engine::Size kWindow{2048, 1536};

enum class Pointer { Mouse, Finger };

// The trace's events of the kinds `evs` while it lives.
class TraceCapture {
public:
    TraceCapture() : file_(folder_.path() + "/trace.jsonl") { engine::trace::open(file_); }
    ~TraceCapture() { engine::trace::close(); }
    std::vector<json> events(const std::vector<std::string>& evs) {
        engine::trace::close();
        std::vector<json> out;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) {
            json ev = json::parse(line, nullptr, false);
            if (!ev.is_object()) continue;
            ev.erase("t");
            if (std::find(evs.begin(), evs.end(), ev.value("ev", "")) != evs.end())
                out.push_back(ev);
        }
        return out;
    }

private:
    tovimo::test::TempFolder folder_;
    std::string file_;
};

// A host whose callbacks are counted, and a pointer that presses its buttons.
class Host : public ::testing::Test {
protected:
    void SetUp() override { host_.seedGate(20240611); }

    DesktopHost host_{
        DesktopHost::Callbacks{[this](bool c) { covered_.push_back(c); }, [this] { ++quits_; }}};
    std::vector<bool> covered_;
    int quits_ = 0;

    // Window points -> design space (y up), for the window above.
    static engine::Vec2 toDesign(engine::Vec2 p) {
        return {p.x * 1024 / kWindow.width, 768 - p.y * 768 / kWindow.height};
    }
    // Offers a press (down), a move or a release (up) at design point `p`.
    enum class Phase { Down, Move, Up };
    bool sendAt(Pointer pointer, Phase phase, engine::Vec2 p, SDL_FingerID finger = 7) {
        const float wx = p.x * kWindow.width / 1024;
        const float wy = (768 - p.y) * kWindow.height / 768;
        SDL_Event e{};
        if (pointer == Pointer::Mouse) {
            if (phase == Phase::Move) {
                e.type = SDL_MOUSEMOTION;
                e.motion.state = SDL_BUTTON_LMASK;
                e.motion.x = static_cast<Sint32>(wx);
                e.motion.y = static_cast<Sint32>(wy);
            } else {
                e.type = phase == Phase::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = static_cast<Sint32>(wx);
                e.button.y = static_cast<Sint32>(wy);
            }
        } else {
            e.type = phase == Phase::Down ? SDL_FINGERDOWN
                     : phase == Phase::Up ? SDL_FINGERUP
                                          : SDL_FINGERMOTION;
            e.tfinger.fingerId = finger;
            e.tfinger.x = wx / kWindow.width;
            e.tfinger.y = wy / kWindow.height;
        }
        return host_.handleEvent(e, toDesign, kWindow);
    }
    bool send(Pointer pointer, bool down, const engine::Rect& box, SDL_FingerID finger = 7) {
        return sendAt(pointer, down ? Phase::Down : Phase::Up, {box.midX(), box.midY()}, finger);
    }
    void tap(Pointer pointer, const engine::Rect& box) {
        EXPECT_TRUE(send(pointer, true, box));
        EXPECT_TRUE(send(pointer, false, box));
    }
    // Presses and releases a key; true when a card took both.
    bool key(SDL_Keycode sym) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        const bool down = host_.handleEvent(e, toDesign, kWindow);
        e.type = SDL_KEYUP;
        return host_.handleEvent(e, toDesign, kWindow) && down;
    }
    void back() { key(SDLK_ESCAPE); }
    // A request made while a person's tap is being handled.
    void askByTap(const std::string& word) {
        host_.setHandlingUserInput(true);
        host_.request(word);
        host_.setHandlingUserInput(false);
    }
    // Types `text` on the gate's keypad, then OK.
    void answer(Pointer pointer, const std::string& text) {
        for (char c : text) tap(pointer, layout::gateKey(c - '0'));
        tap(pointer, layout::kGateOk);
    }
    void answerRight(Pointer pointer) {
        answer(pointer, std::to_string(host_.gateTask().answer()));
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

TEST_P(HostPointer, TheGateOpensThePageOnlyForTheRightSum) {
    askByTap("rate");
    ASSERT_EQ(host_.card(), CardKind::Gate);
    const int sum = host_.gateTask().answer();
    EXPECT_GE(sum, 13);
    EXPECT_LE(sum, 28);
    // Clear starts the entry again; the right sum then opens the page.
    tap(GetParam(), layout::gateKey(9));
    tap(GetParam(), layout::kGateClear);
    EXPECT_EQ(host_.gateEntry(), "");
    answerRight(GetParam());
    ASSERT_EQ(host_.card(), CardKind::Page);
    EXPECT_EQ(host_.cardPage(), "rate");
    tap(GetParam(), layout::kPageOk);
    EXPECT_EQ(host_.card(), CardKind::None);
    // The page covered the game while it was up, and only then.
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));

    // A wrong sum closes the gate: one more, its first digit only, nothing.
    for (int wrong = 0; wrong < 3; ++wrong) {
        askByTap("share");
        ASSERT_EQ(host_.card(), CardKind::Gate);
        const std::string right = std::to_string(host_.gateTask().answer());
        const std::string entries[] = {std::to_string(host_.gateTask().answer() + 1),
                                       right.substr(0, 1), ""};
        answer(GetParam(), entries[wrong]);
        EXPECT_EQ(host_.card(), CardKind::None) << "entry '" << entries[wrong] << "'";
    }
}

TEST_P(HostPointer, TheAdClosesOnlyOnceItsCloseButtonIsThere) {
    host_.request("full_ad");
    tap(GetParam(), layout::kAdClose);
    back();
    EXPECT_EQ(host_.card(), CardKind::FullAd) << "no close button yet";
    run(kAdCloseDelay + kFrame);
    tap(GetParam(), layout::kAdClose);
    EXPECT_EQ(host_.card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));
}

// A pointer that leaves the button it went down on never presses it, even
// when it comes back or lets go on another button.
TEST_P(HostPointer, APressThatWandersOffPressesNothing) {
    struct Case {
        const char* name;
        engine::Rect down;
        std::vector<engine::Vec2> moves;
        engine::Rect up;
    };
    const engine::Rect stay = layout::kExitStay;
    const Case cases[] = {
        {"off and back", stay, {{stay.midX(), stay.maxY() + 40}, {stay.midX(), stay.midY()}}, stay},
        {"just past the edge", stay, {{stay.maxX() + 2, stay.midY()}}, stay},
        {"onto the other button",
         stay,
         {{layout::kExitLeave.midX(), layout::kExitLeave.midY()}},
         layout::kExitLeave},
    };
    for (const Case& c : cases) {
        host_.request("exit_dialog");
        EXPECT_TRUE(sendAt(GetParam(), Phase::Down, {c.down.midX(), c.down.midY()}));
        for (engine::Vec2 p : c.moves) EXPECT_TRUE(sendAt(GetParam(), Phase::Move, p));
        EXPECT_TRUE(sendAt(GetParam(), Phase::Up, {c.up.midX(), c.up.midY()}));
        EXPECT_EQ(host_.card(), CardKind::ExitDialog) << c.name;
        EXPECT_EQ(quits_, 0) << c.name;
        tap(GetParam(), stay);
    }
    // Moving within the button is still a press.
    host_.request("exit_dialog");
    sendAt(GetParam(), Phase::Down, {stay.midX(), stay.midY()});
    sendAt(GetParam(), Phase::Move, {stay.minX() + 5, stay.minY() + 5});
    sendAt(GetParam(), Phase::Up, {stay.minX() + 5, stay.minY() + 5});
    EXPECT_EQ(host_.card(), CardKind::None);

    // On the gate's keypad: a press that slid onto another key types nothing.
    askByTap("share");
    sendAt(GetParam(), Phase::Down, {layout::gateKey(1).midX(), layout::gateKey(1).midY()});
    sendAt(GetParam(), Phase::Move, {layout::gateKey(2).midX(), layout::gateKey(2).midY()});
    sendAt(GetParam(), Phase::Up, {layout::gateKey(2).midX(), layout::gateKey(2).midY()});
    EXPECT_EQ(host_.gateEntry(), "");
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

TEST_F(Host, EachGateAsksANewSum) {
    std::map<int, int> seen;
    for (int i = 0; i < 50; ++i) {
        askByTap("share");
        ++seen[host_.gateTask().a * 100 + host_.gateTask().b];
        back();
    }
    EXPECT_GT(seen.size(), 20u);
    EXPECT_EQ(tovimo::shell::numberWords(21), "twenty-one");
    EXPECT_EQ(tovimo::shell::numberWords(13), "thirteen");
    EXPECT_EQ(tovimo::shell::numberWords(40), "forty");
}

// A child hammering at the gate: random taps and drags, with the mouse or a
// finger, anywhere on the screen or right on its keys, and random key presses
// (digits, Enter, Backspace, Escape, letters), until the gate closes or 40
// gestures have passed. At most one attempt in a hundred may get through.
TEST_F(Host, RandomTapsAndDragsRarelyPassTheGate) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1024), y(0, 768), unit(0, 1);
    std::vector<engine::Rect> keys = {layout::kGateClear, layout::kGateOk, layout::kGateCancel};
    for (int d = 0; d <= 9; ++d) keys.push_back(layout::gateKey(d));
    std::uniform_int_distribution<std::size_t> pickKey(0, keys.size() - 1);
    const auto point = [&]() -> engine::Vec2 {
        if (unit(random) < 0.5f) return {x(random), y(random)};
        const engine::Rect& k = keys[pickKey(random)];
        return {k.minX() + unit(random) * k.size.width, k.minY() + unit(random) * k.size.height};
    };
    std::vector<SDL_Keycode> keyboard = {SDLK_RETURN, SDLK_KP_ENTER, SDLK_BACKSPACE, SDLK_ESCAPE,
                                         SDLK_SPACE,  SDLK_a,        SDLK_q,         SDLK_LEFT};
    for (int d = 0; d <= 9; ++d) {
        keyboard.push_back(SDLK_0 + d);
        keyboard.push_back(d == 0 ? SDLK_KP_0 : SDLK_KP_1 + d - 1);
    }
    std::uniform_int_distribution<std::size_t> pickKeyboard(0, keyboard.size() - 1);
    constexpr int kAttempts = 10000;
    int passed = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        askByTap("share");
        ASSERT_EQ(host_.card(), CardKind::Gate);
        for (int gesture = 0; gesture < 40 && host_.card() == CardKind::Gate; ++gesture) {
            if (unit(random) < 0.3f) {  // a key
                key(keyboard[pickKeyboard(random)]);
                continue;
            }
            const Pointer pointer = unit(random) < 0.5f ? Pointer::Mouse : Pointer::Finger;
            engine::Vec2 p = point();
            sendAt(pointer, Phase::Down, p);
            if (unit(random) < 0.4f) {  // a drag
                const int moves = 1 + static_cast<int>(unit(random) * 5);
                for (int m = 0; m < moves; ++m) {
                    p = point();
                    sendAt(pointer, Phase::Move, p);
                }
            }
            sendAt(pointer, Phase::Up, p);
        }
        if (host_.card() == CardKind::Page) ++passed;
        while (host_.card() != CardKind::None) back();
    }
    EXPECT_LE(passed, kAttempts / 100) << passed << " of " << kAttempts << " got through";
    RecordProperty("passed", passed);
}

// The keyboard types on the gate's keypad: digits (top row or number pad),
// Enter for OK, Backspace for Clear; Escape cancels.
TEST_F(Host, TheKeyboardTypesOnTheGate) {
    const auto digits = [](int n, bool pad) {
        std::vector<SDL_Keycode> keys;
        for (char c : std::to_string(n)) {
            const int d = c - '0';
            keys.push_back(!pad ? SDLK_0 + d : d == 0 ? SDLK_KP_0 : SDLK_KP_1 + d - 1);
        }
        return keys;
    };
    struct Case {
        const char* name;
        std::function<std::vector<SDL_Keycode>(int answer)> keys;
        CardKind after;
        const char* entry;  // what is typed at the end, if the gate is still up
    };
    const std::vector<Case> cases = {
        {"top row and Return",
         [&](int a) {
             auto k = digits(a, false);
             k.push_back(SDLK_RETURN);
             return k;
         },
         CardKind::Page, ""},
        {"number pad and its Enter",
         [&](int a) {
             auto k = digits(a, true);
             k.push_back(SDLK_KP_ENTER);
             return k;
         },
         CardKind::Page, ""},
        {"a typo cleared with Backspace",
         [&](int a) {
             auto k = digits(a + 1, false);
             k.push_back(SDLK_BACKSPACE);
             for (SDL_Keycode d : digits(a, false)) k.push_back(d);
             k.push_back(SDLK_RETURN);
             return k;
         },
         CardKind::Page, ""},
        {"a wrong sum",
         [&](int a) {
             auto k = digits(a + 1, false);
             k.push_back(SDLK_RETURN);
             return k;
         },
         CardKind::None, ""},
        {"Backspace on an empty keypad stays",
         [](int) {
             return std::vector<SDL_Keycode>{SDLK_BACKSPACE, SDLK_BACKSPACE};
         },
         CardKind::Gate, ""},
        {"letters type nothing",
         [](int) {
             return std::vector<SDL_Keycode>{SDLK_a, SDLK_7, SDLK_z, SDLK_SPACE};
         },
         CardKind::Gate, "7"},
        {"Escape cancels",
         [](int) {
             return std::vector<SDL_Keycode>{SDLK_1, SDLK_ESCAPE};
         },
         CardKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        askByTap("share");
        ASSERT_EQ(host_.card(), CardKind::Gate);
        for (SDL_Keycode k : c.keys(host_.gateTask().answer())) EXPECT_TRUE(key(k));
        EXPECT_EQ(host_.card(), c.after);
        if (c.after == CardKind::Gate) {
            EXPECT_EQ(host_.gateEntry(), c.entry);
        }
        while (host_.card() != CardKind::None) back();
    }
}

// tools/screenshots answers a scripted window's first gate without seeing it.
TEST_F(Host, AScriptedWindowsFirstGateAsksFourteenPlusNine) {
    host_.seedGate(tovimo::shell::kScriptedGateSeed);
    askByTap("parents_corner");
    EXPECT_EQ(host_.gateTask().question(), "What is fourteen plus nine?");
}

// The gate says "ask a grown-up" as it opens, when the assets have that line.
TEST_F(Host, TheGateSpeaksItsLineWhenTheAssetsHaveIt) {
    // A copy: useAsAssetFolder below changes the string assetFolder() returns.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string before = engine::assetFolder();
    for (const bool have : {true, false}) {
        SCOPED_TRACE(have ? "with the line" : "without it");
        tovimo::test::TempFolder assets;
        if (have) std::ofstream(assets.path() + "/" + tovimo::shell::kGateVoice) << "mp3";
        tovimo::test::useAsAssetFolder(assets);
        TraceCapture capture;
        askByTap("parents_corner");
        ASSERT_EQ(host_.card(), CardKind::Gate);
        back();
        std::vector<std::string> played;
        for (const json& ev : capture.events({"sfx"})) played.push_back(ev.value("file", ""));
        EXPECT_EQ(played, have ? std::vector<std::string>{tovimo::shell::kGateVoice}
                               : std::vector<std::string>{});
        engine::setAssetFolder(before);
    }
}

TEST_F(Host, TheTraceHasEveryCardAndEveryGateOutcome) {
    TraceCapture capture;
    host_.request("exit_dialog");
    tap(Pointer::Mouse, layout::kExitStay);
    askByTap("more_games");
    answerRight(Pointer::Mouse);
    tap(Pointer::Mouse, layout::kPageOk);
    askByTap("share");
    back();
    askByTap("rate");
    answer(Pointer::Mouse, "0");
    host_.request("banner");
    host_.request("banner");
    const auto card = [](const char* op, const char* kind, const json& more = json::object()) {
        json ev = {{"ev", "card"}, {"op", op}, {"card", kind}};
        ev.update(more);
        return ev;
    };
    const auto gate = [](const char* op, const char* page, const json& more = json::object()) {
        json ev = {{"ev", "gate"}, {"op", op}, {"for", page}};
        ev.update(more);
        return ev;
    };
    const std::vector<json> expected = {
        card("show", "exit_dialog"),
        card("close", "exit_dialog", {{"how", "stay"}}),
        card("show", "gate", {{"page", "more_games"}}),
        gate("shown", "more_games"),
        gate("passed", "more_games"),
        card("close", "gate", {{"how", "passed"}}),
        card("show", "page", {{"page", "more_games"}}),
        card("close", "page", {{"how", "ok"}}),
        card("show", "gate", {{"page", "share"}}),
        gate("shown", "share"),
        gate("cancelled", "share", {{"why", "back"}}),
        card("close", "gate", {{"how", "back"}}),
        card("show", "gate", {{"page", "rate"}}),
        gate("shown", "rate"),
        gate("cancelled", "rate", {{"why", "wrong_answer"}}),
        card("close", "gate", {{"how", "wrong_answer"}}),
        card("show", "banner"),
    };
    EXPECT_EQ(capture.events({"card", "gate"}), expected);
}

// The parents' corner, behind the gate: its switches start at the host's
// defaults and are written to the store as they are switched.
TEST_F(Host, TheParentsCornerSwitchesTheFamilyOptions) {
    tovimo::test::TempFolder data;
    engine::SettingsStore::instance()->open(data.path());
    NativeHost native(false);
    engine::setHost(&native);
    ASSERT_TRUE(native.hasParentsCorner());

    native.openParentsCorner();
    ASSERT_EQ(host_.card(), CardKind::Gate) << "the corner needs no tap to ask for its gate";
    answerRight(Pointer::Finger);
    ASSERT_EQ(host_.card(), CardKind::Corner);
    EXPECT_TRUE(familyOptions().readAloud);
    EXPECT_TRUE(familyOptions().letterSlots);
    EXPECT_FALSE(familyOptions().colourMarks);
    tap(Pointer::Finger, layout::kCornerReadAloud);
    tap(Pointer::Mouse, layout::kCornerColourMarks);
    const engine::FamilyOptions now = familyOptions();
    EXPECT_FALSE(now.readAloud);
    EXPECT_TRUE(now.letterSlots);
    EXPECT_TRUE(now.colourMarks);
    // Written and flushed at once.
    const std::string file = tovimo::test::readText(data.path() + "/settings.xml");
    EXPECT_NE(file.find("key=\"family_read_aloud\" value=\"0\""), std::string::npos) << file;
    EXPECT_NE(file.find("key=\"family_colour_marks\" value=\"1\""), std::string::npos) << file;
    tap(Pointer::Mouse, layout::kCornerDone);
    EXPECT_EQ(host_.card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));

    engine::setHost(nullptr);
    engine::SettingsStore::instance()->reset();
}

// The native host: what each request answers and shows, and its trace.
TEST_F(Host, TheNativeHostAnswersAsThePhonesHostClassWould) {
    struct Case {
        const char* method;
        const char* sig;
        bool ok;
    };
    const Case cases[] = {
        {"getScaleLevel", "()F", true},   {"Submit_Score", "(J)V", true},
        {"showLeaderboard", "()V", true}, {"noSuchMethod", "()V", false},
        {"getScaleLevel", "()V", false},  {"Submit_Score", "()V", false},
    };
    NativeHost desktop(false);
    TraceCapture capture;
    std::vector<json> expected;
    for (const Case& c : cases) {
        const engine::HostAnswer a = desktop.call({c.method, c.sig, 5});
        EXPECT_EQ(a.ok, c.ok) << c.method << c.sig;
        expected.push_back({{"ev", "host"}, {"method", c.method}, {"sig", c.sig}});
    }
    EXPECT_EQ(capture.events({"host"}), expected);
    EXPECT_EQ(desktop.call({"getScaleLevel", "()F"}).value, 1.0f);

    // No ads on the desktop host; the exit dialog and the gate as asked.
    desktop.call({"showFullAd", "()V"});
    EXPECT_EQ(host_.card(), CardKind::None);
    desktop.call({"moreGames", "()V"});
    EXPECT_EQ(host_.card(), CardKind::None) << "the game's own request shows no gate";
    host_.setHandlingUserInput(true);
    desktop.call({"shareFb", "()V"});
    host_.setHandlingUserInput(false);
    EXPECT_EQ(host_.card(), CardKind::Gate);
    EXPECT_EQ(host_.cardPage(), "share");
    back();
    desktop.call({"extiDialog", "()V"});
    EXPECT_EQ(host_.card(), CardKind::ExitDialog);
    back();

    const engine::FamilyOptions defaults = desktop.familyDefaults();
    EXPECT_TRUE(defaults.readAloud);
    EXPECT_TRUE(defaults.letterSlots);
    EXPECT_FALSE(defaults.colourMarks);
}

TEST_F(Host, TheDemoHostShowsAdsAndTheBannerOnceTheScaleIsKnown) {
    NativeHost demo(true);
    engine::trace::setClock(10.0);
    EXPECT_EQ(demo.call({"getScaleLevel", "()F"}).value, 1.0f);
    engine::trace::setClock(10.4);
    EXPECT_EQ(demo.call({"getScaleLevel", "()F"}).value, 1.0f);
    EXPECT_FALSE(host_.bannerShown());
    engine::trace::setClock(10.5);
    EXPECT_EQ(demo.call({"getScaleLevel", "()F"}).value, tovimo::shell::kDemoScale);
    EXPECT_TRUE(host_.bannerShown());
    engine::trace::setClock(0.0);
    for (const char* ad : {"showFullAd", "showChartboost_FULLAD", "AppLovin_FullAd"}) {
        demo.call({ad, "()V"});
        EXPECT_EQ(host_.card(), CardKind::FullAd) << ad;
        run(kAdCloseDelay + kFrame);
        back();
        EXPECT_EQ(host_.card(), CardKind::None) << ad;
    }
}

// --- contrast, measured on shots of the cards -------------------------------

double luminance(tovimo::test::Rgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(tovimo::test::Rgb a, tovimo::test::Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int key(tovimo::test::Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}
tovimo::test::Rgb rgb(int k) {
    return {k >> 16 & 255, k >> 8 & 255, k & 255};
}

// For every text of the card on `canvas`: what is behind it (the commonest
// colour of the ring just outside its box) against the text's own colour
// (the colour inside the box, seen on enough pixels, that stands out most).
void expectReadableTexts(const tovimo::test::Canvas& canvas, const DesktopHost& host,
                         const std::string& card) {
    ASSERT_FALSE(host.drawnTexts().empty()) << card;
    for (const DesktopHost::DrawnText& t : host.drawnTexts()) {
        const int x0 = static_cast<int>(t.box.minX()), x1 = static_cast<int>(t.box.maxX());
        const int y0 = static_cast<int>(768 - t.box.maxY()),
                  y1 = static_cast<int>(768 - t.box.minY());
        std::map<int, int> ring, inside;
        for (int y = y0 - 3; y <= y1 + 3; ++y) {
            for (int x = x0 - 3; x <= x1 + 3; ++x) {
                if (x < 0 || y < 0 || x >= canvas.width() || y >= canvas.height()) continue;
                const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                ++(in ? inside : ring)[key(canvas.at(x, y))];
            }
        }
        const auto back = std::max_element(ring.begin(), ring.end(), [](auto& a, auto& b) {
                              return a.second < b.second;
                          })->first;
        double best = 1.0;
        for (const auto& [colour, n] : inside)
            if (n >= 12) best = std::max(best, contrast(rgb(colour), rgb(back)));
        EXPECT_GE(best, 4.5) << card << ": \"" << t.text << "\"";
    }
}

TEST_F(Host, EveryTextOnTheCardsStandsOutByAtLeastFourAndAHalfToOne) {
    tovimo::test::TempFolder data;
    engine::SettingsStore::instance()->open(data.path());
    engine::setAssetFolder(TOVIMO_ASSETS_DIR);
    const auto shoot = [&](const std::string& name) {
        tovimo::test::Canvas canvas;
        // A busy game behind the cards: stripes of light and dark.
        for (int i = 0; i < 16; ++i)
            canvas.renderer().fillRect(
                {static_cast<float>(i * 64), 0, 64, 768},
                i % 2 ? engine::Color4B{250, 250, 250, 255} : engine::Color4B{20, 120, 200, 255});
        host_.draw(canvas.renderer());
        expectReadableTexts(canvas, host_, name);
        // CARD_SHOTS=DIR keeps the shots, for looking at a failure.
        if (const char* d = std::getenv("CARD_SHOTS"))
            canvas.save(std::string(d) + "/" + name + ".png");
    };
    host_.request("banner");
    shoot("banner");
    host_.request("exit_dialog");
    shoot("exit dialog");
    back();
    askByTap("share");
    tap(Pointer::Mouse, layout::gateKey(4));
    shoot("gate");
    back();
    askByTap("rate");
    answerRight(Pointer::Mouse);
    shoot("page");
    back();
    host_.request("full_ad");
    shoot("ad, counting down");
    run(kAdCloseDelay + kFrame);
    shoot("ad");
    back();
    host_.request("parents_corner");
    answerRight(Pointer::Mouse);
    shoot("parents' corner, off");
    tap(Pointer::Mouse, layout::kCornerReadAloud);
    shoot("parents' corner, on");
    back();
    engine::SettingsStore::instance()->reset();
}

// Stay and Leave differ in more than colour: their faces are drawn in
// different shapes (filled and outlined), each with its own mark.
TEST_F(Host, StayAndLeaveDifferInShapeNotOnlyInColour) {
    engine::setAssetFolder(TOVIMO_ASSETS_DIR);
    tovimo::test::Canvas canvas;
    host_.request("exit_dialog");
    host_.draw(canvas.renderer());
    // Grey levels only: what someone who cannot tell red from green sees.
    const auto grey = [&](int x, int y) {
        const tovimo::test::Rgb c = canvas.at(x, y);
        return static_cast<int>(luminance(c) * 255);
    };
    int differ = 0, total = 0;
    const engine::Rect a = layout::kExitStay, b = layout::kExitLeave;
    for (int dy = 6; static_cast<float>(dy) < a.size.height - 6; dy += 2) {
        for (int dx = 6; dx < 70; dx += 2) {
            const int ya = static_cast<int>(768 - a.maxY()) + dy;
            const int yb = static_cast<int>(768 - b.maxY()) + dy;
            const int ga = grey(static_cast<int>(a.minX()) + dx, ya);
            const int gb = grey(static_cast<int>(b.minX()) + dx, yb);
            ++total;
            if (std::abs(ga - gb) > 60) ++differ;
        }
    }
    EXPECT_GT(differ, total / 2) << "the faces and marks look alike in grey";
}

}  // namespace
