#include "imaging/blend.h"

#include "imaging/blend_rows.h"
#include "imaging/gamma.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

// The captions in list order, one per BlendOperation.
constexpr const char* kBlendCaptions[] = {
    "Normal",     "LinearBlend", "Transparent", "Lighten",          "Screen ",  "Additive",       "LinearAdd",
    "ColorDodge", "NiceGlow",    "Glow",        "Reflect",          "Overlay",  "DarkOverlay",    "Darken",
    "Multiply",   "ColorBurn",   "Difference",  "LinearDifference", "Negation", "LinearNegation", "Xor",
};
static_assert(std::size(kBlendCaptions) == kBlendOperationCount, "one caption per blend operation");
static_assert(int(BlendOperation::Xor) + 1 == kBlendOperationCount, "the count follows the enumeration");

} // namespace

const QStringList& blendOperationCaptions()
{
    static const QStringList captions = [] {
        QStringList out;
        for (const char* c : kBlendCaptions)
            out << QString::fromLatin1(c);
        return out;
    }();
    return captions;
}

QString blendOperationCaption(BlendOperation op)
{
    const int i = int(op);
    return i >= 0 && i < kBlendOperationCount ? blendOperationCaptions().at(i) : QString();
}

std::optional<BlendOperation> blendOperationFromCaption(const QString& caption)
{
    const QString want = caption.trimmed();
    const QStringList& all = blendOperationCaptions();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).trimmed().compare(want, Qt::CaseInsensitive) == 0)
            return BlendOperation(i);
    return std::nullopt;
}

namespace {

struct Tables {
    const uint16_t* E;
    const uint8_t* C;
    Tables() : E(gamma().E.data()), C(gamma().C.data()) {}
    uint32_t e(uint32_t v) const { return E[v]; }
    uint32_t c(uint32_t q) const { return C[q]; }
    static uint32_t div(uint32_t x, uint32_t y) { return x / y; }
};

inline const Tables& tables()
{
    static const Tables t;
    return t;
}

// GammaOver for 0 < a < 255 (the other cases are handled by the callers).
inline void gammaOverPartial(const Tables& T, Pixel& d, Pixel c, uint32_t a)
{
    const uint32_t da = d.a;
    if (da == 255) {
        // A = 65025, wd = 255 (255 - a), wc = 255 a: with X = E[d] (255 - a) + E[c] a,
        // (255 X + 32512) div 65025 equals (X + 127) div 255 exactly.
        const uint32_t ia = 255 - a;
        d.b = T.C[(T.E[d.b] * ia + T.E[c.b] * a + 127u) / 255u];
        d.g = T.C[(T.E[d.g] * ia + T.E[c.g] * a + 127u) / 255u];
        d.r = T.C[(T.E[d.r] * ia + T.E[c.r] * a + 127u) / 255u];
        return;
    }
    const uint32_t A = 65025u - (255u - da) * (255u - a);
    const uint32_t half = A >> 1;
    const uint32_t wd = da * (255u - a), wc = a * 255u;
    d.b = T.C[(T.E[d.b] * wd + T.E[c.b] * wc + half) / A];
    d.g = T.C[(T.E[d.g] * wd + T.E[c.g] * wc + half) / A];
    d.r = T.C[(T.E[d.r] * wd + T.E[c.r] * wc + half) / A];
    d.a = uint8_t((A + (A >> 7)) >> 8);
}

inline void linearOverPartial(Pixel& d, Pixel c, uint32_t a)
{
    const uint32_t da = d.a;
    const uint32_t A = 65025u - (255u - da) * (255u - a);
    const uint32_t half = A >> 1;
    const uint32_t wd = da * (255u - a), wc = a * 255u;
    d.b = uint8_t((d.b * wd + c.b * wc + half) / A);
    d.g = uint8_t((d.g * wd + c.g * wc + half) / A);
    d.r = uint8_t((d.r * wd + c.r * wc + half) / A);
    d.a = uint8_t((A + (A >> 7)) >> 8);
}

// ---- special functions F(d, s) per channel. With a partly transparent
// destination (0 < da < 255) Additive and LinearAdd take d' = d da >> 8 for d,
// every other one gives (F(d, s) da + s (255 - da)) >> 8; da = 0 gives s.

template <BlendOperation Op, class L>
inline uint32_t F(const L& T, uint32_t d, uint32_t s)
{
    using B = BlendOperation;
    if constexpr (Op == B::Lighten) { // max(d, s)
        return std::max(d, s);
    } else if constexpr (Op == B::Screen) { // 255 - ((255 - d)(255 - s) >> 8)
        return 255 - (((255 - d) * (255 - s)) >> 8);
    } else if constexpr (Op == B::Additive) { // C[min(E[d] + E[s], 65535)]
        return T.c(std::min<uint32_t>(T.e(d) + T.e(s), 65535));
    } else if constexpr (Op == B::LinearAdd) { // min(d + s, 255)
        return std::min<uint32_t>(d + s, 255);
    } else if constexpr (Op == B::ColorDodge) { // s = 255 ? 255 : min(256 d / (255 - s), 255)
        return s == 255 ? 255 : std::min<uint32_t>(T.div(d * 256, 255 - s), 255);
    } else if constexpr (Op == B::NiceGlow || Op == B::Glow) { // d = 255 ? 255 : min(s s / (255 - d), 255)
        return d == 255 ? 255 : std::min<uint32_t>(T.div(s * s, 255 - d), 255);
    } else if constexpr (Op == B::Reflect) { // s = 255 ? 255 : min(d d / (255 - s), 255)
        return s == 255 ? 255 : std::min<uint32_t>(T.div(d * d, 255 - s), 255);
    } else if constexpr (Op == B::Overlay) { // d < 128 ? d s >> 7 : 255 - ((255 - s)(255 - d) >> 7)
        return d < 128 ? (d * s) >> 7 : 255 - (((255 - s) * (255 - d)) >> 7);
    } else if constexpr (Op == B::DarkOverlay) {
        // C[x], x = E[d] < 32768 ? E[d] E[s] >> 15 : 65535 - ((65535 - E[d])(65535 - E[s]) >> 15)
        const uint32_t ed = T.e(d), es = T.e(s);
        const uint32_t x = ed < 32768 ? (ed * es) >> 15 : 65535 - (((65535 - ed) * (65535 - es)) >> 15);
        return T.c(x);
    } else if constexpr (Op == B::Darken) { // min(d, s)
        return std::min(d, s);
    } else if constexpr (Op == B::Multiply) { // d s >> 8
        return (d * s) >> 8;
    } else if constexpr (Op == B::ColorBurn) { // s = 0 ? 0 : max(255 - 256 (255 - d) / s, 0)
        if (s == 0)
            return 0;
        const int v = 255 - int(T.div((255 - d) * 256, s));
        return v < 0 ? 0 : uint32_t(v);
    } else if constexpr (Op == B::Difference) { // C[|E[d] - E[s]|]
        const int v = int(T.e(d)) - int(T.e(s));
        return T.c(uint32_t(v < 0 ? -v : v));
    } else if constexpr (Op == B::LinearDifference) { // |d - s|
        return d > s ? d - s : s - d;
    } else if constexpr (Op == B::Negation) { // x = E[d] + E[s]; C[x < 65536 ? x : 131071 - x]
        const uint32_t x = T.e(d) + T.e(s);
        return T.c(x < 65536 ? x : 131071 - x);
    } else if constexpr (Op == B::LinearNegation) { // x = d + s; x < 256 ? x : 511 - x
        const uint32_t x = d + s;
        return x < 256 ? x : 511 - x;
    } else if constexpr (Op == B::Xor) { // d xor s
        return d ^ s;
    } else {
        return s;
    }
}

template <BlendOperation Op>
constexpr bool kScaled = Op == BlendOperation::Additive || Op == BlendOperation::LinearAdd;

// NiceGlow's alpha: ((E[max(r, g, b)] >> 8) (sa + 1)) >> 8, whatever the destination.
template <class L>
inline uint8_t niceGlowAlpha(const L& T, Pixel s)
{
    const uint32_t m = std::max({s.r, s.g, s.b});
    return uint8_t(((T.e(m) >> 8) * (uint32_t(s.a) + 1)) >> 8);
}

template <BlendOperation Op, class L = Tables>
inline Pixel blendPixel(const L& T, Pixel d, Pixel s)
{
    Pixel t = s;
    const uint32_t da = d.a;
    if (da != 0) {
        if (da == 255) {
            t.b = uint8_t(F<Op, L>(T, d.b, s.b));
            t.g = uint8_t(F<Op, L>(T, d.g, s.g));
            t.r = uint8_t(F<Op, L>(T, d.r, s.r));
        } else if constexpr (kScaled<Op>) {
            t.b = uint8_t(F<Op, L>(T, (d.b * da) >> 8, s.b));
            t.g = uint8_t(F<Op, L>(T, (d.g * da) >> 8, s.g));
            t.r = uint8_t(F<Op, L>(T, (d.r * da) >> 8, s.r));
        } else {
            const uint32_t ia = 255 - da;
            t.b = uint8_t((F<Op, L>(T, d.b, s.b) * da + s.b * ia) >> 8);
            t.g = uint8_t((F<Op, L>(T, d.g, s.g) * da + s.g * ia) >> 8);
            t.r = uint8_t((F<Op, L>(T, d.r, s.r) * da + s.r * ia) >> 8);
        }
    }
    if constexpr (Op == BlendOperation::NiceGlow)
        t.a = niceGlowAlpha(T, s);
    return t;
}

inline void gammaOverAny(const Tables& T, Pixel& d, Pixel c, uint32_t a)
{
    if (a == 0)
        return;
    if (a == 255) {
        d = Pixel(c.r, c.g, c.b, 255);
        return;
    }
    gammaOverPartial(T, d, c, a);
}

using BlendPixelFn = Pixel (*)(const Tables&, Pixel, Pixel);

// Tables from operation to routine, so the operation is chosen once per row.
template <int... I>
constexpr auto makeBlendPixels(std::integer_sequence<int, I...>)
{
    return std::array<BlendPixelFn, sizeof...(I)>{&blendPixel<BlendOperation(I)>...};
}

const auto kBlendPixels = makeBlendPixels(std::make_integer_sequence<int, kBlendOperationCount>{});

} // namespace

void GammaOver(Pixel& d, Pixel c, uint32_t a) { gammaOverAny(tables(), d, c, a); }

void LinearOver(Pixel& d, Pixel c, uint32_t a)
{
    if (a == 0)
        return;
    if (a == 255) {
        d = Pixel(c.r, c.g, c.b, 255);
        return;
    }
    linearOverPartial(d, c, a);
}

Pixel BlendFunction(BlendOperation op, Pixel d, Pixel s)
{
    if (!isSpecialOperation(op))
        return s;
    return kBlendPixels[size_t(op)](tables(), d, s);
}

void BlendOver(Pixel& d, Pixel s, BlendOperation op, int opacity)
{
    if (!isSpecialOperation(op)) {
        if (op == BlendOperation::LinearBlend)
            LinearOver(d, s, scaleAlpha(s.a, uint32_t(opacity)));
        else
            GammaOver(d, s, scaleAlpha(s.a, uint32_t(opacity)));
        return;
    }
    const Pixel t = BlendFunction(op, d, s);
    GammaOver(d, t, scaleAlpha(t.a, uint32_t(opacity)));
}

// ---------------------------------------------------------------- scalar kernels

namespace rows {

void gammaOverPixelFast(const FastTables& T, Pixel& d, Pixel c, uint32_t a)
{
    if (a == 0)
        return;
    if (a == 255) {
        d = Pixel(c.r, c.g, c.b, 255);
        return;
    }
    const uint32_t da = d.a;
    if (da == 255) {
        gammaOverOpaque(T, d, c, a);
        return;
    }
    const uint32_t A = 65025u - (255u - da) * (255u - a);
    const uint32_t half = A >> 1;
    const uint32_t wd = da * (255u - a), wc = a * 255u;
    d.b = T.C[(T.E[d.b] * wd + T.E[c.b] * wc + half) / A];
    d.g = T.C[(T.E[d.g] * wd + T.E[c.g] * wc + half) / A];
    d.r = T.C[(T.E[d.r] * wd + T.E[c.r] * wc + half) / A];
    d.a = uint8_t((A + (A >> 7)) >> 8);
}

namespace {

// Blocks of four pixels (SSE2 is part of every x86-64): a block that is all
// transparent is skipped, one all copied is stored, and a block over an
// opaque destination is blended without branches, the four pixels' table
// look-ups independent of each other so that they overlap.
//
// A layer whose pixels all have one alpha a (an opaque picture at an opacity
// below 255, a picture of uniform alpha) blends every channel over an opaque
// destination by one look-up in the table of all results for that a,
// indexed by destination and source value (64 KB): a third of the work of
// the blend. A thread keeps the tables of the last few such alphas (layers
// of different opacities take turns in every band) and makes one once it
// has met enough pixels of that alpha in a row to repay it.
struct UniformAlphaTables {
    static constexpr int kCount = 4;
    int alpha[kCount] = {-1, -1, -1, -1}; // the alpha each table holds the results for
    quint64 used[kCount] = {};
    quint64 clock = 0;
    int pending = -1; // an alpha met in the last rows, and how many pixels
    qint64 seen = 0;
    alignas(64) uint8_t out[kCount][65536];
};
constexpr qint64 kUniformAlphaPixels = 32768;

UniformAlphaTables& uniformAlphaTables()
{
    thread_local std::unique_ptr<UniformAlphaTables> t;
    if (!t)
        t = std::make_unique<UniformAlphaTables>();
    return *t;
}

// The table made for alpha a, else null.
const uint8_t* madeUniformAlphaTable(UniformAlphaTables& t, int a)
{
    for (int k = 0; k < UniformAlphaTables::kCount; ++k)
        if (t.alpha[k] == a) {
            t.used[k] = ++t.clock;
            return t.out[k];
        }
    return nullptr;
}

// Counts n more pixels of alpha a (0 < a < 255) in a row and returns the
// table for a once they repay it (made in place of the one used longest
// ago), else null.
const uint8_t* countUniformAlpha(const FastTables& T, UniformAlphaTables& t, int a, int n)
{
    if (t.pending != a) {
        t.pending = a;
        t.seen = 0;
    }
    t.seen += n;
    if (t.seen < kUniformAlphaPixels)
        return nullptr;
    int k = 0;
    for (int j = 1; j < UniformAlphaTables::kCount; ++j)
        if (t.used[j] < t.used[k])
            k = j;
    const uint32_t ia = 255 - uint32_t(a);
    for (int dv = 0; dv < 256; ++dv) {
        const uint32_t wd = T.E[dv] * ia + 127;
        uint8_t* row = t.out[k] + dv * 256;
        for (int sv = 0; sv < 256; ++sv)
            row[sv] = T.C[(wd + T.E[sv] * uint32_t(a)) / 255];
    }
    t.alpha[k] = a;
    t.used[k] = ++t.clock;
    return t.out[k];
}

// Whether every pixel of the row has the alpha `raw` (before the opacity).
bool uniformRawAlpha(const Pixel* s, int n, uint8_t raw)
{
    for (int i = 0; i < n; ++i)
        if (s[i].a != raw)
            return false;
    return true;
}

// The pixels from the start of the row on through the table of their alpha,
// four at a time, as long as a block has the source alpha `raw` and an
// opaque destination; returns how many were done. Kept out of the general
// loop, which runs slower with it inside.
Q_NEVER_INLINE int uniformAlphaRun(const uint8_t* out, Pixel* d, const Pixel* s, int n, uint8_t raw)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i want = _mm_set1_epi32(int(uint32_t(raw) << 24));
    // The table's indices d * 256 + s, each a 16-bit pair of the two bytes,
    // made for four pixels by two unpacks (a quarter less work than
    // putting them together one by one).
    alignas(16) uint16_t index[16];
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i ok = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), want),
                                         _mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), alphaMask));
        if (_mm_movemask_epi8(ok) != 0xFFFF)
            return i;
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_unpacklo_epi8(sv, dv));
        _mm_store_si128(reinterpret_cast<__m128i*>(index + 8), _mm_unpackhi_epi8(sv, dv));
        for (int k = 0; k < 4; ++k) {
            Pixel& p = d[i + k];
            const uint8_t b = out[index[4 * k]], g = out[index[4 * k + 1]], r = out[index[4 * k + 2]];
            p.b = b;
            p.g = g;
            p.r = r;
        }
    }
#endif
    for (; i < n && s[i].a == raw && d[i].a == 255; ++i) {
        Pixel& p = d[i];
        const uint8_t b = out[p.b * 256 + s[i].b], g = out[p.g * 256 + s[i].g], r = out[p.r * 256 + s[i].r];
        p.b = b;
        p.g = g;
        p.r = r;
    }
    return i;
}

// UniformTables: whether the row may start with a run of one alpha (the
// rest of a row after such a run is done without, so that this recurses
// once at most).
template <bool Full, bool UniformTables = true>
void gammaOverRowT(Pixel* d, const Pixel* s, int n, int opacity)
{
    const FastTables& T = fastTables();
    const uint32_t o1 = uint32_t(opacity) + 1;
    auto alpha = [o1](Pixel p) { return Full ? uint32_t(p.a) : (o1 * p.a) >> 8; };
    const uint32_t a0 = alpha(s[0]);
    if (UniformTables && n >= 64 && a0 > 0 && a0 < 255 && T.roundTrip) {
        // Rows are only scanned for a uniform alpha until its table is
        // made; then the table is used block by block while the alpha holds.
        UniformAlphaTables& tables = uniformAlphaTables();
        const uint8_t* out = madeUniformAlphaTable(tables, int(a0));
        if (!out && uniformRawAlpha(s, n, s[0].a))
            out = countUniformAlpha(T, tables, int(a0), n);
        if (out) {
            const int done = uniformAlphaRun(out, d, s, n, s[0].a);
            if (done == n)
                return;
            if (done > 0) {
                gammaOverRowT<Full, false>(d + done, s + done, n - done, opacity);
                return;
            }
        }
    }
    // (The blocks below start at the row's first pixel: starting them
    // elsewhere measured a fifth slower.)
    int i = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i zero = _mm_setzero_si128(), v255 = _mm_set1_epi32(255);
    const __m128i o1v = _mm_set1_epi32(int(o1));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i a = _mm_srli_epi32(v, 24);
        if (!Full)
            a = _mm_srli_epi32(_mm_mullo_epi16(a, o1v), 8);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF)
            continue;
        if (Full && _mm_movemask_epi8(_mm_cmpeq_epi32(a, v255)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        if (T.roundTrip &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, alphaMask), alphaMask)) == 0xFFFF) {
            for (int k = i; k < i + 4; ++k)
                gammaOverOpaque(T, d[k], s[k], alpha(s[k]));
            continue;
        }
        for (int k = i; k < i + 4; ++k)
            gammaOverPixelFast(T, d[k], s[k], alpha(s[k]));
    }
#endif
    for (; i < n; ++i)
        gammaOverPixelFast(T, d[i], s[i], alpha(s[i]));
}

} // namespace

void gammaOverScalar(Pixel* d, const Pixel* s, int n, int opacity)
{
    if (opacity >= 255)
        gammaOverRowT<true>(d, s, n, 255);
    else
        gammaOverRowT<false>(d, s, n, opacity);
}

void linearOverScalar(Pixel* d, const Pixel* s, int n, int opacity)
{
    const uint32_t o1 = uint32_t(opacity) + 1;
    for (int i = 0; i < n; ++i) {
        const uint32_t a = (o1 * s[i].a) >> 8;
        if (a == 0 || a == 255 || d[i].a != 255) {
            LinearOver(d[i], s[i], a);
            continue;
        }
        // Over an opaque destination A = 65025, and (255 X + 32512) div
        // 65025 = (X + 127) div 255, a division by a constant.
        const uint32_t ia = 255 - a;
        d[i].b = uint8_t((d[i].b * ia + s[i].b * a + 127) / 255);
        d[i].g = uint8_t((d[i].g * ia + s[i].g * a + 127) / 255);
        d[i].r = uint8_t((d[i].r * ia + s[i].r * a + 127) / 255);
    }
}

namespace {

FastTables buildFastTables()
{
    const GammaTables& g = gamma();
    FastTables t;
    for (int i = 0; i < 256; ++i)
        t.E[i] = g.E[size_t(i)];
    t.recip[0] = 0;
    for (uint64_t y = 1; y < 256; ++y)
        t.recip[y] = ((uint64_t(1) << 32) + y - 1) / y;
    t.C = g.C.data();
    t.roundTrip = true;
    for (int v = 0; v < 256; ++v)
        t.roundTrip = t.roundTrip && g.C[g.E[size_t(v)]] == v;
    return t;
}

} // namespace

const FastTables& fastTables()
{
    static const FastTables t = buildFastTables();
    return t;
}

namespace {

VectorTables buildVectorTables()
{
    const GammaTables& g = gamma();
    VectorTables t;
    for (int i = 0; i < 256; ++i) {
        t.eLo[i] = uint8_t(g.E[size_t(i)]);
        t.eHiSigned[i] = uint8_t((g.E[size_t(i)] >> 8) ^ 0x80);
    }
    bool ok = true;
    // One bucket [first, first + width): its base and the offsets after which C steps up by one.
    auto bucket = [&](int first, int width, uint8_t& base, int& step1, int& step2, int none) {
        base = g.C[size_t(first)];
        step1 = step2 = none;
        int steps = 0;
        for (int k = 0; k + 1 < width; ++k) {
            const int up = int(g.C[size_t(first + k + 1)]) - int(g.C[size_t(first + k)]);
            if (up == 0)
                continue;
            if (up != 1 || ++steps > 2)
                ok = false;
            (steps == 1 ? step1 : step2) = k;
        }
    };
    for (int b = 0; b < 256; ++b) {
        int s1, s2;
        bucket(b * 16, 16, t.loBase[b], s1, s2, 15);
        t.loSteps[b] = uint8_t(s1 | (s2 << 4));
        if (b < 16) {
            t.hiBase[b] = 0;
            t.hiStep1[b] = t.hiStep2[b] = 255;
            continue;
        }
        bucket(b * 256, 256, t.hiBase[b], s1, s2, 255);
        t.hiStep1[b] = uint8_t(s1);
        t.hiStep2[b] = uint8_t(s2);
    }
    // Every entry rebuilt as the kernels rebuild it.
    for (int q = 0; q < 65536 && ok; ++q) {
        int c;
        if (q < 4096) {
            const int b = q >> 4, off = q & 15;
            c = t.loBase[b] + (off > (t.loSteps[b] & 15)) + (off > (t.loSteps[b] >> 4));
        } else {
            const int b = q >> 8, off = q & 255;
            c = t.hiBase[b] + (off > t.hiStep1[b]) + (off > t.hiStep2[b]);
        }
        ok = c == g.C[size_t(q)];
    }
    t.valid = ok;
    return t;
}

} // namespace

const VectorTables& vectorTables()
{
    static const VectorTables t = buildVectorTables();
    return t;
}

} // namespace rows

// ---------------------------------------------------------------- dispatch

namespace {

struct Dispatch {
    SimdLevel best = SimdLevel::Scalar;
    SimdLevel level = SimdLevel::Scalar;
    rows::Kernels byLevel[3];
    rows::Kernels active;

    Dispatch()
    {
        // A level lacking a kernel uses the one of the level below.
        byLevel[0] = {&rows::gammaOverScalar, &rows::linearOverScalar};
        byLevel[1] = byLevel[0];
        if (rows::avx2Kernels(byLevel[1]))
            best = SimdLevel::Avx2;
        byLevel[2] = byLevel[1];
        if (best == SimdLevel::Avx2 && rows::avx512Kernels(byLevel[2]))
            best = SimdLevel::Avx512;
        SimdLevel want = best;
        const QByteArray env = qgetenv("CORVANE_SIMD").trimmed().toLower();
        if (env == "scalar")
            want = SimdLevel::Scalar;
        else if (env == "avx2")
            want = SimdLevel::Avx2;
        select(want);
    }
    void select(SimdLevel want)
    {
        level = std::min(want, best);
        active = byLevel[int(level)];
    }
};

Dispatch& dispatch()
{
    static Dispatch d;
    return d;
}

template <BlendOperation Op>
void blendOverRowChunked(rows::RowFn gammaOver, Pixel* d, const Pixel* s, int n, int opacity)
{
    // t for a chunk of pixels, then laid over d by the kernel in force.
    const rows::FastTables& F = rows::fastTables();
    constexpr int kChunk = 64;
    Pixel t[kChunk];
    for (int i = 0; i < n; i += kChunk) {
        const int k = std::min(kChunk, n - i);
        for (int j = 0; j < k; ++j)
            t[j] = blendPixel<Op>(F, d[i + j], s[i + j]);
        gammaOver(d + i, t, k, opacity);
    }
}

using ChunkedFn = void (*)(rows::RowFn, Pixel*, const Pixel*, int, int);
template <int... I>
constexpr auto makeChunkedRows(std::integer_sequence<int, I...>)
{
    return std::array<ChunkedFn, sizeof...(I)>{&blendOverRowChunked<BlendOperation(I)>...};
}
const auto kChunkedRows = makeChunkedRows(std::make_integer_sequence<int, kBlendOperationCount>{});

} // namespace

SimdLevel simdLevel() { return dispatch().level; }
SimdLevel bestSimdLevel() { return dispatch().best; }

SimdLevel setSimdLevel(SimdLevel level)
{
    dispatch().select(level);
    return dispatch().level;
}

const char* simdLevelName(SimdLevel level)
{
    switch (level) {
    case SimdLevel::Scalar: return "scalar";
    case SimdLevel::Avx2: return "avx2";
    case SimdLevel::Avx512: return "avx512";
    }
    return "";
}

// ---------------------------------------------------------------- row routines

void GammaOverRow(Pixel* d, const Pixel* s, int n, int opacity)
{
    if (opacity <= 0 || n <= 0)
        return;
    dispatch().active.gammaOver(d, s, n, std::min(opacity, 255));
}

void LinearOverRow(Pixel* d, const Pixel* s, int n, int opacity)
{
    if (opacity <= 0 || n <= 0)
        return;
    dispatch().active.linearOver(d, s, n, std::min(opacity, 255));
}

void BlendOverRow(BlendOperation op, Pixel* d, const Pixel* s, int n, int opacity)
{
    const int i = int(op);
    if (i < 0 || i >= kBlendOperationCount || n <= 0)
        return;
    if (!isSpecialOperation(op)) {
        if (op == BlendOperation::LinearBlend)
            LinearOverRow(d, s, n, opacity);
        else
            GammaOverRow(d, s, n, opacity);
        return;
    }
    const Dispatch& dp = dispatch();
    if (opacity <= 0)
        return;
    kChunkedRows[size_t(i)](dp.active.gammaOver, d, s, n, std::min(opacity, 255));
}

void SetRow(Pixel* d, const Pixel* s, int n, int opacity)
{
    if (opacity <= 0 || n <= 0)
        return;
    if (opacity >= 255) {
        std::memcpy(d, s, size_t(n) * 4);
        return;
    }
    const Tables& T = tables();
    const uint32_t o = uint32_t(opacity), io = 255 - o;
    for (int i = 0; i < n; ++i) {
        const Pixel sp = s[i];
        Pixel& r = d[i];
        const uint32_t w1 = (uint32_t(sp.a) * o) >> 1;
        const uint32_t w2 = (uint32_t(r.a) * io) >> 1;
        const uint32_t W = w1 + w2;
        if (W == 0) {
            r = Pixel::transparent();
            continue;
        }
        r.b = T.C[(uint64_t(T.E[sp.b]) * w1 + uint64_t(T.E[r.b]) * w2) / W];
        r.g = T.C[(uint64_t(T.E[sp.g]) * w1 + uint64_t(T.E[r.g]) * w2) / W];
        r.r = T.C[(uint64_t(T.E[sp.r]) * w1 + uint64_t(T.E[r.r]) * w2) / W];
        r.a = uint8_t((uint32_t(sp.a) * o + uint32_t(r.a) * io + 127) / 255);
    }
}

} // namespace corvane
