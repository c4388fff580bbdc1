// tests/support/image_bytes.h - the first bytes of image files, for tests of
// the size readers and of damaged assets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tovimo::test {

// The first bytes of a PNG file of w x h pixels: signature and IHDR chunk
// (8-bit RGBA; the CRC is not checked and left 0).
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
    be32(0);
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

// Writes `bytes` to `file`, as they are.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

}  // namespace tovimo::test
