// The composition's row kernels for processors with AVX2 (and without
// AVX-512). Only these functions are compiled for AVX2; they are chosen at
// run time.
//
// AVX2 has no byte permute over more than 16 entries, and its gathers cost
// about as much per element as scalar loads, so GammaOver keeps its table
// look-ups scalar: a block of pixels is sorted first (left alone, copied,
// over a partly transparent destination, or over an opaque one), the E
// values of the last kind are read into arrays, their weighted sums and
// divisions by 255 run eight lanes at a time, and C is read back per channel.
// LinearOver needs no tables and is vectorised whole.
#include "imaging/blend_rows.h"

#include "imaging/gamma.h"

#include <immintrin.h>

#define CORVANE_AVX2 __attribute__((target("avx2,bmi2")))

namespace corvane::rows {

namespace {

constexpr int kBlock = 64;

// The weighted sums of one block, eight lanes at a time:
// q = (E[d] (255 - a) + E[c] a + 127) div 255, exact by (x * 0x80808081) >> 39.
CORVANE_AVX2 void weighBlock(const uint32_t* ed, const uint32_t* es, const uint32_t* wa, uint32_t* q, int k)
{
    const __m256i v255 = _mm256_set1_epi32(255), v127 = _mm256_set1_epi32(127);
    const __m256i magic = _mm256_set1_epi32(int(0x80808081u));
    for (int j = 0; j < k; j += 8) {
        const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(wa + j));
        const __m256i x = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(ed + j)),
                                                _mm256_sub_epi32(v255, a)),
                             _mm256_mullo_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(es + j)), a)),
            v127);
        const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(x, magic), 39);
        const __m256i odd = _mm256_slli_epi64(_mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(x, 32), magic), 39),
                                              32);
        _mm256_store_si256(reinterpret_cast<__m256i*>(q + j), _mm256_or_si256(even, odd));
    }
}

CORVANE_AVX2 void gammaOverAvx2(Pixel* d, const Pixel* s, int n, int opacity)
{
    const uint16_t* E = gamma().E.data();
    const uint8_t* C = gamma().C.data();
    const uint32_t o1 = uint32_t(opacity) + 1;
    alignas(32) uint32_t ed[3][kBlock], es[3][kBlock], wa[kBlock], q[3][kBlock];
    int at[kBlock];
    const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
    for (int i0 = 0; i0 < n; i0 += kBlock) {
        const int m = n - i0 < kBlock ? n - i0 : kBlock;
        Pixel* dd = d + i0;
        const Pixel* ss = s + i0;
        int k = 0;
        for (int j = 0; j < m; ++j) {
            if ((j & 7) == 0 && j + 8 <= m) {
                // Eight pixels left alone or (at opacity 255) copied whole.
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ss + j));
                const __m256i av = _mm256_and_si256(v, alphaMask);
                if (_mm256_testz_si256(av, av)) {
                    j += 7;
                    continue;
                }
                if (opacity >= 255 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(av, alphaMask)) == -1) {
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dd + j), v);
                    j += 7;
                    continue;
                }
            }
            const Pixel sp = ss[j];
            const uint32_t a = opacity >= 255 ? sp.a : (o1 * sp.a) >> 8;
            if (a == 0)
                continue;
            Pixel& dp = dd[j];
            if (a == 255) {
                dp = sp;
                continue;
            }
            if (dp.a != 255) {
                gammaOverScalar(&dp, &sp, 1, opacity);
                continue;
            }
            at[k] = j;
            wa[k] = a;
            ed[0][k] = E[dp.b], ed[1][k] = E[dp.g], ed[2][k] = E[dp.r];
            es[0][k] = E[sp.b], es[1][k] = E[sp.g], es[2][k] = E[sp.r];
            ++k;
        }
        if (k == 0)
            continue;
        for (int c = 0; c < 3; ++c)
            weighBlock(ed[c], es[c], wa, q[c], k);
        for (int j = 0; j < k; ++j) {
            Pixel& dp = dd[at[j]];
            dp.b = C[q[0][j]];
            dp.g = C[q[1][j]];
            dp.r = C[q[2][j]];
        }
    }
}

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

} // namespace

bool avx2Kernels(Kernels& k)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2"))
        return false;
    k.gammaOver = &gammaOverAvx2;
    k.linearOver = &linearOverAvx2;
    return true;
}

} // namespace corvane::rows
