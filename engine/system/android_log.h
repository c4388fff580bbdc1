// engine/system/android_log.h - the Android log, as the desktop build has it.
//
// Same names and priorities as the phone's logging API, so the game's code is
// the phone's code. Lines go to standard error as "D/tag: text" and to the
// trace as "android_log" events.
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

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
