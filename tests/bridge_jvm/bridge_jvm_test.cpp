// The host bridge against the scripted Java host in a real VM in this
// process: every function reaches the host method and signature it names,
// the two Chartboost functions share one method, isSignedIn stays false,
// and the scale answer lands in scale_view.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "bridge/host_calls.h"
#include "engine/jni/jni_helper.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "host/shell/host_trace.h"
#include "tests/support/headless_run.h"

// This program hosts a Java VM.
#include "host/shell/jvm_sanitizer_defaults.h"

namespace {

using tovimo::test::json;

// The shared library this test links, as the host class must System.load it.
std::string libraryPath() {
    Dl_info info{};
    // dladdr finds the loaded object that contains an address, so the address of one bridge
    // function is enough to get the file it came from. An empty result means the lookup failed,
    // and the host class then has no library path to load.
    if (!dladdr(reinterpret_cast<void*>(&AdmobHelper::showAd), &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

// One VM per process, with the scripted host answering 0.75 for its scale.
// Loading the host class runs the library's JNI_OnLoad, as on the phone.
bool startScriptedHost() {
    // The static's initialiser runs once, on the first call, and its result is kept for the life
    // of the process. A failed start is kept as well: later calls return false without another
    // attempt.
    static const bool ok = [] {
        // The option strings are named locals because JavaVMOption holds bare pointers into them;
        // they have to stay alive until JNI_CreateJavaVM returns.
        const std::string jars = std::string(TOVIMO_BUILD_DIR) + "/java/";
        std::string classPath = "-Djava.class.path=" + jars + "common.jar:" + jars + "scripted.jar";
        std::string library = "-Dtovimo.library=" + libraryPath();
        std::string scale = "-Dtovimo.hostScale=0.75";
        JavaVMOption options[] = {{classPath.data(), nullptr},
                                  {library.data(), nullptr},
                                  {scale.data(), nullptr},
                                  {const_cast<char*>("-Xrs"), nullptr}};
        // Value initialisation leaves ignoreUnrecognized false, so an option that the VM does not
        // know makes the start fail instead of being skipped.
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        // Has to match the length of the options array: a smaller number drops the last entries, a
        // larger one reads past the end.
        args.nOptions = 4;
        args.options = options;
        JavaVM* vm = nullptr;
        JNIEnv* env = nullptr;
        // The thread that creates the VM is attached to it, so env can be used right away on this
        // thread.
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) return false;
        // With no Java code on the stack, FindClass uses the system class loader, which searches
        // the class path given above. That is how the two jars are found.
        jclass host = env->FindClass(AppActivityClassName);
        if (!host || env->ExceptionCheck()) {
            // Prints the Java stack trace, which tells a missing jar from a library that failed to
            // load, then clears the exception so that it is not left pending on the thread.
            env->ExceptionDescribe();
            env->ExceptionClear();
            return false;
        }
        env->DeleteLocalRef(host);
        if (!tovimo::shell::registerHostTrace(env)) return false;
        return engine::JniHelper::javaVM() != nullptr;  // JNI_OnLoad ran
    }();
    return ok;
}

struct Traced {
    // In call order and with repeats kept, so comparing the whole vector also checks how often the
    // host was called.
    std::vector<std::string> hostCalls;  // "method sig"
    std::vector<std::string> logs;
};

// Runs `fn` with the trace open and returns what the host and the log saw.
Traced traced(const std::function<void()>& fn) {
    // A new folder for each run, so no events of an earlier run can be read back.
    const std::string file = tovimo::test::makeTempDir() + "/trace.jsonl";
    EXPECT_TRUE(engine::trace::open(file));
    fn();
    // The trace is closed before the file is read, so that the events of fn are complete on disk.
    engine::trace::close();
    Traced out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const json e = json::parse(line);
        // Only host and log events are collected; other kinds of event in the trace do not affect
        // the comparison.
        if (e["ev"] == "host")
            out.hostCalls.push_back(e["method"].get<std::string>() + " " +
                                    e["sig"].get<std::string>());
        if (e["ev"] == "log") out.logs.push_back(e["text"]);
    }
    return out;
}

class BridgeWithScriptedHost : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the bridge's log lines off the test's output. The tests read them from the trace
        // file instead.
        engine::setLogToStderr(false);
        // A fatal failure in SetUp makes googletest skip the test body, so no bridge function is
        // called without a running VM.
        ASSERT_TRUE(startScriptedHost()) << "the scripted host did not start";
    }
};

struct Row {
    const char* function;
    std::function<void()> call;
    const char* hostCall;  // "method sig" the host must see
    const char* logLine;   // "" when the function logs nothing
};

// The bridge's contract, written out independently of its own table.
const std::vector<Row>& rows() {
    // The strings are the exact method names and JNI signatures the host must see, so their
    // spelling must not be tidied: exitDialog reaches "extiDialog", and LeaderBoard reaches
    // "viewBoard" while viewBoard reaches "showLeaderBoard". A signature also shows what is passed
    // on: submitScore sends its score as a long, (J)V, but unlockAchievement and
    // incrementAchievement reach methods with no parameters, ()V, so their arguments do not get to
    // the host. The lambdas bind sample arguments so that each row can be called without any.
    static const std::vector<Row> r = {
        {"isDataConnection", AdmobHelper::isDataConnection, "isDataConnection ()V", ""},
        {"Game_1_clicked", AdmobHelper::Game_1_clicked, "Game_1_clicked ()V", ""},
        {"Game_2_clicked", AdmobHelper::Game_2_clicked, "Game_2_clicked ()V", ""},
        {"Game_3_clicked", AdmobHelper::Game_3_clicked, "Game_3_clicked ()V", ""},
        {"Game_4_clicked", AdmobHelper::Game_4_clicked, "Game_4_clicked ()V", ""},
        {"Game_5_clicked", AdmobHelper::Game_5_clicked, "Game_5_clicked ()V", ""},
        {"hideAd", AdmobHelper::hideAd, "hideAd ()V", ""},
        {"showAd", AdmobHelper::showAd, "showAd ()V", ""},
        {"showAdFullScreen", AdmobHelper::showAdFullScreen, "showFullAd ()V",
         "Android full screen called"},
        {"hint_enable", AdmobHelper::hint_enable, "setHintEnable ()V", "Android setHintEnable"},
        {"hint_rewarded", AdmobHelper::hint_rewarded, "callRewardedVideo ()V",
         "Android callRewardedVideo"},
        {"Prealod_fullad", AdmobHelper::Prealod_fullad, "Prealod_fullad ()V", ""},
        {"shareApp", AdmobHelper::shareApp, "shareApp ()V", ""},
        {"rateUs", AdmobHelper::rateUs, "rateUs ()V", ""},
        {"moreGames", AdmobHelper::moreGames, "moreGames ()V", ""},
        {"game_desc", AdmobHelper::game_desc, "game_desc ()V", ""},
        {"playphone_showLederBoard", AdmobHelper::playphone_showLederBoard,
         "playphone_showLederBoard ()V", ""},
        {"playphone_submitscore", AdmobHelper::playphone_submitscore, "playphone_submitscore ()V",
         ""},
        {"exitDialog", AdmobHelper::exitDialog, "extiDialog ()V", ""},
        {"SHOW_CHARTBOOST_FULLSCREEN", AdmobHelper::SHOW_CHARTBOOST_FULLSCREEN,
         "showChartboost_FULLAD ()V", "CHARTBOOST FULLAD CALLED"},
        {"SHOW_SHARTBOOST_MOREAPP", AdmobHelper::SHOW_SHARTBOOST_MOREAPP,
         "showChartboost_MOREAPP ()V", "CHARTBOOST MOREAPP CALLED"},
        {"SHOW_SHARTBOOST_VIDEO_ADD", AdmobHelper::SHOW_SHARTBOOST_VIDEO_ADD,
         "showChartboost_MOREAPP ()V", "CHARTBOOST VIDEO_ADD CALLED"},
        {"SHOW_SHARTBOOST_REWARDED_VIDEO", AdmobHelper::SHOW_SHARTBOOST_REWARDED_VIDEO,
         "showChartboost_VIDEOADD ()V", "CHARTBOOST REWARDED_VIDEO CALLED"},
        {"SHOW_ADCOLONY_REWARDED_VIDEO", AdmobHelper::SHOW_ADCOLONY_REWARDED_VIDEO,
         "Adcolony_V4V_Video ()V", "ADCOLONY REWARDED_VIDEO CALLED"},
        {"APPNEXT_VIDEO_AD", AdmobHelper::APPNEXT_VIDEO_AD, "APPNEXT_VIDEO_AD ()V",
         "APPNEXT_VIDEO_AD CALLED"},
        {"AppLovin_FullAd", AdmobHelper::AppLovin_FullAd, "AppLovin_FullAd ()V",
         "AppLovin_FullAd CALLED"},
        {"LeaderBoard", AdmobHelper::LeaderBoard, "viewBoard ()V", "LeaderBoard CALLED"},
        {"showVideo", AdmobHelper::showVideo, "displayVideoAds ()V", "showVideo"},
        {"viewBoard", AdmobHelper::viewBoard, "showLeaderBoard ()V", "showLeaderBoard"},
        {"shareTwitter", AdmobHelper::shareTwitter, "shareTwitter ()V", "shareTwitter"},
        {"ShareFb", AdmobHelper::ShareFb, "shareFb ()V", "ShareFb"},
        {"isSignedIn", [] { AdmobHelper::isSignedIn(); }, "isSignedIn ()V", "isSignedIn"},
        {"signIn", AdmobHelper::signIn, "gameServicesSignIn ()V", "signIn leaderboard"},
        {"signOut", AdmobHelper::signOut, "gameServicesSignOut ()V",
         "gameServicesSignOut leaderboard"},
        {"submitScore", [] { AdmobHelper::submitScore(-7); }, "Submit_Score (J)V",
         "Submit_Score leaderboard"},
        {"unlockAchievement", [] { AdmobHelper::unlockAchievement("first_word"); },
         "unlockAchievement ()V", "unlockAchievement leaderboard"},
        {"incrementAchievement", [] { AdmobHelper::incrementAchievement("letters", 3); },
         "incrementAchievement ()V", "incrementAchievement leaderboard"},
        {"showAchievements", AdmobHelper::showAchievements, "showAchievements ()V",
         "showAchievements leaderboard"},
        {"showLeaderboards", AdmobHelper::showLeaderboards, "showLeaderBoard ()V",
         "showLeaderBoard leaderboard"},
        {"showLeaderboard", [] { AdmobHelper::showLeaderboard("all"); }, "showLeaderboard ()V",
         "showLeaderboard leaderboard"},
    };
    return r;
}

TEST_F(BridgeWithScriptedHost, EveryFunctionReachesItsHostMethodOnce) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.function);
        const Traced t = traced(row.call);
        // Comparing with a vector of one element fails on a wrong name or signature, on a missing
        // call and on a second one.
        EXPECT_EQ(t.hostCalls, std::vector<std::string>{row.hostCall});
        std::vector<std::string> expected;
        // An empty logLine leaves the expected list empty, so a function that should be silent
        // fails if it logs anything.
        if (*row.logLine) expected.push_back(row.logLine);
        EXPECT_EQ(t.logs, expected);
    }
}

TEST_F(BridgeWithScriptedHost, IsSignedInIsFalseEvenThoughTheHostAnswers) {
    // Starts as true, so the false expected below can only come from the call.
    bool signedIn = true;
    const Traced t = traced([&] { signedIn = AdmobHelper::isSignedIn(); });
    EXPECT_EQ(t.hostCalls, std::vector<std::string>{"isSignedIn ()V"});
    EXPECT_FALSE(signedIn);
}

TEST_F(BridgeWithScriptedHost, ShowAndHideAdSetTheFlagAfterASuccessfulCall) {
    // Set by hand first, so that the change made by hideAd shows whatever earlier tests left in
    // this static flag.
    AdmobHelper::isAdShowing = true;
    AdmobHelper::hideAd();
    EXPECT_FALSE(AdmobHelper::isAdShowing);
    AdmobHelper::showAd();
    EXPECT_TRUE(AdmobHelper::isAdShowing);
}

TEST_F(BridgeWithScriptedHost, TheScaleAnswerLandsInScaleView) {
    // Starts at a value other than the host's answer, so that the 0.75 below has to come from the
    // call.
    scale_view = 1.0f;
    const Traced t = traced(AdmobHelper::getScale_View);
    EXPECT_EQ(t.hostCalls, std::vector<std::string>{"getScaleLevel ()F"});
    // The number travels from the tovimo.hostScale property through getScaleLevel into this
    // variable. Exact comparison is fine, because 0.75 has an exact binary form.
    EXPECT_EQ(scale_view, 0.75f);
    EXPECT_EQ(t.logs, std::vector<std::string>{"Get Scale Height 0.750000"});
    // Restores the launch value for tests that run later in the same process.
    scale_view = 1.0f;
}

}  // namespace
