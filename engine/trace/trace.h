// engine/trace/trace.h - the event trace of headless runs (JSON Lines).
//
// One JSON object per line, in the order things happen. Every object has
// "t" (the frame clock: seconds since the run began, 1/60 s per frame) and
// "ev". Off unless a sink is open; emitting then costs one branch.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace engine::trace {

// A JSON value written verbatim; build with the helpers below.
struct Field {
    std::string key;
    std::string json;
};

std::string str(const std::string& s);  // quoted and escaped JSON string
std::string num(double v);              // shortest round-trip number
std::string numFloat(float v);          // shortest round-trip of a float (0.1f -> 0.1)
std::string boolean(bool b);

// Opens the trace on `file` ("-" or "" for standard output). Returns false
// when the file cannot be opened.
bool open(const std::string& file);
void close();
bool enabled();
// Writes {"t":..,"ev":ev, fields...} and flushes the line.
void emit(const char* ev, const std::vector<Field>& fields);
// Writes one line of already-built JSON (used by the dump).
void emitRaw(const std::string& line);

// The clock the "t" field shows; the director sets it every frame.
void setClock(double seconds);
double clock();

}  // namespace engine::trace
