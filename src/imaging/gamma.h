#pragma once

#include <array>
#include <cstdint>

namespace corvane {

// Gamma tables shared by gradients, grayscale/negative and normal layer
// composition. E maps an 8-bit channel to linear light 0..65535 (exponent
// 1.7), C maps back. Built once per run, on first use.
struct GammaTables {
    std::array<uint16_t, 256> E;
    std::array<uint8_t, 65536> C;
};

const GammaTables& gamma();

inline uint16_t gammaExpand(uint8_t v) { return gamma().E[v]; }
inline uint8_t gammaCompress(uint32_t v) { return gamma().C[v]; }

} // namespace corvane
