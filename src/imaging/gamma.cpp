#include "imaging/gamma.h"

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
    for (int j = 0; j < 65536; ++j) {
        const double v = std::nearbyint(std::pow(double(j) / fd, 1.0 / 1.7));
        t.C[j] = uint8_t(v > 255 ? 255 : v);
    }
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
