/*
 * Builds a deterministic test picture in which each channel is a sine/cosine field over scaled
 * coordinates, phase-shifted by the seed, plus a small modular ripple, clamped to 0..255 with one
 * alpha for every pixel.
 */
#pragma once

#include "imaging/bitmap.h"

#include <algorithm>
#include <cmath>

namespace corvane::fixtures {

// A deterministic photo-like picture: smooth colour fields with fine
// detail, shared by the tests and the benchmarks.
inline Bitmap photoLike(int width, int height, unsigned seed = 1, uint8_t alpha = 255)
{
    Bitmap b(width, height);
    const double s = seed * 0.37;
    for (int y = 0; y < height; ++y) {
        Pixel* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            const double u = x / 37.0 + s, v = y / 29.0 - s;
            // For seed 1 at (0, 0): u = 0.37 and v = -0.37, and 100 * sin(0.37) * cos(-0.259) ≈
            // 34.96, so 128 + 34.96 truncates to 162, and adding 1 % 17 gives red 163.
            const int r = int(128 + 100 * std::sin(u) * std::cos(v * 0.7)) + ((x * 7 + y * 13 + int(seed)) % 17);
            const int g = int(128 + 90 * std::sin(u * 0.6 + v)) + ((x * 11 + y * 5) % 13);
            const int bl = int(128 + 110 * std::cos(u * 0.3 - v * 0.8)) + ((x + y * 3) % 11);
            row[x] = Pixel(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                           uint8_t(std::clamp(bl, 0, 255)), alpha);
        }
    }
    return b;
}

} // namespace corvane::fixtures
