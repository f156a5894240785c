#include "bench_support.h"

#include "support/photo_like.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>

namespace corvane::bench {

Bitmap photoLike(int width, int height, unsigned seed, uint8_t alpha)
{
    return fixtures::photoLike(width, height, seed, alpha);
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
