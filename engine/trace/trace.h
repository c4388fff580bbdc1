// engine/trace/trace.h - the event trace of headless runs (JSON Lines).
//
// One JSON object per line, in the order things happen. Every object has
// "t" (the frame clock: seconds since the run began, 1/60 s per frame) and
// "ev". Off unless a sink is open; emitting then costs one branch.
//
// Lines are gathered for the frame and written when the next frame starts
// (setClock), on flush() and on close(): one write of whole lines per frame,
// so a crash loses at most the lines of the frame it happened in, and lines
// from two threads never mix. A write that fails (a full disk) is never left
// torn: a regular file is cut back to its last whole line. The first failure
// is said once on standard error, nothing more is written, and failed()
// tells the program so that its exit code can say it.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::trace {

// A JSON value written verbatim; build with the helpers below.
struct Field {
    std::string key;
    std::string json;
};

std::string str(std::string_view s);  // quoted and escaped JSON string
std::string num(double v);            // shortest round-trip number
std::string numFloat(float v);        // shortest round-trip of a float (0.1f -> 0.1)
std::string boolean(bool b);
// Appends the same texts as str() and num() to `out`.
void appendStr(std::string& out, std::string_view s);
void appendNum(std::string& out, double v);

// Opens the trace on `file` ("-" or "" for standard output). Returns false
// when the file cannot be opened.
bool open(const std::string& file);
// Writes what is gathered, then closes the sink; the trace is off afterwards.
void close();
bool enabled();
// Writes the lines gathered so far now (readers in the same process).
void flush();
// True once a write to the sink has failed (see above); cleared by open().
bool failed();
// Writes {"t":..,"ev":ev, fields...}.
void emit(const char* ev, const std::vector<Field>& fields);
// The same with string fields only, escaped straight into the line.
void emitStrings(const char* ev,
                 std::initializer_list<std::pair<const char*, std::string_view>> fields);
// Writes a "log" event whose "text" is `format` formatted with `args` (as
// printf does), trailing newlines dropped: the debug log's line, formatted
// straight into the trace.
void emitLog(const char* format, va_list args);
// Writes one line of already-built JSON (used by the dump).
void emitRaw(const std::string& line);

// The clock the "t" field shows; the director sets it every frame, which
// also writes the lines of the frame before.
void setClock(double seconds);
double clock();

}  // namespace engine::trace
