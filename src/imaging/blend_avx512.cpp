// The composition's row kernels for processors with AVX-512 BW and VBMI,
// sixteen pixels at a time. Only these functions are compiled for those
// instructions; they are chosen at run time.
//
// GammaOver over an opaque destination needs per channel
//     C[(E[d] (255 - a) + E[c] a + 127) div 255]
// which this does without gathers: the 256-entry E is read with two-register
// byte permutes (vpermi2b) from its low and high byte planes, one multiply-add
// of 16-bit pairs (vpmaddwd) gives the sum, the division by 255 is exact with
// shifts, and C is rebuilt from small bucket tables (see blend_rows.h) read
// with the same permutes. Pixels over a partly transparent destination are
// handed to the scalar kernel, block by block.
#include "imaging/blend_rows.h"

#include <immintrin.h>

#include <array>

// GCC 12 takes the undefined pass-through operand of some AVX-512 intrinsics
// for an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define CORVANE_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512dq,avx2,bmi2")))

namespace corvane::rows {

namespace {

// A 256-byte table in four registers.
struct Lut {
    __m512i q0, q1, q2, q3;
};

CORVANE_AVX512 inline Lut loadLut(const uint8_t* t)
{
    return {_mm512_load_si512(t), _mm512_load_si512(t + 64), _mm512_load_si512(t + 128),
            _mm512_load_si512(t + 192)};
}

// t[i] for 64 byte indices; upper holds the indices' top bits.
CORVANE_AVX512 inline __m512i lookup(const Lut& t, __m512i i, __mmask64 upper)
{
    const __m512i lo = _mm512_permutex2var_epi8(t.q0, i, t.q1);
    const __m512i hi = _mm512_permutex2var_epi8(t.q2, i, t.q3);
    return _mm512_mask_blend_epi8(upper, lo, hi);
}

// x div 255 for 0 <= x < 65535.
CORVANE_AVX512 inline __m512i div255Small(__m512i x)
{
    return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(x, _mm512_set1_epi32(1)), _mm512_srli_epi32(x, 8)), 8);
}

struct GammaLuts {
    Lut eLo, eHi, loBase, loSteps, hiBase, hiStep1, hiStep2;
};

// C[q] for 64 values q given as their high and low bytes.
CORVANE_AVX512 inline __m512i compress(const GammaLuts& L, __m512i hiIdx, __m512i off)
{
    const __m512i one = _mm512_set1_epi8(1);
    const __mmask64 big = _mm512_cmpge_epu8_mask(hiIdx, _mm512_set1_epi8(16));
    __m512i c = _mm512_setzero_si512();
    if (big) {
        const __mmask64 up = _mm512_movepi8_mask(hiIdx);
        c = lookup(L.hiBase, hiIdx, up);
        c = _mm512_mask_add_epi8(c, _mm512_cmpgt_epu8_mask(off, lookup(L.hiStep1, hiIdx, up)), c, one);
        c = _mm512_mask_add_epi8(c, _mm512_cmpgt_epu8_mask(off, lookup(L.hiStep2, hiIdx, up)), c, one);
    }
    if (~big) {
        // q >> 4 as a byte (right where q < 4096) and q & 15
        const __m512i nib = _mm512_set1_epi8(15);
        const __m512i loIdx = _mm512_ternarylogic_epi32(_mm512_slli_epi16(hiIdx, 4), _mm512_srli_epi16(off, 4),
                                                        _mm512_set1_epi8(int8_t(0xF0)), 0xE4);
        const __mmask64 up = _mm512_movepi8_mask(loIdx);
        __m512i cl = lookup(L.loBase, loIdx, up);
        const __m512i steps = lookup(L.loSteps, loIdx, up);
        const __m512i o = _mm512_and_si512(off, nib);
        cl = _mm512_mask_add_epi8(cl, _mm512_cmpgt_epu8_mask(o, _mm512_and_si512(steps, nib)), cl, one);
        cl = _mm512_mask_add_epi8(cl, _mm512_cmpgt_epu8_mask(o, _mm512_and_si512(_mm512_srli_epi16(steps, 4), nib)),
                                  cl, one);
        c = _mm512_mask_blend_epi8(big, cl, c);
    }
    return c;
}

// Sixteen 16-bit pair vectors (one per pixel of each 128-bit lane, k = 0..3)
// times the per-pixel weights (255 - a, a), as 32-bit sums.
CORVANE_AVX512 inline void weigh(__m512i p0, __m512i p1, __m512i p2, __m512i p3, __m512i w, __m512i bias, __m512i r[4])
{
    r[0] = _mm512_add_epi32(_mm512_madd_epi16(p0, _mm512_shuffle_epi32(w, _MM_PERM_AAAA)), bias);
    r[1] = _mm512_add_epi32(_mm512_madd_epi16(p1, _mm512_shuffle_epi32(w, _MM_PERM_BBBB)), bias);
    r[2] = _mm512_add_epi32(_mm512_madd_epi16(p2, _mm512_shuffle_epi32(w, _MM_PERM_CCCC)), bias);
    r[3] = _mm512_add_epi32(_mm512_madd_epi16(p3, _mm512_shuffle_epi32(w, _MM_PERM_DDDD)), bias);
}

constexpr __mmask64 kAlphaBytes = 0x8888888888888888ull;

// Alpha of sixteen source pixels scaled by the opacity (o1 = opacity + 1).
CORVANE_AVX512 inline __m512i scaledAlpha(__m512i S, int opacity, __m512i o1)
{
    const __m512i a = _mm512_srli_epi32(S, 24);
    return opacity >= 255 ? a : _mm512_srli_epi32(_mm512_mullo_epi16(a, o1), 8);
}

// Byte indices (constant tables, built at compile time).
//
// kSplit1/kSplit2 gather destination and source bytes (two-register
// permutes over D and S) channel by channel: in each 128-bit lane l, the
// (d, s) byte pairs of pixels 4l..4l + 3 for blue then green (kSplit1), for
// red then alpha (kSplit2). Their E values, unpacked to 16-bit pairs, then
// meet the per-pixel weights lane for lane, without shuffles.
//
// kPickLow/kPickHigh gather byte k of the 32-bit quotients of blue and green
// (the second table) back into pixel order; kPickRed does so for red (and
// fills the alpha bytes, which are replaced later, from red too).
constexpr std::array<uint8_t, 64> splitIndex(int firstChannel)
{
    std::array<uint8_t, 64> t{};
    for (int i = 0; i < 64; ++i) {
        const int lane = i / 16, half = i % 16 / 8, j = i % 8 / 2, fromS = i % 2;
        t[size_t(i)] = uint8_t(fromS * 64 + (lane * 4 + j) * 4 + firstChannel + half);
    }
    return t;
}
constexpr std::array<uint8_t, 64> pickIndex(int k, bool red)
{
    std::array<uint8_t, 64> t{};
    for (int i = 0; i < 64; ++i) {
        const int pixel = i / 4, c = i % 4;
        t[size_t(i)] = uint8_t((red || c > 1 ? 0 : c * 64) + pixel * 4 + k);
    }
    return t;
}
alignas(64) constexpr std::array<uint8_t, 64> kSplit1 = splitIndex(0), kSplit2 = splitIndex(2);
alignas(64) constexpr std::array<uint8_t, 64> kPickLow = pickIndex(2, false), kPickHigh = pickIndex(3, false);
alignas(64) constexpr std::array<uint8_t, 64> kPickLowRed = pickIndex(2, true), kPickHighRed = pickIndex(3, true);

struct Indices {
    __m512i split1, split2, pickLow, pickHigh, pickLowRed, pickHighRed;
};

constexpr __mmask64 kRedAlphaBytes = 0xCCCCCCCCCCCCCCCCull;

// The multiply-add of 16-bit pairs p and weights w, x = p . w, then
// v = 257 x + k and v + (v >> 16), whose bytes 2 and 3 are the quotient.
CORVANE_AVX512 inline __m512i quotient(__m512i p, __m512i w, __m512i k)
{
    const __m512i x = _mm512_madd_epi16(p, w);
    const __m512i v = _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(x, 8), x), k);
    return _mm512_add_epi32(v, _mm512_srli_epi32(v, 16));
}

// GammaOver of sixteen pixels over an opaque destination, for 0 < a < 255
// (other lanes give unspecified bytes); the alpha stays D's.
CORVANE_AVX512 inline __m512i gammaOverOpaque(const GammaLuts& L, const Indices& ix, __m512i D, __m512i S,
                                              __m512i a)
{
    const __m512i x1 = _mm512_permutex2var_epi8(D, ix.split1, S), x2 = _mm512_permutex2var_epi8(D, ix.split2, S);
    const __mmask64 m1 = _mm512_movepi8_mask(x1), m2 = _mm512_movepi8_mask(x2);
    const __m512i l1 = lookup(L.eLo, x1, m1), h1 = lookup(L.eHi, x1, m1);
    const __m512i l2 = lookup(L.eLo, x2, m2), h2 = lookup(L.eHi, x2, m2);
    const __m512i w = _mm512_or_si512(_mm512_slli_epi32(a, 16), _mm512_sub_epi32(_mm512_set1_epi32(255), a));
    // With X = E[d] (255 - a) + E[c] a and r = X + 127, r div 255 is
    // (v + (v >> 16)) >> 16 for v = 257 r + 1, exact for r < 2^24. The
    // multiply-add gives X - 32768 * 255 (E read as E - 32768).
    const __m512i k = _mm512_set1_epi32(int((32768u * 255u + 127u) * 257u + 1u));
    const __m512i ub = quotient(_mm512_unpacklo_epi8(l1, h1), w, k);
    const __m512i ug = quotient(_mm512_unpackhi_epi8(l1, h1), w, k);
    const __m512i ur = quotient(_mm512_unpacklo_epi8(l2, h2), w, k);
    const __m512i hiIdx = _mm512_mask_blend_epi8(kRedAlphaBytes, _mm512_permutex2var_epi8(ub, ix.pickHigh, ug),
                                                 _mm512_permutexvar_epi8(ix.pickHighRed, ur));
    const __m512i off = _mm512_mask_blend_epi8(kRedAlphaBytes, _mm512_permutex2var_epi8(ub, ix.pickLow, ug),
                                               _mm512_permutexvar_epi8(ix.pickLowRed, ur));
    return _mm512_mask_blend_epi8(kAlphaBytes, compress(L, hiIdx, off), D);
}

// LinearOver of sixteen pixels over an opaque destination, for 0 < a < 255.
CORVANE_AVX512 inline __m512i linearOverOpaque(__m512i D, __m512i S, __m512i a)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i x1 = _mm512_unpacklo_epi8(D, S), x2 = _mm512_unpackhi_epi8(D, S);
    const __m512i w = _mm512_or_si512(_mm512_slli_epi32(a, 16), _mm512_sub_epi32(_mm512_set1_epi32(255), a));
    __m512i r[4];
    weigh(_mm512_unpacklo_epi8(x1, zero), _mm512_unpackhi_epi8(x1, zero), _mm512_unpacklo_epi8(x2, zero),
          _mm512_unpackhi_epi8(x2, zero), w, _mm512_set1_epi32(127), r);
    const __m512i w01 = _mm512_packus_epi32(div255Small(r[0]), div255Small(r[1]));
    const __m512i w23 = _mm512_packus_epi32(div255Small(r[2]), div255Small(r[3]));
    return _mm512_mask_blend_epi8(kAlphaBytes, _mm512_packus_epi16(w01, w23), D);
}

// Sixteen pixels (fewer at the end of a row, Tail): blocks whose pixels are
// all left alone or all copied cost a compare; a block with a partly
// transparent destination under a partly transparent source goes to the
// scalar kernel. Whole blocks use plain loads and stores (masked stores are
// slow on some processors).
template <bool Linear, bool Tail>
CORVANE_AVX512 inline void overBlock(Pixel* d, const Pixel* s, int count, int opacity, RowFn scalar,
                                     const GammaLuts& L, const Indices& ix)
{
    const __m512i zero = _mm512_setzero_si512(), v255 = _mm512_set1_epi32(255);
    const __m512i opaque = _mm512_set1_epi32(int(0xFF000000u));
    const __mmask16 in = Tail ? __mmask16((1u << count) - 1) : __mmask16(0xFFFF);
    const __m512i S = Tail ? _mm512_maskz_loadu_epi32(in, s) : _mm512_loadu_si512(s);
    const __m512i a = scaledAlpha(S, opacity, _mm512_set1_epi32(opacity + 1));
    const __mmask16 none = _mm512_cmpeq_epi32_mask(a, zero);
    if (none == 0xFFFF)
        return;
    const __mmask16 full = _mm512_cmpeq_epi32_mask(a, v255); // source alpha 255 at opacity 255
    if (!Tail && full == 0xFFFF) {
        _mm512_storeu_si512(d, S);
        return;
    }
    const __m512i D = Tail ? _mm512_maskz_loadu_epi32(in, d) : _mm512_loadu_si512(d);
    const __mmask16 part = __mmask16(~(none | full));
    __m512i out = D;
    if (part) {
        const __mmask16 dOpaque = _mm512_cmpeq_epi32_mask(_mm512_and_si512(D, opaque), opaque);
        if (part & ~dOpaque) {
            scalar(d, s, count, opacity);
            return;
        }
        out = _mm512_mask_mov_epi32(D, part, Linear ? linearOverOpaque(D, S, a) : gammaOverOpaque(L, ix, D, S, a));
    }
    out = _mm512_mask_mov_epi32(out, full, S);
    if (Tail)
        _mm512_mask_storeu_epi32(d, in, out);
    else
        _mm512_storeu_si512(d, out);
}

// A block whose pixels are all left alone or copied (what an opaque layer
// mostly holds), done without tables; false, with nothing written, when a
// pixel needs blending.
template <bool Tail>
CORVANE_AVX512 inline bool plainBlock(Pixel* d, const Pixel* s, int count, int opacity)
{
    const __mmask16 in = Tail ? __mmask16((1u << count) - 1) : __mmask16(0xFFFF);
    const __m512i S = Tail ? _mm512_maskz_loadu_epi32(in, s) : _mm512_loadu_si512(s);
    const __m512i a = scaledAlpha(S, opacity, _mm512_set1_epi32(opacity + 1));
    const __mmask16 none = _mm512_cmpeq_epi32_mask(a, _mm512_setzero_si512());
    const __mmask16 full = _mm512_cmpeq_epi32_mask(a, _mm512_set1_epi32(255));
    if (__mmask16(none | full) != 0xFFFF) // lanes outside `in` read alpha 0
        return false;
    if (full == 0)
        return true;
    if (!Tail && full == 0xFFFF) {
        _mm512_storeu_si512(d, S);
        return true;
    }
    const __m512i D = Tail ? _mm512_maskz_loadu_epi32(in, d) : _mm512_loadu_si512(d);
    const __m512i out = _mm512_mask_mov_epi32(D, full, S);
    if (Tail)
        _mm512_mask_storeu_epi32(d, in, out);
    else
        _mm512_storeu_si512(d, out);
    return true;
}

// The blocks of a row from pixel i on (the first `head` pixels form a block
// of their own), with the tables at hand.
template <bool Linear>
CORVANE_AVX512 void overRowFrom(Pixel* d, const Pixel* s, int n, int opacity, RowFn scalar, int i, int head)
{
    GammaLuts L{};
    const Indices ix{_mm512_load_si512(kSplit1.data()),    _mm512_load_si512(kSplit2.data()),
                     _mm512_load_si512(kPickLow.data()),   _mm512_load_si512(kPickHigh.data()),
                     _mm512_load_si512(kPickLowRed.data()), _mm512_load_si512(kPickHighRed.data())};
    if constexpr (!Linear) {
        const VectorTables& T = vectorTables();
        L = {loadLut(T.eLo),    loadLut(T.eHiSigned), loadLut(T.loBase), loadLut(T.loSteps),
             loadLut(T.hiBase), loadLut(T.hiStep1),   loadLut(T.hiStep2)};
    }
    if (i < head) {
        overBlock<Linear, true>(d, s, head, opacity, scalar, L, ix);
        i = head;
    }
    for (; i + 16 <= n; i += 16)
        overBlock<Linear, false>(d + i, s + i, 16, opacity, scalar, L, ix);
    if (i < n)
        overBlock<Linear, true>(d + i, s + i, n - i, opacity, scalar, L, ix);
}

template <bool Linear>
CORVANE_AVX512 inline void overRow(Pixel* d, const Pixel* s, int n, int opacity, RowFn scalar)
{
    // Whole blocks stored on 64-byte boundaries: a store across two cache
    // lines costs about twice one within a line, and rows of most widths do
    // not start on a boundary (550 pixels are 2200 bytes).
    int head = 0;
    const uintptr_t misaligned = reinterpret_cast<uintptr_t>(d) & 63;
    if (misaligned && misaligned % sizeof(Pixel) == 0 && n >= int((64 - misaligned) / sizeof(Pixel)) + 16)
        head = int((64 - misaligned) / sizeof(Pixel));
    // Up to the first block that needs blending no tables are loaded (they
    // take more registers than there are, so loading them costs a row of an
    // opaque layer more than copying it).
    int i = 0;
    if (head) {
        if (!plainBlock<true>(d, s, head, opacity))
            return overRowFrom<Linear>(d, s, n, opacity, scalar, 0, head);
        i = head;
    }
    for (; i + 16 <= n; i += 16)
        if (!plainBlock<false>(d + i, s + i, 16, opacity))
            return overRowFrom<Linear>(d, s, n, opacity, scalar, i, 0);
    if (i < n && !plainBlock<true>(d + i, s + i, n - i, opacity))
        overRowFrom<Linear>(d, s, n, opacity, scalar, i, 0);
}

CORVANE_AVX512 void gammaOverAvx512(Pixel* d, const Pixel* s, int n, int opacity)
{
    overRow<false>(d, s, n, opacity, &gammaOverScalar);
}

CORVANE_AVX512 void linearOverAvx512(Pixel* d, const Pixel* s, int n, int opacity)
{
    overRow<true>(d, s, n, opacity, &linearOverScalar);
}

} // namespace

bool avx512Kernels(Kernels& k)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
        !__builtin_cpu_supports("avx512vl") || !__builtin_cpu_supports("avx512vbmi") ||
        !__builtin_cpu_supports("avx512dq"))
        return false;
    k.linearOver = &linearOverAvx512;
    if (vectorTables().valid)
        k.gammaOver = &gammaOverAvx512;
    return true;
}

} // namespace corvane::rows
