#pragma once

// The row kernels of the composition, one set per instruction set, chosen at
// run time. blend.cpp holds the scalar kernels (the reference every vector
// kernel must match byte for byte) and the dispatch; blend_avx2.cpp and
// blend_avx512.cpp hold vector kernels compiled for their instruction sets
// only, so the program still runs where those are missing.

#include "imaging/bitmap.h"

#include <cstdint>

namespace corvane::rows {

// A kernel takes n > 0 and 1 <= opacity <= 255.
using RowFn = void (*)(Pixel* d, const Pixel* s, int n, int opacity);

struct Kernels {
    RowFn gammaOver = nullptr;
    RowFn linearOver = nullptr;
};

// The scalar kernels; the vector ones hand them the pixels they leave out.
void gammaOverScalar(Pixel* d, const Pixel* s, int n, int opacity);
void linearOverScalar(Pixel* d, const Pixel* s, int n, int opacity);

// The gamma tables as the row kernels read them, with the divisions of the
// special operations as multiplications: recip[y] = ceil(2^32 / y) divides
// exactly as (x recip[y]) >> 32 for x < 65536 and 0 < y < 256.
//
// C is read whole (64 KB) rather than rebuilt from a small table of buckets
// (base plus a threshold compare): that costs four more operations per
// channel and measured a quarter slower, while the few hundred entries a
// picture's colours use stay cached, and the look-ups of several pixels are
// in flight together (no branch between them).
struct FastTables {
    alignas(64) uint16_t E[256];
    alignas(64) uint64_t recip[256];
    const uint8_t* C = nullptr;
    // C[E[v]] = v for every v, which lets an opaque destination take alpha
    // 0 and 255 through the blend itself; the kernels branch otherwise.
    bool roundTrip = false;

    uint32_t e(uint32_t v) const { return E[v]; }
    uint32_t c(uint32_t q) const { return C[q]; }
    uint32_t div(uint32_t x, uint32_t y) const { return uint32_t((x * recip[y]) >> 32); }
};
const FastTables& fastTables();

// GammaOver of source pixel s with alpha a (0..255; 0 and 255 only when
// roundTrip holds) over the opaque destination pixel d.
inline void gammaOverOpaque(const FastTables& T, Pixel& d, const Pixel& s, uint32_t a)
{
    const uint32_t ia = 255 - a;
    const uint8_t b = T.C[(T.E[d.b] * ia + T.E[s.b] * a + 127) / 255];
    const uint8_t g = T.C[(T.E[d.g] * ia + T.E[s.g] * a + 127) / 255];
    const uint8_t r = T.C[(T.E[d.r] * ia + T.E[s.r] * a + 127) / 255];
    d.b = b;
    d.g = g;
    d.r = r;
}

// GammaOver of one pixel with the fast tables, any destination.
void gammaOverPixelFast(const FastTables& T, Pixel& d, Pixel c, uint32_t a);

// The gamma tables as small byte tables that vector code can look up with
// byte permutes instead of gathers.
//
// E is split into its low byte and its high byte; the high byte has its top
// bit flipped, so that the two read together give E - 32768 as a signed
// 16-bit value (signed multiply-adds take it).
//
// C is non-decreasing in steps of 1, slowly: C[q] is rebuilt from buckets as
// base[b] + (offset > step1[b]) + (offset > step2[b]), a bucket holding at
// most two steps. Below 4096 a bucket is 16 values wide (b = q >> 4, offset
// q & 15, both steps packed in one byte, low nibble first); from 4096 on it
// is 256 wide (b = q >> 8, offset q & 255). An unused step is 15 or 255.
struct VectorTables {
    alignas(64) uint8_t eLo[256];
    alignas(64) uint8_t eHiSigned[256];
    alignas(64) uint8_t loBase[256];
    alignas(64) uint8_t loSteps[256];
    alignas(64) uint8_t hiBase[256];
    alignas(64) uint8_t hiStep1[256];
    alignas(64) uint8_t hiStep2[256];
    // Whether C has the shape the buckets assume (checked against every
    // entry when the tables are built); vector kernels that need C stay
    // unused otherwise.
    bool valid = false;
};
const VectorTables& vectorTables();

// Fill k with the vector kernels of one instruction set; false when the
// processor lacks it (k is left alone then).
bool avx2Kernels(Kernels& k);
bool avx512Kernels(Kernels& k);

} // namespace corvane::rows
