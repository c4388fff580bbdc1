// tests/platform/trace_capture.h - the in-process trace, captured to a file.
//
// Opens the engine's trace on a temporary file for the life of the object and
// returns what was written as parsed JSON lines (failing the test on a line
// that is not a JSON object).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"

namespace tovimo::test {

class TraceCapture {
public:
    TraceCapture() : file_(makeTempDir() + "/trace.jsonl") {
        EXPECT_TRUE(engine::trace::open(file_));
    }
    ~TraceCapture() { engine::trace::close(); }

    // Every line written so far.
    std::vector<std::string> lines() const {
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

private:
    std::string file_;
};

}  // namespace tovimo::test
