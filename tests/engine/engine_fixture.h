// tests/engine/engine_fixture.h - a clean engine for each test, and helpers.
//
// EngineTest resets the director (and with it actions, timers and listeners)
// before and after every test, gives it a 1024 x 768 view and runs frames of
// exactly 1/60 s. TraceCapture records the trace of a test into a temporary
// file, so that log lines and scene events can be checked.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/engine.h"
#include "engine/events/events.h"
#include "engine/render/render_list.h"
#include "engine/scheduler/scheduler.h"
#include "engine/trace/trace.h"

namespace enginetest {

inline constexpr double kFrame = 1.0 / 60.0;

// A fresh, empty folder under the system's temporary folder.
inline std::filesystem::path freshTempDir(const std::string& stem) {
    namespace fs = std::filesystem;
    static int counter = 0;
    const fs::path dir = fs::temp_directory_path() / (stem + "-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Records the trace while alive.
class TraceCapture {
public:
    TraceCapture() : dir_(freshTempDir("engine-trace")), file_(dir_ / "trace.jsonl") {
        engine::setLogToStderr(false);
        engine::trace::open(file_.string());
    }
    ~TraceCapture() {
        engine::trace::close();
        engine::setLogToStderr(true);
        std::filesystem::remove_all(dir_);
    }
    // Every event written so far.
    std::vector<nlohmann::json> events() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(file_);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) out.push_back(nlohmann::json::parse(line));
        }
        return out;
    }
    // Events with "ev" == ev.
    std::vector<nlohmann::json> all(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& e : events()) {
            if (e.value("ev", "") == ev) out.push_back(e);
        }
        return out;
    }
    // Text of every log line.
    std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (auto& e : all("log")) out.push_back(e.value("text", ""));
        return out;
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path file_;
};

// The first bytes of a PNG file of w x h pixels: signature and IHDR chunk.
inline std::string pngHeader(uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&b](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<char>(v >> shift));
    };
    be32(13);
    b += "IHDR";
    be32(w);
    be32(h);
    b += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC, not checked
    return b;
}

// A JPEG prefix of w x h pixels: SOI, an APP0 segment, then a frame header
// with the given SOF marker.
inline std::string jpegHeader(uint32_t w, uint32_t h, uint8_t sof = 0xC0) {
    std::string b("\xFF\xD8", 2);
    b += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    b += '\xFF';
    b += static_cast<char>(sof);
    b += std::string("\x00\x11\x08", 3);
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    b += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return b;
}

// Writes `bytes` to dir/name.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        savedAssets_ = engine::assetFolder();
        engine::clearImageSizeCache();
        view_ = engine::GLView::create("test");
        view_->setFrameSize({1024, 768});
        view_->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);
        engine::Director::instance().setOpenGLView(view_);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::setAssetFolder(savedAssets_);
        engine::clearImageSizeCache();
    }

    engine::Director& director() { return engine::Director::instance(); }

    // Runs `n` frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director().stepFrame(kFrame);
    }

    // A scene holding one layer, already running (one frame has passed).
    engine::Layer* runningLayer() {
        engine::Scene* scene = engine::Scene::create();
        engine::Layer* layer = engine::Layer::create();
        scene->addChild(layer);
        director().runWithScene(scene);
        frames(1);
        return layer;
    }

    engine::GLView* view_ = nullptr;
    std::string savedAssets_;
};

}  // namespace enginetest
