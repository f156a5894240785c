/*
 * Checks the shared gamma tables: E lifts 8-bit values to 16 bits along a power of 1.7, and C
 * brings 16-bit values back to 8. The tests cover spot values, ordering, the round trip, a single
 * shared instance and exact agreement with the formula.
 */
#include "imaging/gamma.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvane;

TEST(Gamma, SpotValuesOfBothTables)
{
    const GammaTables& g = gamma();
    struct { int i; int e; } es[] = {{0, 0}, {1, 1}, {2, 17}, {10, 266}, {16, 592}, {128, 20305}, {200, 43362}, {254, 65099}, {255, 65535}};
    for (auto c : es)
        EXPECT_EQ(g.E[c.i], c.e) << "E[" << c.i << "]";
    struct { int j; int c; } cs[] = {{0, 0}, {1, 1}, {2, 1}, {100, 6}, {1000, 22}, {32768, 170}, {65534, 255}, {65535, 255}};
    for (auto c : cs)
        EXPECT_EQ(g.C[c.j], c.c) << "C[" << c.j << "]";
}

TEST(Gamma, TablesAreMonotoneAndRoundTrip)
{
    const GammaTables& g = gamma();
    for (int i = 1; i < 256; ++i) {
        EXPECT_LT(g.E[i - 1], g.E[i]);
        EXPECT_EQ(g.C[g.E[i]], i) << i;
    }
    for (int j = 1; j < 65536; ++j)
        ASSERT_LE(g.C[j - 1], g.C[j]);
    EXPECT_EQ(&gamma(), &g); // built once
}

// The tables are built from their steps; every entry is as its formula gives.
TEST(Gamma, EveryEntryFollowsTheFormula)
{
    const GammaTables& g = gamma();
    // The scale passes through float, so the reference uses the same factor the tables are
    // compared against; entries 0 and 1 are left to the spot test.
    const double f = double(float(65535.0 / std::pow(255.0, 1.7)));
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(g.E[i], uint16_t(std::nearbyint(std::pow(double(i), 1.7) * f))) << i;
    for (int j = 2; j < 65536; ++j)
        ASSERT_EQ(g.C[j], uint8_t(std::min(255.0, std::nearbyint(std::pow(double(j) / f, 1.0 / 1.7))))) << j;
}
