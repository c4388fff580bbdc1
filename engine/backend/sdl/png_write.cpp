// Opaque PNG files written with libpng at zlib's fastest level.
#include "engine/backend/sdl/png_write.h"

#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/system/log.h"

namespace engine::sdl {

namespace {

// Deleter for the unique_ptr in writeOpaquePng, so a failed write still closes the file; the
// success path releases the pointer first and closes by hand to see fclose's result.
struct FileClose {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// libpng reports errors by longjmp; the message is kept for the log line.
void onError(png_structp png, png_const_charp message) {
    auto* out = static_cast<std::string*>(png_get_error_ptr(png));
    if (out) *out = message ? message : "libpng error";
    // libpng requires that an error handler never return. The jump lands at the setjmp in
    // writeRows, which frees the structs and returns false with the message already in the
    // caller's string.
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings to stderr.
void onWarning(png_structp, png_const_charp) {}

// Everything that libpng's longjmp may skip over lives in the caller, so
// that this function holds nothing with a destructor.
bool writeRows(std::FILE* f, const SDL_Surface* rgba, std::vector<png_byte>& row,
               std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onError, onWarning);
    if (!png) {
        error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 when first reached and nonzero after an error, so this one branch cleans up
    // for every libpng call below it. It must come before those calls, and the null test on info
    // must come first.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        // A failed info allocation leaves no message behind, unlike an error that came through
        // onError.
        if (error.empty()) error = "out of memory";
        return false;
    }
    const int w = rgba->w, h = rgba->h;
    png_init_io(png, f);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        // Rows are found by pitch, which may be larger than w * 4.
        const auto* src = static_cast<const png_byte*>(rgba->pixels) +
                          static_cast<std::ptrdiff_t>(y) * rgba->pitch;
        // RGBA32 is R, G, B, A in memory on any byte order, so the first three bytes are the
        // colour: pixel 2 goes from source bytes 8..10 to row bytes 6..8.
        for (int x = 0; x < w; ++x)
            std::memcpy(&row[static_cast<std::size_t>(x) * 3],
                        src + static_cast<std::ptrdiff_t>(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeOpaquePng(const SDL_Surface* rgba, const std::string& file) {
    if (!rgba || rgba->format->format != SDL_PIXELFORMAT_RGBA32 || rgba->w <= 0 || rgba->h <= 0) {
        log("screenshot %s could not be written: not an RGBA frame", file.c_str());
        return false;
    }
    std::unique_ptr<std::FILE, FileClose> f(std::fopen(file.c_str(), "wb"));
    if (!f) {
        log("screenshot %s could not be written: %s", file.c_str(), std::strerror(errno));
        return false;
    }
    // One RGB row reused for the whole picture, 3072 bytes at a width of 1024.
    std::vector<png_byte> row(static_cast<std::size_t>(rgba->w) * 3);
    std::string error;
    bool ok = writeRows(f.get(), rgba, row, error);
    // Buffered data may reach the disk only at fclose, so a full disk can first show here.
    // release() keeps the deleter from closing the file a second time.
    if (ok && std::fclose(f.release()) != 0) {
        ok = false;
        error = std::strerror(errno);
    }
    if (!ok) {
        log("screenshot %s could not be written: %s", file.c_str(), error.c_str());
        std::remove(file.c_str());
    }
    return ok;
}

}  // namespace engine::sdl
