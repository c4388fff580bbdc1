// The family layer in a headless run of the shell with a family host: the
// parents' corner reached from the panel, its gate answered by taps on its
// keypad, a switch and Done, all read back from the trace.
#include <string>
#include <vector>

#include "tests/family/cards_fixture.h"
#include "tests/support/headless_run.h"

namespace headless_cards_test {

using tovimo::test::json;
using Control = tovimo::family::Control;

class HeadlessCards : public tovimo::test::Cards {
protected:
    // "tap X Y" at the middle of a control of the card shown here.
    std::string tapLine(Control c) {
        const auto box = cards_->boxOf(c);
        EXPECT_TRUE(box);
        if (!box) return "";
        return "tap " + std::to_string(box->midX()) + " " + std::to_string(box->midY()) + "\n";
    }
};

TEST_F(HeadlessCards, TheGateAndTheCornerAnswerTapsInAScriptedRun) {
    // The same seed as a scripted run: this gate asks what the run's first
    // gate asks, and its buttons are where the run's are.
    cards_->seedGate(tovimo::family::kScriptedGateSeed);
    cards_->request("parents_corner");
    const std::string answer = std::to_string(cards_->gateTask().answer());
    std::string script =
        "wait 12.5\ntap 400 250\nwait 2.5\ntap 505 387\nwait 2.6\n"  // to an activity
        "tap 80 700\nwait 1.6\ntap 80 200\nwait 1.0\n";              // its panel's corner entry
    // A wrong answer first, then the right one, by taps.
    script += tapLine(digit(0)) + tapLine(Control::Ok) + "wait 0.2\n";
    for (char c : answer) script += tapLine(digit(c - '0')) + "wait 0.1\n";
    script += tapLine(Control::Ok) + "wait 0.5\n";
    cards_->seedGate(1);
    answerRight();
    ASSERT_EQ(cards_->card(), tovimo::family::CardKind::Corner);
    script += tapLine(Control::Switch0) + "wait 0.2\n" + tapLine(Control::Done) + "wait 0.5\n";

    tovimo::test::RunOptions options;
    options.host = "desktop";
    const tovimo::test::RunResult run = tovimo::test::runHeadless(script, options);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    std::vector<json> got;
    for (const json& ev : run.events) {
        const std::string kind = ev.value("ev", "");
        if (kind != "card" && kind != "gate") continue;
        json e = ev;
        e.erase("t");
        got.push_back(e);
    }
    const std::vector<json> expected = {
        {{"ev", "card"}, {"op", "show"}, {"card", "gate"}, {"page", "parents_corner"}},
        {{"ev", "gate"}, {"op", "shown"}, {"for", "parents_corner"}},
        {{"ev", "gate"}, {"op", "passed"}, {"for", "parents_corner"}},
        {{"ev", "card"}, {"op", "close"}, {"card", "gate"}, {"how", "passed"}},
        {{"ev", "card"}, {"op", "show"}, {"card", "parents_corner"}},
        {{"ev", "card"},
         {"op", "switch"},
         {"card", "parents_corner"},
         {"option", "read_aloud"},
         {"on", false}},
        {{"ev", "card"}, {"op", "close"}, {"card", "parents_corner"}, {"how", "done"}},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace headless_cards_test
