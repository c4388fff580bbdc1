// engine/system/text_format.h - printf-style formatting into a std::string,
// and untrusted text made fit for one log line.
//
// Shared by the engine's log and the desktop stand-in of the Android log,
// which both format a caller's variadic arguments in full, however long, and
// by the store and its file code, which name what they found on disk.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace engine {

// Formats `format` with `args` and returns the whole text. `length` receives
// vsnprintf's answer: the text's byte count, or a negative value when the
// format cannot be written (the text is then empty). The caller still owns
// `args` and ends it.
std::string formatText(const char* format, va_list args, int& length);
// The same into `text` (its old contents replaced, its storage reused).
void formatTextInto(std::string& text, const char* format, va_list args, int& length);
// Untrusted text made fit for one log line: control bytes escaped as \xNN,
// cut at `max` bytes with the full length said.
std::string printableText(const std::string& s, std::size_t max = 60);

}  // namespace engine
