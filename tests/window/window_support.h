// tests/window/window_support.h - small helpers for the window backend tests.
//
// A software renderer on a 1024 x 768 surface (deterministic, no display), a
// temporary asset folder with fixture images written by the test itself,
// pixel access, and log capture.
#pragma once

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <memory>
#include <string>

#include "engine/backend/sdl/renderer.h"
#include "engine/core/math.h"

namespace tovimo::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A software renderer drawing into an RGBA surface of w x h pixels.
class Canvas {
public:
    Canvas(int w = 1024, int h = 768);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    engine::sdl::Renderer& renderer() { return *renderer_; }
    SDL_Surface* surface() const { return surface_; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Colour of the pixel at (x, y), origin top left.
    Rgb at(int x, int y) const;
    // Writes the surface to a PNG (for looking at a failure).
    void save(const std::string& file) const;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<engine::sdl::Renderer> renderer_;
};

// A fresh temporary folder, removed with everything in it when it goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes `folder` the asset folder and resets the image size cache, so that
// earlier tests' files do not leak in. Returns its path.
std::string useAsAssetFolder(const TempFolder& folder);
// Writes a w x h PNG whose four quadrants are top-left red, top-right green,
// bottom-left blue and bottom-right yellow (as the image is seen).
void writeQuadrantPng(const std::string& file, int w, int h);
// Writes a w x h PNG of one colour.
void writeSolidPng(const std::string& file, int w, int h, Rgb c);
// The quadrant colours, indexed [top ? 0 : 1][right ? 1 : 0].
extern const Rgb kQuadrant[2][2];

// Runs the shell (next to this test program) in `dir` with `args` and the
// script text `script` (saved as script.txt there); standard output and error
// go to out.txt and err.txt. `window`: under Xvfb on SDL's X11 driver, with
// no leak report at exit (see the .cpp).
// Returns the exit code (-1 when it did not exit normally).
int runShell(const std::string& dir, const std::string& args, const std::string& script,
             bool window);
// The contents of a file ("" when it cannot be read).
std::string readText(const std::string& file);

// Largest channel difference.
int colourDistance(Rgb a, Rgb b);

// Catches the engine's log lines through the trace while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Ends the capture; the number of its log lines that mention `word`.
    int count(const std::string& word);

private:
    TempFolder folder_;
    std::string file_;
};

// A real X window loads the X11, D-Bus and GL client libraries, which keep
// allocations to the end (and more as the window changes), some from code
// that is unloaded by then and so cannot be suppressed by name. While one of
// these lives, what the test allocates is left out of the leak check; the
// backend's own memory is leak-checked by the offscreen tests.
struct ForeignAllocationsIgnored {
#if defined(__SANITIZE_ADDRESS__)
    ForeignAllocationsIgnored() {
        __lsan_disable();
    }
    ~ForeignAllocationsIgnored() {
        __lsan_enable();
    }
#else
    ForeignAllocationsIgnored() = default;
#endif
    ForeignAllocationsIgnored(const ForeignAllocationsIgnored&) = delete;
    ForeignAllocationsIgnored& operator=(const ForeignAllocationsIgnored&) = delete;
};

}  // namespace tovimo::test
