// tests/engine/engine_fixture.h - a clean engine for each test, and helpers.
//
// EngineTest resets the director (and with it actions, timers and listeners)
// before and after every test (which gives it a 1024 x 768 view) and runs frames of
// exactly 1/60 s. TraceCapture records the trace of a test into a temporary
// file, so that log lines and scene events can be checked; the image bytes
// come from the shared test support.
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
#include "tests/support/image_bytes.h"
#include "tests/support/trace_capture.h"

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

using tovimo::test::jpegHeader;
using tovimo::test::pngHeader;
using tovimo::test::writeFile;

// Records the trace while alive, with the log kept off standard error.
class TraceCapture : public tovimo::test::TraceCapture {
public:
    TraceCapture() : tovimo::test::TraceCapture(Stderr::Quiet) {}
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        savedAssets_ = engine::assetFolder();
        engine::clearImageSizeCache();
        view_ = &engine::Director::instance().view();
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

    engine::View* view_ = nullptr;
    std::string savedAssets_;
};

// EngineTest with a running layer to add nodes to.
class RunningLayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer_ = runningLayer();
    }
    engine::Layer* layer_ = nullptr;
};

}  // namespace enginetest
