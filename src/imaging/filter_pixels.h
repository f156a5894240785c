#pragma once

// Premultiplied floating-point pixels shared by the resampler and the blur.

#include "imaging/bitmap.h"

#include <algorithm>

namespace corvane::detail {

// B, G, R premultiplied by A (0..255 each, so up to 65025), and A.
typedef float v4f __attribute__((vector_size(16)));

inline v4f premultiplied(Pixel p)
{
    const float a = p.a;
    return v4f{p.b * a, p.g * a, p.r * a, a};
}

// Back to a straight 8-bit pixel; an alpha that rounds to 0 gives the
// transparent pixel, colours are clamped (cubic filters overshoot).
inline Pixel unpremultiplied(v4f v)
{
    const float a = v[3];
    if (a < 0.5f)
        return Pixel::transparent();
    const float inv = 1.f / a;
    auto ch = [&](float c) { return uint8_t(std::clamp(c * inv + 0.5f, 0.f, 255.f)); };
    Pixel p;
    p.b = ch(v[0]);
    p.g = ch(v[1]);
    p.r = ch(v[2]);
    p.a = uint8_t(std::min(a + 0.5f, 255.f));
    return p;
}

} // namespace corvane::detail
