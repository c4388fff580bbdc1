// host/family/family_host.h - the host of a family's game, with no Java VM:
// the desktop window, a headless run with --host desktop|demo, and the
// browser page all answer the game's host calls with it.
//
// Answers the game's host requests (engine/host/host.h):
// - "desktop", what a family plays with: the exit dialog, and share, rate and
//   more-games pages behind the parental gate (cards of the family layer,
//   screens/family/family_layer.h). No ads, no banner; the scale factor is
//   1.0 (the whole screen is the game's).
// - "demo" also shows what the phone's host does: the scale factor is unknown
//   for the first half second of asking (1.0), then 0.9, which leaves the
//   bottom tenth to a banner; full-screen ads become cards.
// Promises:
// - Every request is written to the trace as a "host" event (method, sig),
//   exactly as the Java test hosts write theirs, before it is answered.
// - The methods of the phone's host activity answer {ok = true}; any other
//   method or signature answers {ok = false}, as a class without it would.
// - Cards go to the family layer (FamilyLayer::current()); with none a card
//   request is one log line.
// - Families start with read aloud and letter slots on, colour marks off;
//   the parents' corner is there (behind the gate).
#pragma once

#include "engine/host/host.h"

namespace tovimo::family {

class FamilyHost final : public engine::Host {
public:
    // `showsAds`: the demo host.
    explicit FamilyHost(bool showsAds) : showsAds_(showsAds) {}
    engine::HostAnswer call(const engine::HostRequest& request) override;
    engine::FamilyOptions familyDefaults() const override;
    bool hasParentsCorner() const override { return true; }
    void openParentsCorner() override;

private:
    float scaleLevel();
    bool showsAds_;
    double firstScaleAsk_ = -1.0;  // game clock of the first scale request
    bool bannerShown_ = false;
};

// The scale factor the demo host answers once it is known.
inline constexpr float kDemoScale = 0.9f;
// How long (game clock) the demo host answers 1.0 from its first scale request.
inline constexpr double kDemoScaleUnknownFor = 0.5;

}  // namespace tovimo::family
