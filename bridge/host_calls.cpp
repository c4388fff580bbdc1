// bridge/host_calls.cpp - the 41 host calls, driven by one table.
//
// Every function names its host method, JNI signature and log line in the
// table below and goes through callHost(), which hands the request to the
// game's host (engine/host/host.h) and writes the log line.
#include "bridge/host_calls.h"

#include <cmath>

#include "app/globals.h"
#include "engine/host/host.h"
#include "engine/jni/jni_host.h"
#include "engine/system/log.h"

namespace {

// One host method: its name, its JNI signature and the line the bridge logs
// after calling it (null: none).
struct HostCall {
    const char* method;
    const char* signature;
    const char* logLine;
};

// Sends `call` to the game's host and writes its log line, if any, whether
// or not the host had the method: `arg` is passed for "(J)V".
engine::HostAnswer callHost(const HostCall& call, long long arg = 0) {
    const engine::HostAnswer answer = gameHost().call({call.method, call.signature, arg});
    if (call.logLine) engine::log("%s", call.logLine);
    return answer;
}

constexpr HostCall kIsDataConnection{"isDataConnection", "()V", nullptr};
constexpr HostCall kGame1{"Game_1_clicked", "()V", nullptr};
constexpr HostCall kGame2{"Game_2_clicked", "()V", nullptr};
constexpr HostCall kGame3{"Game_3_clicked", "()V", nullptr};
constexpr HostCall kGame4{"Game_4_clicked", "()V", nullptr};
constexpr HostCall kGame5{"Game_5_clicked", "()V", nullptr};
constexpr HostCall kHideAd{"hideAd", "()V", nullptr};
constexpr HostCall kShowAd{"showAd", "()V", nullptr};
constexpr HostCall kShowFullAd{"showFullAd", "()V", "Android full screen called"};
constexpr HostCall kScaleLevel{"getScaleLevel", "()F", nullptr};
constexpr HostCall kHintEnable{"setHintEnable", "()V", "Android setHintEnable"};
constexpr HostCall kHintRewarded{"callRewardedVideo", "()V", "Android callRewardedVideo"};
constexpr HostCall kPreloadFullAd{"Prealod_fullad", "()V", nullptr};
constexpr HostCall kShareApp{"shareApp", "()V", nullptr};
constexpr HostCall kRateUs{"rateUs", "()V", nullptr};
constexpr HostCall kMoreGames{"moreGames", "()V", nullptr};
constexpr HostCall kGameDesc{"game_desc", "()V", nullptr};
constexpr HostCall kPlayphoneBoard{"playphone_showLederBoard", "()V", nullptr};
constexpr HostCall kPlayphoneScore{"playphone_submitscore", "()V", nullptr};
constexpr HostCall kExitDialog{"extiDialog", "()V", nullptr};
constexpr HostCall kChartboostFull{"showChartboost_FULLAD", "()V", "CHARTBOOST FULLAD CALLED"};
constexpr HostCall kChartboostMoreApp{"showChartboost_MOREAPP", "()V", "CHARTBOOST MOREAPP CALLED"};
// Reaches the same host method as kChartboostMoreApp, with its own log line.
constexpr HostCall kChartboostVideo{"showChartboost_MOREAPP", "()V", "CHARTBOOST VIDEO_ADD CALLED"};
constexpr HostCall kChartboostRewarded{"showChartboost_VIDEOADD", "()V",
                                       "CHARTBOOST REWARDED_VIDEO CALLED"};
constexpr HostCall kAdcolonyRewarded{"Adcolony_V4V_Video", "()V", "ADCOLONY REWARDED_VIDEO CALLED"};
constexpr HostCall kAppnextVideo{"APPNEXT_VIDEO_AD", "()V", "APPNEXT_VIDEO_AD CALLED"};
constexpr HostCall kAppLovinFull{"AppLovin_FullAd", "()V", "AppLovin_FullAd CALLED"};
constexpr HostCall kLeaderBoard{"viewBoard", "()V", "LeaderBoard CALLED"};
constexpr HostCall kShowVideo{"displayVideoAds", "()V", "showVideo"};
constexpr HostCall kViewBoard{"showLeaderBoard", "()V", "showLeaderBoard"};
constexpr HostCall kShareTwitter{"shareTwitter", "()V", "shareTwitter"};
constexpr HostCall kShareFb{"shareFb", "()V", "ShareFb"};
constexpr HostCall kIsSignedIn{"isSignedIn", "()V", "isSignedIn"};
constexpr HostCall kSignIn{"gameServicesSignIn", "()V", "signIn leaderboard"};
constexpr HostCall kSignOut{"gameServicesSignOut", "()V", "gameServicesSignOut leaderboard"};
constexpr HostCall kSubmitScore{"Submit_Score", "(J)V", "Submit_Score leaderboard"};
constexpr HostCall kUnlockAchievement{"unlockAchievement", "()V", "unlockAchievement leaderboard"};
constexpr HostCall kIncrementAchievement{"incrementAchievement", "()V",
                                         "incrementAchievement leaderboard"};
constexpr HostCall kShowAchievements{"showAchievements", "()V", "showAchievements leaderboard"};
constexpr HostCall kShowLeaderboards{"showLeaderBoard", "()V", "showLeaderBoard leaderboard"};
constexpr HostCall kShowLeaderboard{"showLeaderboard", "()V", "showLeaderboard leaderboard"};

}  // namespace

engine::Host& gameHost() {
    // The phone's host activity, unless a desktop or web host was installed.
    static engine::JniHost jniHost(AppActivityClassName);
    engine::Host* installed = engine::installedHost();
    return installed ? *installed : jniHost;
}

bool AdmobHelper::isAdShowing = true;

// Calls with no effect in the game beyond the host call (and its log line).
void AdmobHelper::isDataConnection() {
    callHost(kIsDataConnection);
}
void AdmobHelper::Game_1_clicked() {
    callHost(kGame1);
}
void AdmobHelper::Game_2_clicked() {
    callHost(kGame2);
}
void AdmobHelper::Game_3_clicked() {
    callHost(kGame3);
}
void AdmobHelper::Game_4_clicked() {
    callHost(kGame4);
}
void AdmobHelper::Game_5_clicked() {
    callHost(kGame5);
}
void AdmobHelper::showAdFullScreen() {
    callHost(kShowFullAd);
}
void AdmobHelper::hint_enable() {
    callHost(kHintEnable);
}
void AdmobHelper::hint_rewarded() {
    callHost(kHintRewarded);
}
void AdmobHelper::Prealod_fullad() {
    callHost(kPreloadFullAd);
}
void AdmobHelper::shareApp() {
    callHost(kShareApp);
}
void AdmobHelper::rateUs() {
    callHost(kRateUs);
}
void AdmobHelper::moreGames() {
    callHost(kMoreGames);
}
void AdmobHelper::game_desc() {
    callHost(kGameDesc);
}
void AdmobHelper::playphone_showLederBoard() {
    callHost(kPlayphoneBoard);
}
void AdmobHelper::playphone_submitscore() {
    callHost(kPlayphoneScore);
}
void AdmobHelper::exitDialog() {
    callHost(kExitDialog);
}
void AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN() {
    callHost(kChartboostFull);
}
void AdmobHelper::SHOW_SHARTBOOST_MOREAPP() {
    callHost(kChartboostMoreApp);
}
void AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD() {
    callHost(kChartboostVideo);
}
void AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO() {
    callHost(kChartboostRewarded);
}
void AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO() {
    callHost(kAdcolonyRewarded);
}
void AdmobHelper::APPNEXT_VIDEO_AD() {
    callHost(kAppnextVideo);
}
void AdmobHelper::AppLovin_FullAd() {
    callHost(kAppLovinFull);
}
void AdmobHelper::LeaderBoard() {
    callHost(kLeaderBoard);
}
void AdmobHelper::showVideo() {
    callHost(kShowVideo);
}
void AdmobHelper::viewBoard() {
    callHost(kViewBoard);
}
void AdmobHelper::shareTwitter() {
    callHost(kShareTwitter);
}
void AdmobHelper::ShareFb() {
    callHost(kShareFb);
}
void AdmobHelper::signIn() {
    callHost(kSignIn);
}
void AdmobHelper::signOut() {
    callHost(kSignOut);
}
void AdmobHelper::showAchievements() {
    callHost(kShowAchievements);
}
void AdmobHelper::showLeaderboards() {
    callHost(kShowLeaderboards);
}

// Remembers whether the banner is shown, after a successful call only.
void AdmobHelper::hideAd() {
    if (callHost(kHideAd).ok) isAdShowing = false;
}
void AdmobHelper::showAd() {
    if (callHost(kShowAd).ok) isAdShowing = true;
}

namespace {

// True for a factor that shrinks the view or leaves it whole: 0 < f <= 1.
// Zero, a negative or non-finite answer would fold every scene away, and a
// factor above 1 would push its lower part off the screen.
bool isUsableScaleFactor(float f) {
    return std::isfinite(f) && f > 0.0f && f <= 1.0f;
}

}  // namespace

// Stores the host's factor in scale_view and logs it; a failed or throwing
// call keeps scale_view and logs nothing. An answer that is no usable factor
// is logged and dropped, so scale_view stays "not known yet" and the scene
// goes on polling unscaled.
void AdmobHelper::getScale_View() {
    const engine::HostAnswer result = callHost(kScaleLevel);
    if (!result.ok) return;
    if (!isUsableScaleFactor(result.value)) {
        engine::log("getScaleLevel answered %f, which is no scale factor (0 < f <= 1); ignored",
                    result.value);
        return;
    }
    scale_view = result.value;
    engine::log("Get Scale Height %f", scale_view);
}

// The host is told, but the game is never signed in.
bool AdmobHelper::isSignedIn() {
    callHost(kIsSignedIn);
    return false;
}

// The score goes to the host widened to 64 bits.
void AdmobHelper::submitScore(int score) {
    callHost(kSubmitScore, score);
}

// The identifiers and steps are not passed on to the host.
void AdmobHelper::unlockAchievement(const char* /*id*/) {
    callHost(kUnlockAchievement);
}
void AdmobHelper::incrementAchievement(const char* /*id*/, int /*steps*/) {
    callHost(kIncrementAchievement);
}
void AdmobHelper::showLeaderboard(const char* /*id*/) {
    callHost(kShowLeaderboard);
}
