#pragma once

#include "imaging/bitmap.h"

#include <cstdint>
#include <vector>

namespace corvane {

// The uniform random generator of the generators: seeded from the clock, or
// from a fixed seed for a repeatable picture. The same seed gives the same
// sequence on every platform.
class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed) { reseed(seed); }
    static RandomGenerator fromClock();
    void reseed(uint64_t seed);

    uint32_t next();
    // A uniform integer 0..n-1 (0 when n <= 1).
    int below(int n);
    // A uniform integer in [min(a, b), max(a, b)); a itself when a == b.
    int inRange(int a, int b);
    // A random 24-bit colour value $00BBGGRR, 0..16777214.
    uint32_t color() { return uint32_t(below(16777215)); }

private:
    uint64_t m_state = 0, m_inc = 0;
};

enum class BokehShape { Circles = 0, Squares = 1 };

// The values of one generated bokeh picture. Colours are 24-bit values
// $00BBGGRR; sizes are a circle's radius or a square's side in pixels.
struct BokehShapeSettings {
    BokehShape shape = BokehShape::Circles;
    int count = 1;
    int minSize = 30, maxSize = 150;
    uint32_t outlineColor = 0xFFFFFF;
    bool randomOutline = false;
    uint32_t fillColor = 0xFFFFFF;
    bool randomFill = false;
    int outlineWidth = 2;
    int minAlpha = 128, maxAlpha = 255;
    int angle = 0;      // degrees the squares are turned by, about their centres
    int blurRadius = 0; // 0: hard antialiased edges

    friend bool operator==(const BokehShapeSettings&, const BokehShapeSettings&) = default;
};

// One shape as drawn (for inspection and tests): the draws of one shape in
// the order they are taken from the generator.
struct BokehShapeDraw {
    int size = 0, x = 0, y = 0;
    uint32_t outlineColor = 0, fillColor = 0;
    int fillAlpha = 0, outlineAlpha = 0;
};

// A fully transparent W x H picture with settings.count shapes scattered on
// it (source-over, antialiased), blurred when settings.blurRadius > 0.
// For each shape the generator gives, in this order: size, x, y, the outline
// colour (only if random), the fill colour (only if random), fill alpha,
// outline alpha. If draws is not null it receives every shape's values.
Bitmap ScatterBokeh(int width, int height, const BokehShapeSettings& settings, RandomGenerator& random,
                    std::vector<BokehShapeDraw>* draws = nullptr);
// The same with a generator seeded from the clock.
Bitmap ScatterBokeh(int width, int height, const BokehShapeSettings& settings);

// The settings of pass 0 .. kBokehPassCount - 1 of the ready-made bokeh (big
// soft circles, middle ones, small sharp ones) in one colour.
constexpr int kBokehPassCount = 3;
BokehShapeSettings BokehPassSettings(int pass, uint32_t color);

// The three passes of the ready-made bokeh, composed bottom to top into one
// picture, made for a 520 x 260 header. On a larger header (a larger
// page's) disc sizes, outlines and blur grow with the height and the count
// with what the width grows beyond it, so the picture looks alike.
Bitmap ThreePassBokeh(uint32_t color, RandomGenerator& random, QSize size);
// "White Bokeh": the three passes in white.
Bitmap WhiteBokeh(RandomGenerator& random, QSize size);
// "Random Color Bokeh": one random colour (the generator's first draw) for
// all three passes.
Bitmap RandomColorBokeh(RandomGenerator& random, QSize size);

// The blur a bokeh picture gets (the fast radial blur of the filters).
Bitmap BokehBlur(const Bitmap& source, int radius);

} // namespace corvane
