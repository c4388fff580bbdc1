/*
 * Gives the window tests a surface to draw on, files to load, captured log lines and a way to run
 * the real program. In-process tests point the engine at a temporary folder, write PNG fixtures
 * into it, draw through a software renderer and read pixels straight from its surface. Tests of
 * the whole program build a shell command instead and judge it by its exit code and the files it
 * leaves. The asset folder and the trace are engine-wide state, so a test sets them up before it
 * draws.
 */
#include "tests/window/window_support.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/system/file_utils.h"
#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"

namespace tovimo::test {

const Rgb kQuadrant[2][2] = {{{230, 30, 30}, {30, 200, 40}}, {{40, 60, 220}, {240, 220, 30}}};

Canvas::Canvas(int w, int h) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    sdl_ = SDL_CreateSoftwareRenderer(surface_);
    renderer_ = std::make_unique<engine::sdl::Renderer>(sdl_);
}

Canvas::~Canvas() {
    // Teardown runs in reverse order of construction. Left to the implicit member destruction,
    // renderer_ would go after this body, when the SDL renderer it was built on no longer exists.
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

Rgb Canvas::at(int x, int y) const {
    // Coordinates off the surface read the nearest edge pixel: on a 1024 wide canvas, x = 1030
    // reads column 1023.
    x = std::clamp(x, 0, surface_->w - 1);
    y = std::clamp(y, 0, surface_->h - 1);
    const auto* p = static_cast<const uint8_t*>(surface_->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface_->pitch +
                    static_cast<std::ptrdiff_t>(x) * 4;
    return {p[0], p[1], p[2]};
}

void Canvas::save(const std::string& file) const {
    IMG_SavePNG(surface_, file.c_str());
}

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tovimo-window-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so pattern holds the real name afterwards.
    // On failure path_ stays empty, which the destructor checks before removing anything.
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
    } else {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string useAsAssetFolder(const TempFolder& folder) {
    engine::setAssetFolder(folder.path());
    engine::clearImageSizeCache();
    return folder.path();
}

namespace {

void fill(SDL_Surface* s, int x, int y, int w, int h, Rgb c) {
    const SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r,
                 SDL_MapRGBA(s->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                             static_cast<Uint8>(c.b), 255));
}

}  // namespace

void writeQuadrantPng(const std::string& file, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    fill(s, 0, 0, w / 2, h / 2, kQuadrant[0][0]);
    // The right and bottom parts take the remainder, so odd sizes leave no gap: w = 5 gives
    // columns of 2 and 3.
    fill(s, w / 2, 0, w - w / 2, h / 2, kQuadrant[0][1]);
    fill(s, 0, h / 2, w / 2, h - h / 2, kQuadrant[1][0]);
    fill(s, w / 2, h / 2, w - w / 2, h - h / 2, kQuadrant[1][1]);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

void writeSolidPng(const std::string& file, int w, int h, Rgb c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    fill(s, 0, 0, w, h, c);
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

LogCapture::LogCapture() : file_(folder_.path() + "/trace.jsonl") {
    engine::trace::open(file_);
}

LogCapture::~LogCapture() {
    engine::trace::close();
}

int LogCapture::count(const std::string& word) {
    // The trace is closed before the file is read, so lines logged after the first call are not
    // counted.
    engine::trace::close();
    std::ifstream in(file_);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // With exceptions off, a malformed line parses to a discarded value, which fails
        // is_object() and is skipped.
        const json ev = json::parse(line, nullptr, false);
        if (ev.is_object() && ev.value("ev", "") == "log" &&
            ev.value("text", "").find(word) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

int runShell(const std::string& dir, const std::string& args, const std::string& script,
             bool window) {
    std::ofstream(dir + "/script.txt") << script;
    const std::string shell =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tovimo").string();
    // The cd makes relative names, such as script.txt and a trace file in args, land in dir. A run
    // stopped by timeout returns 124.
    std::string cmd = "cd '" + dir + "' && SDL_AUDIODRIVER=dummy timeout 240 ";
    if (window) {
        // A windowed run loads the X11, D-Bus and GL client libraries and runs
        // the JVM's compiled code for longer; their allocations left at exit
        // are theirs, not the game's, and unnamed (unloaded or generated)
        // code cannot be suppressed by name. The backend's own memory is
        // leak-checked in-process by the other tests of this folder.
        cmd +=
            "env SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 "
            "xvfb-run -a -s '-screen 0 1024x768x24' ";
    }
    cmd += "'" + shell + "' --assets '" + bundledAssets() + "' --data '" + dir + "/data' " + args +
           " --script script.txt >out.txt 2>err.txt";
    const int status = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512
    // and is unpacked here.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int colourDistance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

}  // namespace tovimo::test
