// bridge/host_calls.cpp - the 41 host calls, driven by one table.
//
// Every function's host method, JNI signature and log line is a row of
// bridge/host_methods.def; each goes through callHost(), which hands the
// request to the game's host (engine/host/host.h) and writes the log line.
#include "bridge/host_calls.h"

#include <cmath>

#include "app/globals.h"
#include "engine/host/host.h"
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

// The rows of host_methods.def as HostCall constants: kHostCall_<function>.
#define HOST_CALL(function, method, signature, logLine) \
    constexpr HostCall kHostCall_##function{method, signature, logLine};
#define HOST_CALL_PLAIN HOST_CALL
#include "bridge/host_methods.def"
#undef HOST_CALL_PLAIN
#undef HOST_CALL

constexpr HostMethod kHostMethods[] = {
#define HOST_CALL(function, method, signature, logLine) {method, signature},
#define HOST_CALL_PLAIN HOST_CALL
#include "bridge/host_methods.def"
#undef HOST_CALL_PLAIN
#undef HOST_CALL
};

}  // namespace

std::span<const HostMethod> hostMethods() {
    return kHostMethods;
}

engine::Host& gameHost() {
    // The backend's host, else the phone's host activity where the library
    // was loaded by one (app/jni_entry.cpp).
    return engine::currentHost();
}

bool AdmobHelper::isAdShowing = true;

// Calls with no effect in the game beyond the host call (and its log line):
// the rows marked PLAIN.
#define HOST_CALL(function, method, signature, logLine)
#define HOST_CALL_PLAIN(function, method, signature, logLine) \
    void AdmobHelper::function() {                            \
        callHost(kHostCall_##function);                       \
    }
#include "bridge/host_methods.def"
#undef HOST_CALL_PLAIN
#undef HOST_CALL

// Remembers whether the banner is shown, after a successful call only.
void AdmobHelper::hideAd() {
    if (callHost(kHostCall_hideAd).ok) isAdShowing = false;
}
void AdmobHelper::showAd() {
    if (callHost(kHostCall_showAd).ok) isAdShowing = true;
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
    const engine::HostAnswer result = callHost(kHostCall_getScale_View);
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
    callHost(kHostCall_isSignedIn);
    return false;
}

// The score goes to the host widened to 64 bits.
void AdmobHelper::submitScore(int score) {
    callHost(kHostCall_submitScore, score);
}

// The identifiers and steps are not passed on to the host.
void AdmobHelper::unlockAchievement(const char* /*id*/) {
    callHost(kHostCall_unlockAchievement);
}
void AdmobHelper::incrementAchievement(const char* /*id*/, int /*steps*/) {
    callHost(kHostCall_incrementAchievement);
}
void AdmobHelper::showLeaderboard(const char* /*id*/) {
    callHost(kHostCall_showLeaderboard);
}
