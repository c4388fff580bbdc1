// engine/system/android_log.h - the Android log, as the desktop build has it.
//
// Same names and priorities as the phone's logging API, so the game's code is
// the phone's code. Lines go to the trace as "android_log" events and to
// standard error as "D/tag: text" (below warnings, only while that is on).
#pragma once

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

namespace engine {
// Whether verbose, debug and info lines reach standard error (on by default);
// warnings, errors and fatal lines always do.
void setAndroidDebugLogToStderr(bool on);
}  // namespace engine

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
