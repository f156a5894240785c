/*
 * Generates bokeh pictures. A permuted congruential generator supplies every random draw.
 * ScatterBokeh paints shapes with QPainter onto a transparent bitmap and may blur it.
 * ThreePassBokeh scales three scatter passes, stacks them in a LayeredBitmap and flattens them
 * bottom to top. One generator is passed by reference through every call, so a seed fixes all
 * draws of all passes in order.
 */
#include "imaging/bokeh.h"

#include <algorithm>
#include <cmath>

#include "imaging/filters.h"
#include "imaging/layered_bitmap.h"

#include <QDateTime>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace corvane {

// ---------------------------------------------------------------- random numbers

// A permuted congruential generator (32-bit output, 64-bit state): small,
// fast and the same everywhere.
void RandomGenerator::reseed(uint64_t seed)
{
    m_state = 0;
    // The increment is forced odd, which a 64-bit congruential step needs to pass through every
    // state.
    m_inc = (seed << 1u) | 1u;
    next();
    // The seed enters the state between two steps, so the first value returned already depends on
    // it.
    m_state += seed ^ 0x853C49E6748FEA9BULL;
    next();
}

RandomGenerator RandomGenerator::fromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return RandomGenerator(uint64_t(now) ^ (uint64_t(QDateTime::currentMSecsSinceEpoch()) << 20));
}

uint32_t RandomGenerator::next()
{
    const uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + m_inc;
    // Output is taken from the old state: an xorshift of its high bits, then a rotation by its top
    // five bits.
    const uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = uint32_t(old >> 59u);
    // The & 31 keeps the shift below 32 when rot is 0, where a 32-bit shift by 32 is undefined.
    return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int RandomGenerator::below(int n)
{
    if (n <= 1)
        return 0;
    // Unbiased: multiply and reject the few values of the uneven tail.
    const uint32_t range = uint32_t(n);
    // The high half of next() * n lies in 0..n-1. The low half decides rejection.
    uint64_t m = uint64_t(next()) * range;
    uint32_t low = uint32_t(m);
    if (low < range) {
        // uint32_t(-range) is 2^32 - n, so threshold is 2^32 mod n. For n = 3 it is 1, and only a
        // low half of 0 is redrawn. The low < range test skips the modulo in most cases, since
        // threshold < range.
        const uint32_t threshold = uint32_t(-range) % range;
        while (low < threshold) {
            m = uint64_t(next()) * range;
            low = uint32_t(m);
        }
    }
    return int(m >> 32);
}

int RandomGenerator::inRange(int a, int b)
{
    // Equal bounds consume no draw, so a fixed size or alpha leaves later draws unchanged.
    if (a == b)
        return a;
    const int lo = std::min(a, b), hi = std::max(a, b);
    // hi itself is never returned: below gives 0 .. hi - lo - 1.
    return lo + below(hi - lo);
}

// ---------------------------------------------------------------- scatter

namespace {

QColor toQColor(uint32_t colorRef, int alpha)
{
    const Pixel p = Pixel::fromColorRef(colorRef);
    return QColor(p.r, p.g, p.b, std::clamp(alpha, 0, 255));
}

} // namespace

Bitmap ScatterBokeh(int width, int height, const BokehShapeSettings& s, RandomGenerator& random,
                    std::vector<BokehShapeDraw>* draws)
{
    Bitmap out(std::max(width, 0), std::max(height, 0));
    // An empty picture returns before draws is cleared and before any draw is taken.
    if (out.isEmpty())
        return out;
    if (draws)
        draws->clear();
    {
        // The painter lives in this block, so it has ended before BokehBlur reads the image.
        QPainter p(&out.image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (int i = 0; i < s.count; ++i) {
            BokehShapeDraw d;
            // This order of draws is the documented one. Reordering changes every picture made
            // from a given seed.
            d.size = random.inRange(s.minSize, s.maxSize);
            d.x = random.below(width);
            d.y = random.below(height);
            d.outlineColor = s.randomOutline ? random.color() : s.outlineColor;
            d.fillColor = s.randomFill ? random.color() : s.fillColor;
            d.fillAlpha = random.inRange(s.minAlpha, s.maxAlpha);
            d.outlineAlpha = random.inRange(s.minAlpha, s.maxAlpha);
            if (draws)
                draws->push_back(d);

            p.setBrush(toQColor(d.fillColor, d.fillAlpha));
            if (s.outlineWidth > 0)
                p.setPen(QPen(toQColor(d.outlineColor, d.outlineAlpha), s.outlineWidth, Qt::SolidLine, Qt::SquareCap,
                              Qt::MiterJoin));
            else
                p.setPen(Qt::NoPen);
            const qreal size = d.size;
            if (s.shape == BokehShape::Circles) {
                // size is used as the radius on both axes.
                p.drawEllipse(QPointF(d.x, d.y), size, size);
            } else {
                // Turned about the square's centre.
                p.save();
                // (d.x, d.y) is the square's top-left corner. Translating to its centre makes the
                // rotation turn it in place.
                p.translate(d.x + size / 2, d.y + size / 2);
                p.rotate(s.angle);
                p.drawRect(QRectF(-size / 2, -size / 2, size, size));
                p.restore();
            }
        }
    }
    if (s.blurRadius > 0)
        return BokehBlur(out, s.blurRadius);
    return out;
}

Bitmap ScatterBokeh(int width, int height, const BokehShapeSettings& settings)
{
    RandomGenerator random = RandomGenerator::fromClock();
    return ScatterBokeh(width, height, settings, random);
}

// ---------------------------------------------------------------- ready-made bokeh

BokehShapeSettings BokehPassSettings(int pass, uint32_t color)
{
    struct Pass {
        int count, minSize, maxSize, minAlpha, maxAlpha, blur;
    };
    // Big soft discs at the bottom, small sharp ones on top.
    static constexpr Pass kPasses[kBokehPassCount] = {
        {4, 100, 200, 80, 200, 30},
        {8, 50, 80, 128, 200, 3},
        {12, 20, 50, 160, 200, 1},
    };
    // Pass numbers outside 0..2 take the nearest pass.
    const Pass& p = kPasses[std::clamp(pass, 0, kBokehPassCount - 1)];
    BokehShapeSettings s;
    s.shape = BokehShape::Circles;
    s.count = p.count;
    s.minSize = p.minSize;
    s.maxSize = p.maxSize;
    s.outlineColor = s.fillColor = color;
    s.outlineWidth = 2;
    s.minAlpha = p.minAlpha;
    s.maxAlpha = p.maxAlpha;
    s.blurRadius = p.blur;
    return s;
}

Bitmap ThreePassBokeh(uint32_t color, RandomGenerator& random, QSize size)
{
    // The passes are made for a 520 x 260 header. A larger one looks the
    // same: discs, outlines and blur grow with the height, and there are as
    // many more discs as the width grows beyond that (the same share covered).
    const double k = std::max(1.0, size.height() / 260.0);
    // At 1040 x 260, k = 1 and more = 2, so the counts double. At 1040 x 520, k = 2 and more = 1,
    // so the sizes double and the counts stay.
    const double more = std::max(1.0, size.width() / 520.0 / k);
    LayeredBitmap stack(size.width(), size.height());
    for (int pass = 0; pass < kBokehPassCount; ++pass) {
        BokehShapeSettings s = BokehPassSettings(pass, color);
        if (k > 1 || more > 1) {
            const auto scaled = [](int v, double f) { return int(std::lround(v * f)); };
            s.count = scaled(s.count, more);
            s.minSize = scaled(s.minSize, k);
            s.maxSize = scaled(s.maxSize, k);
            s.outlineWidth = scaled(s.outlineWidth, k);
            s.blurRadius = scaled(s.blurRadius, k);
        }
        // Every pass draws from the same generator in turn, so later passes depend on earlier
        // ones.
        stack.addLayer(ScatterBokeh(size.width(), size.height(), s, random));
    }
    return FlattenStack(stack);
}

Bitmap WhiteBokeh(RandomGenerator& random, QSize size) { return ThreePassBokeh(0xFFFFFF, random, size); }

Bitmap RandomColorBokeh(RandomGenerator& random, QSize size)
{
    // The colour is drawn before any pass.
    const uint32_t color = random.color();
    return ThreePassBokeh(color, random, size);
}

// ---------------------------------------------------------------- blur

Bitmap BokehBlur(const Bitmap& source, int radius)
{
    // A non-positive radius or an empty picture returns the source unblurred.
    if (radius <= 0 || source.isEmpty())
        return source;
    return RadialBlur(source, radius, BlurStyle::Fast);
}

} // namespace corvane
