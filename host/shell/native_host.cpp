// The desktop's own host: the phone's host methods answered in C++.
#include "host/shell/native_host.h"

#include <string>

#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "host/shell/desktop_host.h"

namespace tovimo::shell {

namespace {

// One method of the phone's host activity and the card it raises on the
// desktop ("" none; "ad": a full-screen ad card, from the demo host only).
struct Method {
    const char* name;
    const char* signature;
    // A word other than "" and "ad" goes to show() as it stands; "ad" is a marker that call()
    // turns into "full_ad".
    const char* card;
};
// A row with no card still counts: being listed is what makes call() answer ok, while a name
// missing here gets the empty answer.
constexpr Method kMethods[] = {
    {"getScaleLevel", "()F", ""},
    {"showFullAd", "()V", "ad"},
    {"showChartboost_FULLAD", "()V", "ad"},
    {"AppLovin_FullAd", "()V", "ad"},
    {"extiDialog", "()V", "exit_dialog"},
    {"shareApp", "()V", "share"},
    {"shareTwitter", "()V", "share"},
    {"shareFb", "()V", "share"},
    {"rateUs", "()V", "rate"},
    {"moreGames", "()V", "more_games"},
    {"showChartboost_MOREAPP", "()V", "more_games"},
    {"Submit_Score", "(J)V", ""},
    // The rest of the host's interface: nothing to show on the desktop.
    {"isDataConnection", "()V", ""},
    {"Game_1_clicked", "()V", ""},
    {"Game_2_clicked", "()V", ""},
    {"Game_3_clicked", "()V", ""},
    {"Game_4_clicked", "()V", ""},
    {"Game_5_clicked", "()V", ""},
    {"hideAd", "()V", ""},
    {"showAd", "()V", ""},
    {"setHintEnable", "()V", ""},
    {"callRewardedVideo", "()V", ""},
    {"Prealod_fullad", "()V", ""},
    {"game_desc", "()V", ""},
    {"playphone_showLederBoard", "()V", ""},
    {"playphone_submitscore", "()V", ""},
    {"showChartboost_VIDEOADD", "()V", ""},
    {"Adcolony_V4V_Video", "()V", ""},
    {"APPNEXT_VIDEO_AD", "()V", ""},
    {"viewBoard", "()V", ""},
    {"displayVideoAds", "()V", ""},
    {"showLeaderBoard", "()V", ""},
    {"isSignedIn", "()V", ""},
    {"gameServicesSignIn", "()V", ""},
    {"gameServicesSignOut", "()V", ""},
    {"unlockAchievement", "()V", ""},
    {"incrementAchievement", "()V", ""},
    {"showAchievements", "()V", ""},
    {"showLeaderboard", "()V", ""},
};

// Hands `word` to the cards of the window, if there is one.
void show(const std::string& word) {
    // The host is looked up for each card and not stored, so no pointer kept here can outlive the
    // window's host.
    if (DesktopHost* cards = DesktopHost::current()) {
        cards->request(word);
    } else {
        engine::log("desktop host: no window for %s; nothing shown", word.c_str());
    }
}

}  // namespace

engine::HostAnswer NativeHost::call(const engine::HostRequest& request) {
    // Comes before the lookup, so a request that matches no row is traced too.
    engine::trace::emit("host", {{"method", engine::trace::str(std::string(request.method))},
                                 {"sig", engine::trace::str(std::string(request.signature))}});
    for (const Method& m : kMethods) {
        // Both texts must match exactly: getScaleLevel asked with ()V finds no row and ends at the
        // empty answer.
        if (request.method != m.name || request.signature != m.signature) continue;
        engine::HostAnswer answer{true, 0.0f};
        const std::string card = m.card;
        // Chosen by signature, not by name: a second ()F row in the table would also be answered
        // with the scale.
        if (request.signature == "()F") {
            answer.value = scaleLevel();
        } else if (card == "ad") {
            if (showsAds_) show("full_ad");
        } else if (!card.empty()) {
            show(card);
        }
        return answer;
    }
    return {};
}

// Time runs from the first request, not from the start of the game. First asked at clock 10.0, the
// demo host answers 1.0 until 10.5; the first request from then on raises the banner and gets 0.9.
float NativeHost::scaleLevel() {
    if (!showsAds_) return 1.0f;
    const double now = engine::trace::clock();
    if (firstScaleAsk_ < 0) firstScaleAsk_ = now;
    if (now - firstScaleAsk_ < kDemoScaleUnknownFor) return 1.0f;
    // The scale may be asked for again and again; the flag holds the banner to one request per
    // NativeHost.
    if (!bannerShown_) {
        bannerShown_ = true;
        show("banner");
    }
    return kDemoScale;
}

engine::FamilyOptions NativeHost::familyDefaults() const {
    engine::FamilyOptions o;
    o.readAloud = true;
    o.letterSlots = true;
    o.colourMarks = false;
    return o;
}

// Does not pass through call(), so it writes no "host" event itself.
void NativeHost::openParentsCorner() {
    show("parents_corner");
}

}  // namespace tovimo::shell
