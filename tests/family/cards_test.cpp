// The family layer's cards driven through the engine's input path: what a
// tap and a key do on each card, what the gate lets through, the queue, the
// trace, where everything is, and what the corner says when a save fails.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/family_options.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "host/family/family_host.h"
#include "tests/family/cards_fixture.h"
#include "tests/support/headless_run.h"
#include "tests/support/trace_capture.h"

namespace cards_test {

using tovimo::family::kAdCloseDelay;
using tovimo::family::kGateLockSeconds;
using tovimo::family::kMinButtonSide;
using tovimo::test::json;
using CardKind = tovimo::family::CardKind;
using Control = tovimo::family::Control;
using engine::KeyCode;

class CardsTest : public tovimo::test::Cards {};

TEST_F(CardsTest, LeaveInTheExitDialogLeavesAndStayOnlyCloses) {
    cards_->request("exit_dialog");
    ASSERT_EQ(cards_->card(), CardKind::ExitDialog);
    tap(Control::Stay);
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(leaves_, 0);
    cards_->request("exit_dialog");
    tap(Control::Leave);
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(leaves_, 1);
    EXPECT_TRUE(covered_.empty()) << "the dialog does not cover the game";
}

TEST_F(CardsTest, TheGateOpensThePageOnlyForTheRightAnswer) {
    askByTap("rate");
    ASSERT_EQ(cards_->card(), CardKind::Gate);
    // Erase starts the entry again; the right answer then opens the page.
    tap(digit(9));
    tap(Control::Erase);
    EXPECT_EQ(cards_->gateEntry(), "");
    answerRight();
    ASSERT_EQ(cards_->card(), CardKind::Page);
    EXPECT_EQ(cards_->cardPage(), "rate");
    EXPECT_EQ(opened_, (std::vector<std::string>{"rate"})) << "the host was asked first";
    tap(Control::PageOk);
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));

    // A host that opens pages itself: no page card after the gate.
    opensPages_ = true;
    askByTap("share");
    answerRight();
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(opened_.back(), "share");
}

// One wrong answer keeps the task and clears the entry; the second locks the
// gate for its time on the game clock, paused game or not, and every gate
// asked for meanwhile shows the clock, without a keypad.
TEST_F(CardsTest, TwoWrongAnswersLockTheGateForItsTime) {
    askByTap("share");
    const tovimo::family::GateTask task = cards_->gateTask();
    const std::string wrong = std::to_string(task.answer() + 1);
    answer(wrong);
    EXPECT_EQ(cards_->card(), CardKind::Gate);
    EXPECT_EQ(cards_->gateEntry(), "");
    EXPECT_EQ(cards_->gateTask().a, task.a) << "the same task again";
    answer(wrong);
    EXPECT_DOUBLE_EQ(cards_->gateLockedFor(), kGateLockSeconds);
    EXPECT_FALSE(cards_->boxOf(Control::Ok)) << "no keypad while locked";
    // Typing the right answer now does nothing.
    for (char c : std::to_string(task.answer())) key(engine::digitKey(c - '0'));
    key(KeyCode::Enter);
    EXPECT_EQ(cards_->card(), CardKind::Gate);
    tap(Control::NotNow);
    EXPECT_EQ(cards_->card(), CardKind::None);

    engine::Director::instance().pause();
    run(kGateLockSeconds / 2);
    askByTap("rate");
    EXPECT_GT(cards_->gateLockedFor(), 0.0);
    EXPECT_FALSE(cards_->boxOf(digit(1)));
    run(kGateLockSeconds / 2 + kFrame);
    EXPECT_EQ(cards_->gateLockedFor(), 0.0);
    ASSERT_TRUE(cards_->boxOf(digit(1))) << "the keypad is back once the clock has run down";
    answerRight();
    EXPECT_EQ(cards_->card(), CardKind::Page);
}

TEST_F(CardsTest, TheAdClosesOnlyOnceItsCloseButtonIsThere) {
    cards_->request("full_ad");
    EXPECT_FALSE(cards_->boxOf(Control::AdClose));
    back();
    run(kAdCloseDelay - 0.1);
    EXPECT_EQ(cards_->card(), CardKind::FullAd) << "no close button yet";
    // The game is paused under the ad; the ad's clock still runs.
    engine::Director::instance().pause();
    run(0.1 + kFrame);
    tap(Control::AdClose);
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));
}

// A touch that leaves the button it went down on never presses it, even
// when it comes back or lets go on another button.
TEST_F(CardsTest, APressThatWandersOffPressesNothing) {
    cards_->request("exit_dialog");
    const engine::Rect stay = *cards_->boxOf(Control::Stay);
    const engine::Rect leave = *cards_->boxOf(Control::Leave);
    struct Case {
        const char* name;
        std::vector<engine::Vec2> moves;
        engine::Rect up;
    };
    const Case cases[] = {
        {"off and back", {{stay.midX(), stay.maxY() + 40}, {stay.midX(), stay.midY()}}, stay},
        {"just past the edge", {{stay.maxX() + 2, stay.midY()}}, stay},
        {"onto the other button", {{leave.midX(), leave.midY()}}, leave},
    };
    for (const Case& c : cases) {
        down({stay.midX(), stay.midY()});
        for (engine::Vec2 p : c.moves) moveTo(p);
        up({c.up.midX(), c.up.midY()});
        EXPECT_EQ(cards_->card(), CardKind::ExitDialog) << c.name;
        EXPECT_EQ(leaves_, 0) << c.name;
    }
    // Moving within the button is still a press.
    down({stay.midX(), stay.midY()});
    moveTo({stay.minX() + 5, stay.minY() + 5});
    up({stay.minX() + 5, stay.minY() + 5});
    EXPECT_EQ(cards_->card(), CardKind::None);
}

TEST_F(CardsTest, RequestsWaitInOrderAndRepeatsAreDropped) {
    cards_->request("exit_dialog");
    cards_->request("full_ad");
    cards_->request("full_ad");
    askByTap("share");
    EXPECT_EQ(cards_->waiting(), 2u);
    tap(Control::Stay);
    EXPECT_EQ(cards_->card(), CardKind::FullAd);
    run(kAdCloseDelay + kFrame);
    tap(Control::AdClose);
    EXPECT_EQ(cards_->card(), CardKind::Gate);
    EXPECT_EQ(cards_->waiting(), 0u);
}

TEST_F(CardsTest, OnlyAPersonsRequestForAnOutsidePageShowsTheGate) {
    for (const char* word : {"share", "rate", "more_games"}) {
        // The game's own request (the main screen's more-games call): nothing.
        cards_->request(word);
        EXPECT_EQ(cards_->card(), CardKind::None) << word;
        EXPECT_EQ(cards_->waiting(), 0u) << word;
        askByTap(word);
        EXPECT_EQ(cards_->card(), CardKind::Gate) << word;
        tap(Control::NotNow);
        EXPECT_EQ(cards_->card(), CardKind::None) << word;
    }
    cards_->request("parents_corner");
    EXPECT_EQ(cards_->card(), CardKind::Gate) << "the corner's own entry asks for its gate";
}

// Keys act as they come up; while a card is up the game hears none, and the
// release of the key that closed a card does not reach it either.
TEST_F(CardsTest, KeysTypeOnTheGateAndNeverReachTheGameBehindACard) {
    std::vector<std::string> heard;
    engine::Scene* scene = engine::Scene::create();
    engine::Director::instance().runWithScene(scene);
    run(kFrame);
    engine::KeyboardListener game;
    game.onKeyPressed = [&](KeyCode k) { heard.push_back("down " + std::to_string(int(k))); };
    game.onKeyReleased = [&](KeyCode k) { heard.push_back("up " + std::to_string(int(k))); };
    engine::EventDispatcher::instance().addKeyboardListener(scene, std::move(game));
    const auto press = [](KeyCode k, bool down) {
        engine::EventDispatcher::instance().dispatchKey(k, down);
    };
    const auto typed = [](int n) {
        std::vector<KeyCode> keys;
        for (char c : std::to_string(n)) keys.push_back(engine::digitKey(c - '0'));
        return keys;
    };
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;  // pressed and released one by one, given the answer
        bool typo;                  // start with a wrong digit, erased by Back
        CardKind after;
        const char* entry;
    };
    const std::vector<Case> cases = {
        {"digits and Enter", {}, false, CardKind::Page, ""},
        {"a typo erased with Back", {}, true, CardKind::Page, ""},
        {"letters type nothing",
         {engine::letterKey(0), engine::digitKey(7), KeyCode::Space},
         false,
         CardKind::Gate,
         "7"},
        {"Back with nothing typed cancels", {KeyCode::Back}, false, CardKind::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        askByTap("share");
        ASSERT_EQ(cards_->card(), CardKind::Gate);
        std::vector<KeyCode> keys = c.keys;
        if (keys.empty()) {
            if (c.typo) keys = {engine::digitKey(1), KeyCode::Back};
            for (KeyCode k : typed(cards_->gateTask().answer())) keys.push_back(k);
            keys.push_back(KeyCode::Enter);
        }
        for (KeyCode k : keys) {
            press(k, true);
            press(k, false);
        }
        EXPECT_EQ(cards_->card(), c.after);
        if (c.after == CardKind::Gate) {
            EXPECT_EQ(cards_->gateEntry(), c.entry);
        }
        while (cards_->card() != CardKind::None) back();
    }
    // Overlapping key presses: the second comes up after the first redrew the gate.
    askByTap("share");
    press(engine::digitKey(1), true);
    press(engine::digitKey(2), true);
    press(engine::digitKey(1), false);
    press(engine::digitKey(2), false);
    EXPECT_EQ(cards_->gateEntry(), "12");
    // Escape held over the closing gate: its repeats die with the gate.
    press(KeyCode::Back, true);
    press(KeyCode::Back, false);  // erases
    press(KeyCode::Back, true);
    press(KeyCode::Back, false);  // cancels
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_TRUE(heard.empty()) << heard.front();
    // With no card, keys are the game's again.
    press(KeyCode::Back, true);
    EXPECT_EQ(heard.size(), 1u);
    // A card that came up while a key was held does not act on its release.
    askByTap("share");
    press(KeyCode::Back, false);
    EXPECT_EQ(cards_->card(), CardKind::Gate);
}

TEST_F(CardsTest, EachGateAsksANewTaskInWordsWithAFiveDigitAnswer) {
    std::map<int, int> answers;
    std::set<std::string> questions;
    for (int i = 0; i < 200; ++i) {
        askByTap("share");
        const tovimo::family::GateTask& t = cards_->gateTask();
        ++answers[t.answer()];
        const std::vector<std::string> lines = t.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "What is");
        EXPECT_EQ(lines[1], tovimo::family::numberWords(t.a));
        EXPECT_EQ(lines[2], "minus " + tovimo::family::numberWords(t.b) + "?");
        questions.insert(lines[1] + " " + lines[2]);
        EXPECT_GE(t.answer(), tovimo::family::kGateFirstAnswer);
        EXPECT_LT(t.answer(), tovimo::family::kGateFirstAnswer + tovimo::family::kGateAnswers);
        EXPECT_GE(t.b, 11);
        EXPECT_LE(t.b, 99);
        back();
    }
    EXPECT_GT(answers.size(), 180u);
    EXPECT_GT(questions.size(), 190u);
    struct Words {
        int n;
        const char* words;
    };
    const Words table[] = {{13, "thirteen"},
                           {40, "forty"},
                           {21, "twenty-one"},
                           {100, "one hundred"},
                           {105, "one hundred and five"},
                           {1000, "one thousand"},
                           {1042, "one thousand and forty-two"},
                           {1999, "one thousand nine hundred and ninety-nine"},
                           {98765, "ninety-eight thousand seven hundred and sixty-five"},
                           {40010, "forty thousand and ten"}};
    for (const Words& w : table) EXPECT_EQ(tovimo::family::numberWords(w.n), w.words);
}

// tools/screenshots answers a scripted run's first gate without seeing it.
TEST_F(CardsTest, AScriptedRunsFirstGateAsksTheTaskTheScreenshotsType) {
    cards_->seedGate(tovimo::family::kScriptedGateSeed);
    cards_->request("parents_corner");
    EXPECT_EQ(
        cards_->gateTask().lines(),
        (std::vector<std::string>{"What is", "twenty-eight thousand one hundred and eighty-seven",
                                  "minus forty-eight?"}));
    EXPECT_EQ(cards_->gateTask().answer(), 28139);
}

TEST_F(CardsTest, TheTraceHasEveryCardAndEveryGateOutcome) {
    tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);
    cards_->request("exit_dialog");
    tap(Control::Stay);
    askByTap("more_games");
    answerRight();
    tap(Control::PageOk);
    askByTap("share");
    back();
    askByTap("rate");
    tap(Control::NotNow);
    askByTap("rate");
    answer("0");
    answer("0");
    tap(Control::NotNow);
    cards_->request("banner");
    cards_->request("banner");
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
        gate("cancelled", "rate", {{"why", "not_now"}}),
        card("close", "gate", {{"how", "not_now"}}),
        card("show", "gate", {{"page", "rate"}}),
        gate("shown", "rate"),
        gate("locked", "rate"),
        gate("cancelled", "rate", {{"why", "not_now"}}),
        card("close", "gate", {{"how", "not_now"}}),
        card("show", "banner"),
    };
    std::vector<json> got;
    for (json ev : capture.events()) {
        if (ev.value("ev", "") != "card" && ev.value("ev", "") != "gate") continue;
        ev.erase("t");
        got.push_back(ev);
    }
    EXPECT_EQ(got, expected);
}

// Every card and button lies in the design space, every button is big
// enough for a grown-up's finger and apart from the others, and every text
// is on its card.
TEST_F(CardsTest, EveryCardFitsTheScreenAndEveryButtonIsBigEnough) {
    const engine::Rect screen{0, 0, 1024, 768};
    const auto inside = [](const engine::Rect& in, const engine::Rect& r) {
        return r.minX() >= in.minX() && r.maxX() <= in.maxX() && r.minY() >= in.minY() &&
               r.maxY() <= in.maxY();
    };
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() &&
               b.minY() < a.maxY();
    };
    const auto check = [&](const std::string& name) {
        SCOPED_TRACE(name);
        const engine::Rect card = cards_->cardBox();
        EXPECT_TRUE(inside(screen, card));
        const auto buttons = cards_->buttons();
        EXPECT_FALSE(buttons.empty());
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const engine::Rect& b = buttons[i].box;
            EXPECT_GE(std::min(b.size.width, b.size.height), kMinButtonSide);
            EXPECT_TRUE(inside(card, b));
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(overlap(b, buttons[j].box)) << i << " and " << j;
        }
        // A text is a button's own words, or clear of every button.
        for (const auto& t : cards_->texts()) {
            EXPECT_TRUE(inside(card, t.box)) << "\"" << t.text << "\"";
            const bool onOne = std::any_of(buttons.begin(), buttons.end(),
                                           [&](const auto& b) { return inside(b.box, t.box); });
            if (onOne) continue;
            for (const auto& b : buttons)
                EXPECT_FALSE(overlap(b.box, t.box))
                    << "\"" << t.text << "\" runs into " << tovimo::family::controlName(b.control);
        }
    };
    engine::SettingsStore::instance()->openInMemory("a test without a disk");
    cards_->request("exit_dialog");
    check("exit dialog");
    back();
    askByTap("share");
    tap(digit(4));
    check("gate");
    answer("0");
    answer("0");
    check("locked gate");
    back();
    run(kGateLockSeconds + kFrame);
    askByTap("rate");
    answerRight();
    check("page");
    back();
    cards_->request("full_ad");
    run(kAdCloseDelay + kFrame);
    check("ad");
    back();
    cards_->request("parents_corner");
    answerRight();
    tap(static_cast<Control>(static_cast<int>(Control::Switch0)));
    ASSERT_TRUE(cards_->saveFailed());
    check("parents' corner, with a save that failed");
    tap(Control::Progress);
    check("progress");
    tap(Control::Done);
    tap(Control::StartOver);
    check("start over");
    tap(Control::KeepRecord);
    engine::SettingsStore::instance()->reset();
}

// The parents' corner, behind the gate: one switch per family option, each
// saved as it is switched; a save that fails is said in words (and a
// picture) and in the trace, and the choice lasts meanwhile.
TEST_F(CardsTest, TheCornerSwitchesTheOptionsAndSaysWhenASaveFailed) {
    tovimo::family::FamilyHost host(false);
    engine::setHost(&host);
    const std::string data = tovimo::test::makeTempDir();
    engine::SettingsStore::instance()->open(data);
    tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);

    host.openParentsCorner();
    answerRight();
    ASSERT_EQ(cards_->card(), CardKind::Corner);
    // A switch per option (adaptive practice last), Progress, Start over, Done.
    std::vector<std::string> names;
    for (const auto& b : cards_->buttons()) names.push_back(tovimo::family::controlName(b.control));
    EXPECT_EQ(names,
              (std::vector<std::string>{"switch:read_aloud", "switch:letter_slots",
                                        "switch:colour_marks", "switch:spelling_help",
                                        "switch:adaptive", "progress", "start_over", "done"}));
    const auto row = [](int i) {
        return static_cast<Control>(static_cast<int>(Control::Switch0) + i);
    };
    EXPECT_TRUE(familyOptions().readAloud);
    tap(row(0));
    EXPECT_FALSE(familyOptions().readAloud);
    EXPECT_FALSE(cards_->saveFailed());
    const auto says = [&](const std::string& words) {
        for (const auto& t : cards_->texts())
            if (t.text.find(words) != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(says("Not saved"));

    engine::SettingsStore::instance()->openInMemory("a full disk");
    tap(row(2));
    EXPECT_TRUE(familyOptions().colourMarks) << "the choice is in force anyway";
    EXPECT_TRUE(cards_->saveFailed());
    EXPECT_TRUE(says("Not saved"));
    EXPECT_TRUE(says("while the game is open"));
    std::vector<json> failed = capture.events("family");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].value("op", ""), "save_failed");
    EXPECT_EQ(failed[0].value("option", ""), "colour_marks");
    EXPECT_EQ(failed[0].value("on", false), true);

    // The disk is back: the next switch saves, and the note goes.
    engine::SettingsStore::instance()->open(data);
    tap(row(1));
    EXPECT_FALSE(cards_->saveFailed());
    EXPECT_FALSE(says("Not saved"));
    tap(Control::Done);
    EXPECT_EQ(cards_->card(), CardKind::None);
    EXPECT_EQ(covered_, (std::vector<bool>{true, false}));
    engine::setHost(nullptr);
    engine::SettingsStore::instance()->reset();
}

// The family host: what each request answers and shows, and its trace.
TEST_F(CardsTest, TheFamilyHostAnswersAsThePhonesHostClassWould) {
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
    tovimo::family::FamilyHost desktop(false);
    {
        tovimo::test::TraceCapture capture(tovimo::test::TraceCapture::Stderr::Quiet);
        std::vector<json> expected;
        for (const Case& c : cases) {
            const engine::HostAnswer a = desktop.call({c.method, c.sig, 5});
            EXPECT_EQ(a.ok, c.ok) << c.method << c.sig;
            expected.push_back({{"ev", "host"}, {"method", c.method}, {"sig", c.sig}});
        }
        std::vector<json> got = capture.events("host");
        for (json& ev : got) ev.erase("t");
        EXPECT_EQ(got, expected);
    }
    EXPECT_EQ(desktop.call({"getScaleLevel", "()F"}).value, 1.0f);
    desktop.call({"showFullAd", "()V"});
    EXPECT_EQ(cards_->card(), CardKind::None) << "no ads on the desktop host";
    desktop.call({"moreGames", "()V"});
    EXPECT_EQ(cards_->card(), CardKind::None) << "the game's own request shows no gate";
    desktop.call({"extiDialog", "()V"});
    EXPECT_EQ(cards_->card(), CardKind::ExitDialog);
    back();

    tovimo::family::FamilyHost demo(true);
    engine::trace::setClock(10.0);
    EXPECT_EQ(demo.call({"getScaleLevel", "()F"}).value, 1.0f);
    engine::trace::setClock(10.5);
    EXPECT_EQ(demo.call({"getScaleLevel", "()F"}).value, tovimo::family::kDemoScale);
    EXPECT_TRUE(cards_->bannerShown());
    engine::trace::setClock(0.0);
    for (const char* ad : {"showFullAd", "showChartboost_FULLAD", "AppLovin_FullAd"}) {
        demo.call({ad, "()V"});
        EXPECT_EQ(cards_->card(), CardKind::FullAd) << ad;
        run(kAdCloseDelay + kFrame);
        back();
        EXPECT_EQ(cards_->card(), CardKind::None) << ad;
    }
}

}  // namespace cards_test
