// A family's host: the phone's host methods answered in C++.
#include "host/family/family_host.h"

#include <string>
#include <string_view>

#include "bridge/host_calls.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "screens/family/family_layer.h"

namespace tovimo::family {

namespace {

// The card a method raises ("ad": a full-screen ad card,
// from the demo host only); the other methods show nothing.
struct Card {
    const char* method;
    const char* card;
};
// A method missing from this table is still a valid host call if hostMethods() lists it: call()
// then answers ok and shows nothing.
constexpr Card kCards[] = {
    {"showFullAd", "ad"},        {"showChartboost_FULLAD", "ad"},
    {"AppLovin_FullAd", "ad"},   {"extiDialog", "exit_dialog"},
    {"shareApp", "share"},       {"shareTwitter", "share"},
    {"shareFb", "share"},        {"rateUs", "rate"},
    {"moreGames", "more_games"}, {"showChartboost_MOREAPP", "more_games"},
};

std::string cardOf(std::string_view method) {
    for (const Card& c : kCards)
        if (method == c.method) return c.card;
    return {};
}

// Hands `word` to the family layer, if there is one.
void show(const std::string& word) {
    if (FamilyLayer* cards = FamilyLayer::current()) {
        cards->request(word);
    } else {
        engine::log("family host: no family layer for %s; nothing shown", word.c_str());
    }
}

}  // namespace

engine::HostAnswer FamilyHost::call(const engine::HostRequest& request) {
    engine::trace::emit("host", {{"method", engine::trace::str(std::string(request.method))},
                                 {"sig", engine::trace::str(std::string(request.signature))}});
    for (const HostMethod& m : hostMethods()) {
        // Name and signature must both match, so a known name asked for with another signature
        // runs past the loop and gets the empty answer.
        if (request.method != m.name || request.signature != m.signature) continue;
        engine::HostAnswer answer{true, 0.0f};
        const std::string card = cardOf(m.name);
        // Tested before the card, so a listed method that takes nothing and returns a float gets
        // the scale factor.
        if (request.signature == "()F") {
            answer.value = scaleLevel();
        } else if (card == "ad") {
            // The desktop host answers an ad request with ok as well; it merely raises no card, so
            // the game carries on as on the phone.
            if (showsAds_) show("full_ad");
        } else if (!card.empty()) {
            show(card);
        }
        return answer;
    }
    return {};
}

// The wait counts from the first request, not from the start of the game. If that request comes at
// 12.0 on the game clock, answers stay 1.0 until 12.5, when the factor drops to kDemoScale and the
// banner is asked for.
float FamilyHost::scaleLevel() {
    if (!showsAds_) return 1.0f;
    const double now = engine::trace::clock();
    // A negative value means not asked yet; later requests keep the first time.
    if (firstScaleAsk_ < 0) firstScaleAsk_ = now;
    if (now - firstScaleAsk_ < kDemoScaleUnknownFor) return 1.0f;
    if (!bannerShown_) {
        bannerShown_ = true;
        show("banner");
    }
    return kDemoScale;
}

engine::FamilyOptions FamilyHost::familyDefaults() const {
    engine::FamilyOptions o;
    o.readAloud = true;
    o.letterSlots = true;
    o.colourMarks = false;
    o.spellingHelp = true;
    return o;
}

void FamilyHost::openParentsCorner() {
    show("parents_corner");
}

}  // namespace tovimo::family
