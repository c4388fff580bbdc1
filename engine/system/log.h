// engine/system/log.h - the engine's debug log.
//
// printf-style, with fixed format strings. Each line goes to standard error
// and, formatted and without its newline, to the trace as a "log" event.
#pragma once

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Silences standard error (the trace still gets every line).
void setLogToStderr(bool on);

}  // namespace engine
