#include "bench_support.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>

namespace corvane::bench {

Bitmap photoLike(int width, int height, unsigned seed, uint8_t alpha)
{
    Bitmap b(width, height);
    const double s = seed * 0.37;
    for (int y = 0; y < height; ++y) {
        Pixel* row = b.row(y);
        for (int x = 0; x < width; ++x) {
            const double u = x / 37.0 + s, v = y / 29.0 - s;
            const int r = int(128 + 100 * std::sin(u) * std::cos(v * 0.7)) + ((x * 7 + y * 13 + int(seed)) % 17);
            const int g = int(128 + 90 * std::sin(u * 0.6 + v)) + ((x * 11 + y * 5) % 13);
            const int bl = int(128 + 110 * std::cos(u * 0.3 - v * 0.8)) + ((x + y * 3) % 11);
            row[x] = Pixel(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)),
                           uint8_t(std::clamp(bl, 0, 255)), alpha);
        }
    }
    return b;
}

Bitmap bokehLike(int width, int height, unsigned seed)
{
    Bitmap b(width, height);
    QPainter p(&b.image());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    std::mt19937 rng(seed);
    // Half-transparent soft discs on a transparent ground, as the bokeh
    // generators make them; they cover most of the picture.
    const int discs = std::max(1, width * height / 2500);
    for (int i = 0; i < discs; ++i) {
        const double x = rng() % std::max(1, width), y = rng() % std::max(1, height), r = 10 + rng() % 50;
        QRadialGradient g(x, y, r);
        g.setColorAt(0, QColor(rng() % 256, rng() % 256, rng() % 256, 150));
        g.setColorAt(0.8, QColor(255, 255, 255, 110));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    return b;
}

} // namespace corvane::bench
