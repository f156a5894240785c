#include "imaging/prepared_over.h"

#include "imaging/blend.h"
#include "imaging/gamma.h"

namespace corvane {

namespace {

struct Tables {
    const uint16_t* E;
    const uint8_t* C;
    // C[E[v]] = v for every v: then alpha 0 and 255 need no branch of
    // their own over an opaque destination (the weights give E[d] and E[s]).
    bool roundTrip = true;
    Tables() : E(gamma().E.data()), C(gamma().C.data())
    {
        for (int v = 0; v < 256; ++v)
            roundTrip = roundTrip && C[E[v]] == v;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

inline uint8_t over(const Tables& T, uint8_t d, uint32_t ia, uint32_t prepared)
{
    return T.C[(T.E[d] * ia + prepared) / 255u];
}

} // namespace

void prepareOver(PreparedPixel* out, const Pixel* s, int n)
{
    const Tables& T = tables();
    for (int i = 0; i < n; ++i) {
        const uint32_t a = s[i].a;
        out[i] = {T.E[s[i].b] * a + 127u, T.E[s[i].g] * a + 127u, T.E[s[i].r] * a + 127u, 255u - a};
    }
}

void preparedOverRow(Pixel* d, const Pixel* s, const PreparedPixel* p, int n)
{
    const Tables& T = tables();
    if (!T.roundTrip) {
        GammaOverRow(d, s, n, 255);
        return;
    }
    auto one = [&T, d, s, p](int k) {
        Pixel& q = d[k];
        if (q.a != 255) {
            GammaOver(q, s[k], s[k].a);
            return;
        }
        const PreparedPixel& w = p[k];
        const uint8_t b = over(T, q.b, w.ia, w.b), g = over(T, q.g, w.ia, w.g), r = over(T, q.r, w.ia, w.r);
        q.b = b;
        q.g = g;
        q.r = r;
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
        for (int k = i; k < i + 4; ++k) {
            Pixel& q = d[k];
            const PreparedPixel& w = p[k];
            const uint8_t b = over(T, q.b, w.ia, w.b), g = over(T, q.g, w.ia, w.g), r = over(T, q.r, w.ia, w.r);
            q.b = b;
            q.g = g;
            q.r = r;
        }
    }
    for (; i < n; ++i)
        one(i);
}

} // namespace corvane
