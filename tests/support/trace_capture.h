// tests/support/trace_capture.h - the in-process trace, captured to a file.
//
// Opens the engine's trace on a temporary file for the life of the object and
// returns what was written as parsed JSON lines (failing the test on a line
// that is not a JSON object). Quiet keeps the debug log off standard error
// meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/system/log.h"
#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"

namespace tovimo::test {

class TraceCapture {
public:
    enum class Stderr { Keep, Quiet };
    explicit TraceCapture(Stderr log = Stderr::Keep)
        : file_(makeTempDir() + "/trace.jsonl"), quiet_(log == Stderr::Quiet) {
        if (quiet_) engine::setLogToStderr(false);
        EXPECT_TRUE(engine::trace::open(file_));
    }
    ~TraceCapture() {
        engine::trace::close();
        if (quiet_) engine::setLogToStderr(true);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Every line emitted so far (the trace writes its lines once a frame:
    // what is gathered is written first).
    std::vector<std::string> lines() const {
        engine::trace::flush();
        std::vector<std::string> out;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Every line, parsed; only those with "ev" == ev when given.
    std::vector<json> events(const std::string& ev = "") const {
        std::vector<json> out;
        for (const std::string& line : lines()) {
            json j = json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object()) {
                ADD_FAILURE() << "not a JSON object: " << line;
                continue;
            }
            if (ev.empty() || j.value("ev", "") == ev) out.push_back(std::move(j));
        }
        return out;
    }
    // Events with "ev" == ev.
    std::vector<json> all(const std::string& ev) const { return events(ev); }
    // Text of every log line.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (const json& e : events("log")) out.push_back(e.value("text", ""));
        return out;
    }

private:
    std::string file_;
    bool quiet_;
};

}  // namespace tovimo::test
