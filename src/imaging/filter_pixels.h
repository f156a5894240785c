#pragma once

// Premultiplied floating-point pixels shared by the resampler and the blur.

#include "imaging/bitmap.h"

#include <algorithm>
#include <bit>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::detail {

// B, G, R premultiplied by A (0..255 each, so up to 65025), and A.
typedef float v4f __attribute__((vector_size(16)));

inline v4f premultiplied(Pixel p)
{
#if defined(__SSE2__)
    const uint32_t u = std::bit_cast<uint32_t>(p);
    const __m128i zero = _mm_setzero_si128();
    const __m128i i32 = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(u)), zero), zero);
    const v4f f = v4f(_mm_cvtepi32_ps(i32));
    return f * v4f{f[3], f[3], f[3], 1.f};
#else
    const float a = p.a;
    return v4f{p.b * a, p.g * a, p.r * a, a};
#endif
}

// A picture for a result that is written whole: its pixels are not cleared
// first. Throws std::bad_alloc like Bitmap's constructors.
inline Bitmap unfilledPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        throw std::bad_alloc();
    return Bitmap(image); // the only holder once image is gone
}

// Back to a straight 8-bit pixel; an alpha that rounds to 0 gives the
// transparent pixel, colours are clamped (cubic filters overshoot).
inline Pixel unpremultiplied(v4f v)
{
    const float a = v[3];
    if (a < 0.5f)
        return Pixel::transparent();
#if defined(__SSE2__)
    // All four channels at once: colour * (1 / a) + 0.5 and a + 0.5, clamped
    // and truncated, exactly as one channel at a time would.
    v4f q = v * (1.f / v4f{a, a, a, 1.f}) + 0.5f;
    q = q < 0.f ? 0.f : q;
    q = q > 255.f ? 255.f : q;
    const __m128i i32 = _mm_cvttps_epi32(__m128(q));
    const __m128i i16 = _mm_packs_epi32(i32, i32);
    return std::bit_cast<Pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16)));
#else
    const float inv = 1.f / a;
    auto ch = [&](float c) { return uint8_t(std::clamp(c * inv + 0.5f, 0.f, 255.f)); };
    Pixel p;
    p.b = ch(v[0]);
    p.g = ch(v[1]);
    p.r = ch(v[2]);
    p.a = uint8_t(std::min(a + 0.5f, 255.f));
    return p;
#endif
}

} // namespace corvane::detail
