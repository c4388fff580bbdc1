// bridge/host_calls.h - the game's calls into its host.
//
// Each function sends exactly one request to the game's host (gameHost()):
// on the phone, a public static method of the host activity class
// (AppActivityClassName) called through JNI; on the desktop or in a browser,
// the host those programs install. A host without the method skips the call
// and changes nothing; the function's log line (if it has one) is still
// written, except for getScale_View, which logs only when it received a
// value. A host method that fails does not abort the game: on the phone the
// exception is logged and cleared.
#pragma once

#include <span>

#include "engine/host/host.h"

// The host the game talks to: the one a desktop or web program installed
// (engine::setHost), else the Java host activity through JNI where the phone's
// library-load hook set it (engine::currentHost).
engine::Host& gameHost();

// One host method the game may call, and its JNI-style signature.
struct HostMethod {
    const char* name;       // "rateUs"
    const char* signature;  // "()V", "()F" or "(J)V"
};
// Every host method the game calls, in the order of bridge/host_methods.def
// (a method reached by two functions is listed twice). Hosts that answer
// every method (the family host, the page's test hosts) read this table
// rather than typing the list again.
std::span<const HostMethod> hostMethods();

class AdmobHelper {
public:
    // Set after a successful showAd (true) or hideAd (false). Launch value true.
    static bool isAdShowing;

    static void isDataConnection();
    static void Game_1_clicked();
    static void Game_2_clicked();
    static void Game_3_clicked();
    static void Game_4_clicked();
    static void Game_5_clicked();
    static void hideAd();
    static void showAd();
    static void showAdFullScreen();
    // Stores the host's vertical scale factor in scale_view. An answer that
    // is not a finite factor in (0, 1] is logged and dropped.
    static void getScale_View();
    static void hint_enable();
    static void hint_rewarded();
    static void Prealod_fullad();
    static void shareApp();
    static void rateUs();
    static void moreGames();
    static void game_desc();
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    static void exitDialog();
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void SHOW_SHARTBOOST_MOREAPP();
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    static void APPNEXT_VIDEO_AD();
    static void AppLovin_FullAd();
    static void LeaderBoard();
    static void showVideo();
    static void viewBoard();
    static void shareTwitter();
    static void ShareFb();
    // Calls the host, then answers false whatever the host did.
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(int score);
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* id);
};
