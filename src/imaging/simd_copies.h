#pragma once

// Loops compiled once per instruction-set level and chosen at every call by
// the level in force (simdLevel(): the best this processor runs, or the one
// asked for with CORVANE_SIMD=scalar|avx2 or setSimdLevel), as the
// composition's rows are. The loop is written once, as nameBody, plain C++
// that the compiler widens for each level:
//
//     CORVANE_SIMD_BODY void addRowsBody(float* d, const float* a, int n) { ... }
//     CORVANE_SIMD_COPIES(void, addRows, (float* d, const float* a, int n), (d, a, n))
//
// defines addRows. A file holding such loops is compiled with
// -ffp-contract=off (see CMakeLists.txt): no level fuses multiplies with
// adds, so every level gives the same bits.
#include "imaging/blend.h"

#define CORVANE_SIMD_BODY [[gnu::always_inline]] inline

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_SIMD_COPIES(Ret, name, Params, Args)                                                                   \
    __attribute__((target("avx512f"))) Ret name##Avx512 Params { return name##Body Args; }                          \
    __attribute__((target("avx2"))) Ret name##Avx2 Params { return name##Body Args; }                               \
    Ret name Params                                                                                                    \
    {                                                                                                                  \
        switch (::corvane::simdLevel()) {                                                                              \
        case ::corvane::SimdLevel::Avx512: return name##Avx512 Args;                                                   \
        case ::corvane::SimdLevel::Avx2: return name##Avx2 Args;                                                       \
        default: return name##Body Args;                                                                               \
        }                                                                                                              \
    }
// The same where the compiler widens the loop poorly and a hand-written
// nameAvx2 (CORVANE_TARGET_AVX2) serves the AVX2 and AVX-512 levels, giving
// the same bytes as nameBody.
#define CORVANE_TARGET_AVX2 __attribute__((target("avx2")))
#define CORVANE_SIMD_AVX2_OR_BODY(Ret, name, Params, Args)                                                             \
    Ret name Params                                                                                                    \
    {                                                                                                                  \
        if (::corvane::simdLevel() >= ::corvane::SimdLevel::Avx2)                                                      \
            return name##Avx2 Args;                                                                                    \
        return name##Body Args;                                                                                        \
    }
#define CORVANE_HAVE_AVX2_COPIES 1
#else
#define CORVANE_SIMD_COPIES(Ret, name, Params, Args)                                                                   \
    Ret name Params { return name##Body Args; }
#define CORVANE_SIMD_AVX2_OR_BODY(Ret, name, Params, Args)                                                             \
    Ret name Params { return name##Body Args; }
#endif
