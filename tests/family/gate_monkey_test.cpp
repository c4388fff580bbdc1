// Monkeys at the real gate: random taps, drags and keys through the engine's
// input path, and a grown-up's guess typed again and again. Each opening is
// one gate asked for; a locked gate's clock runs down on the game clock
// between openings.
#include <random>
#include <string>
#include <vector>

#include "tests/family/cards_fixture.h"

namespace gate_monkey_test {

using CardKind = tovimo::family::CardKind;
using Control = tovimo::family::Control;
using engine::KeyCode;

class GateMonkey : public tovimo::test::Cards {
protected:
    // Asks for a gate, with the clock of the last lock run down first.
    void open() {
        if (cards_->gateLockedFor() > 0)
            engine::Director::instance().stepFrame(cards_->gateLockedFor());
        cards_->request("parents_corner");
        ASSERT_EQ(cards_->card(), CardKind::Gate);
    }
    // Whether the opening got through; the cards are closed again after.
    bool closeAll() {
        const bool passed = cards_->card() == CardKind::Corner;
        while (cards_->card() != CardKind::None) {
            if (cards_->boxOf(Control::NotNow)) {
                tap(Control::NotNow);
            } else {
                back();
            }
        }
        // One frame: what the cards built and dropped is freed.
        engine::Director::instance().stepFrame(kFrame);
        return passed;
    }
    bool gateOpen() const {
        return cards_->card() == CardKind::Gate && cards_->gateLockedFor() == 0;
    }
};

// A child hammering at the gate: taps and drags anywhere or right on its
// keys, and key presses (digits, Enter, Back, Space, letters, arrows), until
// the gate closes or locks, or 60 gestures have passed.
TEST_F(GateMonkey, RandomInputPassesAtMostOnceInTenThousandOpenings) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(0, 1024), y(0, 768), unit(0, 1);
    std::vector<KeyCode> keyboard = {KeyCode::Enter, KeyCode::Back,        KeyCode::Space,
                                     KeyCode::Left,  engine::letterKey(0), engine::letterKey(16)};
    for (int d = 0; d <= 9; ++d) keyboard.push_back(engine::digitKey(d));
    std::uniform_int_distribution<std::size_t> pickKey(0, keyboard.size() - 1);
    const auto point = [&]() -> engine::Vec2 {
        const auto buttons = cards_->buttons();
        if (unit(random) < 0.5f || buttons.empty()) return {x(random), y(random)};
        const engine::Rect& k =
            buttons[std::uniform_int_distribution<std::size_t>(0, buttons.size() - 1)(random)].box;
        return {k.minX() + unit(random) * k.size.width, k.minY() + unit(random) * k.size.height};
    };
    constexpr int kOpenings = 20000;
    int passed = 0;
    for (int opening = 0; opening < kOpenings; ++opening) {
        open();
        for (int gesture = 0; gesture < 60 && gateOpen(); ++gesture) {
            if (unit(random) < 0.3f) {
                key(keyboard[pickKey(random)]);
                continue;
            }
            engine::Vec2 p = point();
            down(p);
            if (unit(random) < 0.3f) {  // a drag
                const int moves = 1 + static_cast<int>(unit(random) * 4);
                for (int m = 0; m < moves; ++m) moveTo(p = point());
            }
            up(p);
        }
        if (closeAll()) ++passed;
    }
    RecordProperty("passed", passed);
    RecordProperty("openings", kOpenings);
    std::printf("random input: %d of %d openings passed the gate\n", passed, kOpenings);
    EXPECT_LE(passed * 10000, kOpenings) << passed << " of " << kOpenings << " got through";
}

// A guess learnt by heart (or the answer of one gate seen once), typed at
// every opening until the gate locks.
TEST_F(GateMonkey, OneAnswerTypedAgainAndAgainPassesAtMostOnceInAThousand) {
    constexpr int kOpenings = 10000;
    // The smallest answer, and the answer of a scripted run's first gate.
    for (const int guess : {tovimo::family::kGateFirstAnswer, 28139}) {
        int passed = 0;
        for (int opening = 0; opening < kOpenings; ++opening) {
            open();
            while (gateOpen()) answer(std::to_string(guess));
            if (closeAll()) ++passed;
        }
        RecordProperty("passed_" + std::to_string(guess), passed);
        std::printf("the answer %d typed again and again: %d of %d openings passed\n", guess,
                    passed, kOpenings);
        EXPECT_LE(passed * 1000, kOpenings) << guess << ": " << passed << " of " << kOpenings;
    }
}

}  // namespace gate_monkey_test
