// The row routines on every instruction set this processor runs, checked
// byte for byte against the per-pixel operations they stand for.
#include "imaging/blend.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

using namespace corvane;

namespace {

// Runs body once per level the processor offers, the level in force
// restored; the levels it cannot run are named once per run.
template <class Body>
void forEachLevel(Body&& body)
{
    const SimdLevel saved = simdLevel();
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (setSimdLevel(level) != level) {
            static bool told[3] = {};
            if (!std::exchange(told[int(level)], true))
                std::cout << "[ SKIPPED  ] " << simdLevelName(level) << " rows: not on this processor\n";
            continue;
        }
        SCOPED_TRACE(simdLevelName(level));
        body();
    }
    setSimdLevel(saved);
}

// Pixels in runs, so that vector blocks meet every case whole and mixed:
// opaque, transparent and partly transparent runs, edge values 0, 1, 254, 255.
std::vector<Pixel> randomRow(std::mt19937& rng, int n)
{
    auto edgy = [&] {
        switch (rng() % 8) {
        case 0: return uint8_t(0);
        case 1: return uint8_t(255);
        default: return uint8_t(rng());
        }
    };
    std::vector<Pixel> row(static_cast<size_t>(n));
    for (int i = 0; i < n;) {
        const int run = 1 + int(rng() % 40);
        const int kind = int(rng() % 4);
        for (int k = 0; k < run && i < n; ++k, ++i) {
            const uint8_t alphas[] = {0, 1, 254, 255, uint8_t(rng())};
            const uint8_t a = kind == 0 ? 255 : kind == 1 ? 0 : kind == 2 ? uint8_t(rng()) : alphas[rng() % 5];
            row[size_t(i)] = Pixel(edgy(), edgy(), edgy(), a);
        }
    }
    return row;
}

std::string firstDifference(const std::vector<Pixel>& got, const std::vector<Pixel>& want)
{
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            std::ostringstream os;
            os << "pixel " << i << ": " << got[i] << " instead of " << want[i];
            return os.str();
        }
    return {};
}

} // namespace

TEST(BlendRows, EveryOperationMatchesThePixelOperation)
{
    forEachLevel([] {
        std::mt19937 rng(1612);
        for (int op = 0; op < kBlendOperationCount; ++op) {
            for (int opacity : {0, 1, 127, 254, 255}) {
                for (int round = 0; round < 12; ++round) {
                    // Random lengths (long ones now and then) at random
                    // offsets, guard pixels on both sides.
                    const int n = round == 0 ? int(rng() % 4) : int(rng() % (round % 4 ? 70 : 600));
                    const int dOff = int(rng() % 17), sOff = int(rng() % 17);
                    std::vector<Pixel> dst = randomRow(rng, n + 40);
                    const std::vector<Pixel> src = randomRow(rng, n + 40);
                    std::vector<Pixel> want = dst;
                    for (int i = 0; i < n; ++i)
                        BlendOver(want[size_t(dOff + i)], src[size_t(sOff + i)], BlendOperation(op), opacity);
                    BlendOverRow(BlendOperation(op), dst.data() + dOff, src.data() + sOff, n, opacity);
                    ASSERT_EQ(firstDifference(dst, want), "")
                        << blendOperationCaption(BlendOperation(op)).toStdString() << " opacity " << opacity
                        << " n " << n;
                }
            }
        }
    });
}

// GammaOver and LinearOver rows for every channel pair at every alpha over
// an opaque destination, and for every pair of destination and source alpha,
// reached both through the pixel's alpha and through the layer's opacity.
TEST(BlendRows, GammaAndLinearRowsForEveryValue)
{
    std::vector<Pixel> dst, src;
    // The per-pixel result once, then every level's row routine against it.
    auto check = [&](bool linear, int opacity) {
        std::vector<Pixel> want = dst;
        for (size_t i = 0; i < dst.size(); ++i) {
            const uint32_t a = scaleAlpha(src[i].a, uint32_t(opacity));
            linear ? LinearOver(want[i], src[i], a) : GammaOver(want[i], src[i], a);
        }
        std::string failed;
        forEachLevel([&] {
            std::vector<Pixel> got = dst;
            (linear ? LinearOverRow : GammaOverRow)(got.data(), src.data(), int(got.size()), opacity);
            if (failed.empty() && got != want)
                failed = std::string(simdLevelName(simdLevel())) + ": " + firstDifference(got, want);
        });
        return failed;
    };
    for (int a = 0; a < 256; ++a) {
        // All 65536 pairs (d, c), three to a pixel.
        dst.clear();
        src.clear();
        for (int v = 0; v < 65536; v += 3) {
            auto d = [&](int k) { return uint8_t(std::min(v + k, 65535) >> 8); };
            auto c = [&](int k) { return uint8_t(std::min(v + k, 65535)); };
            dst.push_back(Pixel(d(2), d(1), d(0), 255));
            src.push_back(Pixel(c(2), c(1), c(0), uint8_t(a)));
        }
        for (bool linear : {false, true}) {
            ASSERT_EQ(check(linear, 255), "") << "alpha " << a << (linear ? " linear" : " gamma");
            // the same alpha from an opaque source at opacity a
            for (Pixel& p : src)
                p.a = 255;
            ASSERT_EQ(check(linear, a), "") << "opacity " << a << (linear ? " linear" : " gamma");
            for (Pixel& p : src)
                p.a = uint8_t(a);
        }
    }
    // Every destination alpha under every source alpha, random colours.
    std::mt19937 rng(27);
    dst.clear();
    src.clear();
    for (int da = 0; da < 256; ++da)
        for (int sa = 0; sa < 256; ++sa)
            for (int k = 0; k < 4; ++k) {
                dst.push_back(Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(da)));
                src.push_back(Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(sa)));
            }
    for (bool linear : {false, true})
        for (int opacity : {255, 200, 1})
            ASSERT_EQ(check(linear, opacity), "") << "opacity " << opacity << (linear ? " linear" : " gamma");
}

// Every special operation for every pair of destination and source channel
// values, over opaque and partly transparent destinations, at full and
// partial source alpha.
TEST(BlendRows, SpecialOperationsForEveryChannelPair)
{
    for (uint8_t da : {uint8_t(255), uint8_t(130)}) {
        for (uint8_t sa : {uint8_t(255), uint8_t(90)}) {
            std::vector<Pixel> dst, src;
            for (int v = 0; v < 65536; v += 3) {
                auto hi = [&](int k) { return uint8_t(std::min(v + k, 65535) >> 8); };
                auto lo = [&](int k) { return uint8_t(std::min(v + k, 65535)); };
                dst.push_back(Pixel(hi(2), hi(1), hi(0), da));
                src.push_back(Pixel(lo(2), lo(1), lo(0), sa));
            }
            for (int op = int(BlendOperation::Lighten); op < kBlendOperationCount; ++op) {
                std::vector<Pixel> want = dst;
                for (size_t i = 0; i < want.size(); ++i)
                    BlendOver(want[i], src[i], BlendOperation(op), 255);
                forEachLevel([&] {
                    std::vector<Pixel> got = dst;
                    BlendOverRow(BlendOperation(op), got.data(), src.data(), int(got.size()), 255);
                    ASSERT_EQ(firstDifference(got, want), "")
                        << blendOperationCaption(BlendOperation(op)).toStdString() << " da " << int(da) << " sa "
                        << int(sa);
                });
            }
        }
    }
}

// Rows of one alpha (an opaque picture at a layer opacity, a picture of
// uniform alpha) go through a table per alpha once enough of them were met;
// a pixel of another alpha or over a partly transparent destination in such
// a row, and layers of more opacities than there are tables taking turns,
// still give the per-pixel result.
TEST(BlendRows, RowsOfOneAlphaAmongOthers)
{
    std::mt19937 rng(2301);
    const int n = 1000;
    forEachLevel([&] {
        for (int round = 0; round < 3; ++round) {
            for (int alpha : {160, 90, 200, 33, 250, 160, 90}) {
                for (bool byOpacity : {false, true}) {
                    std::vector<Pixel> dst(size_t(n) + 8), src(size_t(n) + 8);
                    for (size_t i = 0; i < dst.size(); ++i) {
                        dst[i] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255);
                        src[i] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), byOpacity ? 255 : uint8_t(alpha));
                    }
                    if (round > 0) {
                        // A few odd pixels at places that vary by round.
                        const size_t at = 4 + rng() % 600;
                        src[at].a = uint8_t(alpha / 2);
                        dst[at + 1 + rng() % 50].a = 77;
                        dst[n - 1].a = 0;
                    }
                    const int opacity = byOpacity ? alpha : 255;
                    std::vector<Pixel> want = dst;
                    for (int i = 0; i < n; ++i)
                        GammaOver(want[size_t(i)], src[size_t(i)], scaleAlpha(src[size_t(i)].a, uint32_t(opacity)));
                    // Several rows, so that the table for this alpha is made.
                    for (int row = 0; row < 40; ++row) {
                        std::vector<Pixel> got = dst;
                        GammaOverRow(got.data(), src.data(), n, opacity);
                        ASSERT_EQ(firstDifference(got, want), "")
                            << "alpha " << alpha << (byOpacity ? " by opacity" : "") << " round " << round;
                    }
                }
            }
        }
        // Runs of two alphas whose tables are both made, taking turns.
        std::vector<Pixel> dst(static_cast<size_t>(n)), src(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            dst[size_t(i)] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255);
            src[size_t(i)] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), i / 8 % 2 ? 90 : 160);
        }
        std::vector<Pixel> want = dst;
        for (int i = 0; i < n; ++i)
            GammaOver(want[size_t(i)], src[size_t(i)], src[size_t(i)].a);
        GammaOverRow(dst.data(), src.data(), n, 255);
        ASSERT_EQ(firstDifference(dst, want), "") << "alternating alphas";
    });
}
