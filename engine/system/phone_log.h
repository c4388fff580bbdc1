// engine/system/phone_log.h - the phone's log, on every platform.
//
// The game logs through the phone's own logging API (__android_log_print and
// its priorities), so its code is the phone's code. On the phone this header
// is the system's <android/log.h> and nothing of ours is declared: the two
// can never clash. Everywhere else it declares a stand-in of the same names
// (phone_log.cpp), whose lines go to the trace as "android_log" events and to
// standard error as "D/tag: text" (below warnings, only while that is on).
#pragma once

#if defined(__ANDROID__)
#include <android/log.h>
#else
enum android_LogPriority {
    ANDROID_LOG_UNKNOWN = 0,
    ANDROID_LOG_DEFAULT,
    ANDROID_LOG_VERBOSE,
    ANDROID_LOG_DEBUG,
    ANDROID_LOG_INFO,
    ANDROID_LOG_WARN,
    ANDROID_LOG_ERROR,
    ANDROID_LOG_FATAL,
    ANDROID_LOG_SILENT,
};

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
#endif

namespace engine {
// Whether the stand-in's verbose, debug and info lines reach standard error
// (on by default); warnings, errors and fatal lines always do. On the phone,
// where logcat has every line, it changes nothing.
void setAndroidDebugLogToStderr(bool on);
}  // namespace engine
