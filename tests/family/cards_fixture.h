// tests/family/cards_fixture.h - the family layer in this process, driven as
// a person drives it: taps and keys through the engine's event dispatcher
// (design points turned into view pixels of a 1024 x 768 view), frames of
// 1/60 s of game clock.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/events/events.h"
#include "engine/platform/keys.h"
#include "screens/family/family_layer.h"

namespace tovimo::test {

class Cards : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    using CardKind = family::CardKind;
    using Control = family::Control;

    void SetUp() override {
        engine::Director::instance().reset();
        family::HostAbilities abilities;
        abilities.leave = [this] { ++leaves_; };
        abilities.setGameCovered = [this](bool c) { covered_.push_back(c); };
        abilities.openPage = [this](const std::string& page) {
            opened_.push_back(page);
            return opensPages_;
        };
        cards_ = std::make_unique<family::FamilyLayer>(std::move(abilities));
        cards_->seedGate(20240611);
        // Above the cards, a listener that neither claims nor swallows: what
        // it asks for, it asks during a person's tap.
        engine::Node* asker = engine::Node::create();
        engine::Director::instance().overlay()->addChild(asker, 100);
        engine::TouchListener l;
        l.onBegan = [this](const engine::Touch&) {
            if (!ask_.empty()) cards_->request(ask_);
            ask_.clear();
            return false;
        };
        engine::EventDispatcher::instance().addTouchListener(asker, std::move(l));
    }
    void TearDown() override {
        cards_.reset();
        engine::Director::instance().reset();
    }

    static engine::Vec2 view(engine::Vec2 design) { return {design.x, 768 - design.y}; }
    void down(engine::Vec2 p) {
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Began, view(p));
    }
    void moveTo(engine::Vec2 p) {
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Moved, view(p));
    }
    void up(engine::Vec2 p) {
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Ended, view(p));
    }
    void tapAt(engine::Vec2 p) {
        down(p);
        up(p);
    }
    // Taps the middle of a control of the card shown now.
    void tap(Control c) {
        const auto box = cards_->boxOf(c);
        ASSERT_TRUE(box) << "no such button on the card";
        tapAt({box->midX(), box->midY()});
    }
    void key(engine::KeyCode code) {
        engine::EventDispatcher::instance().dispatchKey(code, true);
        engine::EventDispatcher::instance().dispatchKey(code, false);
    }
    void back() { key(engine::KeyCode::Back); }
    // A request made while a person's tap is delivered (a corner of the
    // screen that no card has a button in).
    void askByTap(const std::string& word) {
        ask_ = word;
        tapAt({1, 1});
    }
    static Control digit(int d) {
        return static_cast<Control>(static_cast<int>(Control::Digit0) + d);
    }
    // Types `text` on the gate's keypad, then OK.
    void answer(const std::string& text) {
        for (char c : text) tap(digit(c - '0'));
        tap(Control::Ok);
    }
    void answerRight() { answer(std::to_string(cards_->gateTask().answer())); }
    void run(double seconds) {
        for (long i = 0; i < std::lround(seconds * 60); ++i)
            engine::Director::instance().stepFrame(kFrame);
    }

    std::unique_ptr<family::FamilyLayer> cards_;
    std::vector<bool> covered_;
    std::vector<std::string> opened_;
    bool opensPages_ = false;
    int leaves_ = 0;
    std::string ask_;
};

}  // namespace tovimo::test
