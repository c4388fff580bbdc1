// Fuzzes the image header reader (PNG and JPEG sizes from raw bytes).
//
// Sprites take their content size from this reader, so a size it reports must
// be usable: positive, finite, no larger than the formats allow and within
// the side and pixel caps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/system/file_utils.h"
#include "engine/system/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto found = engine::imageSizeFromBytes(bytes);
    if (!found) return 0;

    // PNG stores 31-bit dimensions, JPEG 16-bit ones; zero is invalid in both.
    const float w = found->width, h = found->height;
    if (!std::isfinite(w) || !std::isfinite(h)) std::abort();
    if (w < 1.0f || h < 1.0f) std::abort();
    if (w > 2147483647.0f || h > 2147483647.0f) std::abort();
    if (w != std::floor(w) || h != std::floor(h)) std::abort();
    // Nothing that would take more than the pixel cap to decode.
    if (w > engine::kMaxImageSide || h > engine::kMaxImageSide) std::abort();
    if (static_cast<double>(w) * h > engine::kMaxImagePixels) std::abort();
    return 0;
}
