#include "imaging/gamma.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace corvane {

namespace {

GammaTables build()
{
    GammaTables t;
    // The factor is held in single precision, as the tables are defined.
    const float f = float(65535.0 / std::pow(255.0, 1.7));
    const double fd = double(f);
    // Round to nearest, ties to even: nearbyint under the default mode.
    const int oldMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    for (int i = 0; i < 256; ++i)
        t.E[i] = uint16_t(std::nearbyint(std::pow(double(i), 1.7) * fd));
    // C is a staircase rising by one at a time: rather than its formula at
    // every entry, each step is found (its place guessed, then checked with
    // the formula on both sides) and the stairs between are filled.
    const auto value = [fd](int j) {
        const double v = std::nearbyint(std::pow(double(j) / fd, 1.0 / 1.7));
        return v > 255 ? 255 : int(v);
    };
    int from = 0;
    for (int k = 1; k <= 255; ++k) {
        // The first entry at k or above.
        int at = std::clamp(int(std::ceil(fd * std::pow(k - 0.5, 1.7))), from, 65536);
        while (at > from && value(at - 1) >= k)
            --at;
        while (at < 65536 && value(at) < k)
            ++at;
        std::fill(t.C.begin() + from, t.C.begin() + at, uint8_t(k - 1));
        from = at;
    }
    std::fill(t.C.begin() + from, t.C.end(), uint8_t(255));
    std::fesetround(oldMode);
    t.E[1] = 1;
    t.C[1] = 1;
    return t;
}

} // namespace

const GammaTables& gamma()
{
    static const GammaTables tables = build();
    return tables;
}

} // namespace corvane
