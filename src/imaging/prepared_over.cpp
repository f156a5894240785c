#include "imaging/prepared_over.h"

#include "imaging/blend.h"
#include "imaging/blend_rows.h"

namespace corvane {

namespace {

using rows::FastTables;

inline uint8_t over(const FastTables& T, uint8_t d, uint32_t ia, uint32_t prepared)
{
    return T.C[(T.E[d] * ia + prepared) / 255u];
}

// One pixel over an opaque destination.
inline void overOpaque(const FastTables& T, Pixel& q, const PreparedPixel& w)
{
    const uint8_t b = over(T, q.b, w.ia, w.b), g = over(T, q.g, w.ia, w.g), r = over(T, q.r, w.ia, w.r);
    q.b = b;
    q.g = g;
    q.r = r;
}

} // namespace

void prepareOver(PreparedPixel* out, const Pixel* s, int n)
{
    const FastTables& T = rows::fastTables();
    for (int i = 0; i < n; ++i) {
        const uint32_t a = s[i].a;
        out[i] = {T.e(s[i].b) * a + 127u, T.e(s[i].g) * a + 127u, T.e(s[i].r) * a + 127u, 255u - a};
    }
}

void preparedOverRow(Pixel* d, const Pixel* s, const PreparedPixel* p, int n)
{
    // Alpha 0 and 255 go through the blend itself (their weights give E[d]
    // and E[s]) only where C[E[v]] = v for every v.
    const FastTables& T = rows::fastTables();
    if (!T.roundTrip) {
        GammaOverRow(d, s, n, 255);
        return;
    }
    auto one = [&T, d, s, p](int k) {
        if (d[k].a != 255)
            GammaOver(d[k], s[k], s[k].a);
        else
            overOpaque(T, d[k], p[k]);
    };
    int i = 0;
    // Four at a time over an opaque destination, their look-ups
    // independent of each other.
    for (; i + 4 <= n; i += 4) {
        if ((d[i].a & d[i + 1].a & d[i + 2].a & d[i + 3].a) != 255) {
            for (int k = i; k < i + 4; ++k)
                one(k);
            continue;
        }
        for (int k = i; k < i + 4; ++k)
            overOpaque(T, d[k], p[k]);
    }
    for (; i < n; ++i)
        one(i);
}

} // namespace corvane
