// engine/system/log.h - the engine's debug log.
//
// printf-style, with fixed format strings. Each line goes to standard error
// and, formatted and without its newline, to the trace as a "log" event.
// A line that no sink wants (standard error silenced, no trace open) is not
// formatted at all: the call costs two loads and a branch. A line that some
// sink wants is formatted once and the same text goes to every sink.
#pragma once

#include <cstdint>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Silences standard error (the trace still gets every line).
void setLogToStderr(bool on);
bool logToStderr();

// How many lines the debug log and the desktop Android log have formatted
// since the process started (each formatted line counts once, whatever the
// number of sinks it went to).
std::uint64_t logFormatCount();

}  // namespace engine
