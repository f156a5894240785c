// The composition's row kernels for processors with AVX2 (and without
// AVX-512). Only these functions are compiled for AVX2; they are chosen at
// run time.
//
// LinearOver needs no tables and is vectorised whole. GammaOver copies
// opaque blocks here and blends with the scalar kernel: each pixel needs
// nine look-ups in E and C, and AVX2 has no byte permute over more than 16
// entries. Measured on ten translucent 550x350 layers against the scalar
// kernel (4.6 ms): gathers from E and from an 8 KB bucket form of C took
// 1.6 times as long, the scalar kernel's branch-free blocks eight pixels at
// a time 1.1 times, and every eight-pixel block classified here (the runs
// between them handed over) 1.1 times. E and C computed in single precision
// (a degree-6 polynomial of the mantissa times a scale per octave read with
// vpermps; exact for every entry once each octave's scale is nudged by a few
// units in the last place) took 1.6 times as long: about 190 operations per
// eight pixels, half of them multiplies. A table of C in buckets of eight
// with the first q of each value (8.5 KB, so no misses) made the scalar
// kernel take 1.8 times as long (two dependent loads and a compare).
//
// Also measured slower or no better, one 4000-pixel row at a time against
// the scalar kernel: keeping the destination in linear light while a run of
// layers is laid over it (16 bits a channel, the sums with vpmaddwd, the next
// value read as E[C[q]] from a 128 KB table) took 0.8-0.9 times as long on a
// bokeh layer and 1.35 times on a layer of one alpha (which the scalar
// kernel does by its table), before the passes into and out of linear light
// (about 1 ns a pixel each); with each layer's E values made ahead, 0.7
// times. Whole pixels read and written as 32-bit words took 1.2 times as
// long as the byte loads and stores. C cut to 4 KB (wrong results, to time
// the misses) took as long as the 64 KB table: the cost is the ~45
// instructions a pixel (nine look-ups, each with its index, and nine
// multiplies), which the processor retires at about four a cycle; vpgatherdd
// of eight values took 12-14 cycles here, more than the loads it replaces.
// Splitting a run of 64 pixels into three passes (E pairs looked up into a
// buffer, the sums and divisions eight at a time with vpmaddwd, then C)
// took 0.8 times as long where every pixel blends and as long on a bokeh
// layer; skipping its blocks of transparent pixels made it slower.
#include "imaging/blend_rows.h"

#include <immintrin.h>

#define CORVANE_AVX2 __attribute__((target("avx2,bmi2")))

namespace corvane::rows {

namespace {

// (p . w + 127) div 255 for 16-bit pairs p and weights w summing to 255.
CORVANE_AVX2 inline __m256i weigh(__m256i p, __m256i w)
{
    const __m256i x = _mm256_add_epi32(_mm256_madd_epi16(p, w), _mm256_set1_epi32(127));
    // x div 255 = (x + 1 + (x >> 8)) >> 8 for x < 65535
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// LinearOver of eight pixels over an opaque destination, 0 < a < 255:
// (d (255 - a) + c a + 127) div 255 per channel, the alpha kept.
CORVANE_AVX2 inline __m256i linearOverOpaque(__m256i D, __m256i S, __m256i a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_or_si256(_mm256_slli_epi32(a, 16), _mm256_sub_epi32(_mm256_set1_epi32(255), a));
    const __m256i x1 = _mm256_unpacklo_epi8(D, S), x2 = _mm256_unpackhi_epi8(D, S);
    const __m256i r0 = weigh(_mm256_unpacklo_epi8(x1, zero), _mm256_shuffle_epi32(w, 0x00));
    const __m256i r1 = weigh(_mm256_unpackhi_epi8(x1, zero), _mm256_shuffle_epi32(w, 0x55));
    const __m256i r2 = weigh(_mm256_unpacklo_epi8(x2, zero), _mm256_shuffle_epi32(w, 0xAA));
    const __m256i r3 = weigh(_mm256_unpackhi_epi8(x2, zero), _mm256_shuffle_epi32(w, 0xFF));
    const __m256i out = _mm256_packus_epi16(_mm256_packus_epi32(r0, r1), _mm256_packus_epi32(r2, r3));
    return _mm256_blendv_epi8(out, D, _mm256_set1_epi32(int(0xFF000000u)));
}

CORVANE_AVX2 void linearOverAvx2(Pixel* d, const Pixel* s, int n, int opacity)
{
    const __m256i o1 = _mm256_set1_epi32(opacity + 1);
    const __m256i zero = _mm256_setzero_si256(), v255 = _mm256_set1_epi32(255);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        __m256i a = _mm256_srli_epi32(S, 24);
        if (opacity < 255)
            a = _mm256_srli_epi32(_mm256_mullo_epi16(a, o1), 8);
        const __m256i none = _mm256_cmpeq_epi32(a, zero), full = _mm256_cmpeq_epi32(a, v255);
        if (_mm256_movemask_epi8(none) == -1)
            continue;
        const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i part = _mm256_andnot_si256(_mm256_or_si256(none, full), _mm256_set1_epi32(-1));
        const __m256i dOpaque = _mm256_cmpeq_epi32(_mm256_and_si256(D, opaque), opaque);
        if (_mm256_movemask_epi8(_mm256_andnot_si256(dOpaque, part))) {
            linearOverScalar(d + i, s + i, 8, opacity);
            continue;
        }
        __m256i out = _mm256_blendv_epi8(D, linearOverOpaque(D, S, a), part);
        out = _mm256_blendv_epi8(out, S, full);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    if (i < n)
        linearOverScalar(d + i, s + i, n - i, opacity);
}

// GammaOver: blocks of eight opaque pixels at full opacity are copied here,
// the runs of blocks between them go to the scalar kernel. Looking at every
// block of a translucent layer measured 15% slower than the scalar kernel
// alone, hence the cut-off below.
CORVANE_AVX2 void gammaOverAvx2(Pixel* d, const Pixel* s, int n, int opacity)
{
    if (opacity < 255) { // then no pixel is copied
        gammaOverScalar(d, s, n, opacity);
        return;
    }
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    int run = 0; // the first pixel not done yet
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i S = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(S, opaque), opaque)) != -1) {
            // With the run it belongs to; after four such blocks the row is
            // taken for translucent and the rest of it goes with the run.
            if (i + 8 - run >= 32)
                break;
            continue;
        }
        if (run < i)
            gammaOverScalar(d + run, s + run, i - run, opacity);
        run = i + 8;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), S);
    }
    if (run < n)
        gammaOverScalar(d + run, s + run, n - run, opacity);
}

} // namespace

bool avx2Kernels(Kernels& k)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2"))
        return false;
    k.linearOver = &linearOverAvx2;
    k.gammaOver = &gammaOverAvx2;
    return true;
}

} // namespace corvane::rows
