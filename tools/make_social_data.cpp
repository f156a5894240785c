// Draws the data of the social button designer: the network icons of the
// "Icons" folder (32 x 32 PNG: a simple glyph on a rounded square in the
// network's colour) and the bar patterns of the "BackBars" folder (JPEG
// tiles). Every pattern is built from functions that repeat exactly over the
// tile, so the bars tile without seams.
//
//   make_social_data DATADIR     (writes DATADIR/Icons and DATADIR/BackBars)
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// ================================================================ icons

constexpr int kIcon = 32;

// Starts the icon from a transparent 32 x 32 image and fills a rounded square inset by one pixel,
// with 6-pixel corners, using the colour from lighter at the top to darker at the bottom. The
// premultiplied format is the one QPainter draws into fastest; icon converts it back before it is
// written.
QImage iconBase(QColor color)
{
    QImage img(kIcon, kIcon, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft top light over the network's colour.
    QLinearGradient g(0, 0, 0, kIcon);
    g.setColorAt(0, color.lighter(118));
    g.setColorAt(1, color.darker(112));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, kIcon - 2, kIcon - 2), 6, 6);
    return img;
}

using Glyph = std::function<void(QPainter&)>;

// Paints the glyph over the base from iconBase with a second painter. The painter is ended before
// the conversion so that no painting is still open on the image when its pixels are read.
QImage icon(QColor color, const Glyph& glyph)
{
    QImage img = iconBase(color);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(1, 1, kIcon - 2, kIcon - 2), 6, 6);
    // Same rounded square as in iconBase, so the clip matches the visible ground exactly.
    p.setClipPath(square); // glyphs may run off the edge, never off the square
    glyph(p);
    p.end();
    // PNG is written from plain, non-premultiplied ARGB so that the alpha of the anti-aliased rim
    // is stored as straight alpha.
    return img.convertToFormat(QImage::Format_ARGB32);
}

// Round caps and joins keep the ends and bends of the stroked glyphs soft at this small size.
QPen whitePen(double width)
{
    QPen pen(Qt::white, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void youtube(QPainter& p)
{
    // A white rounded screen with a play triangle in the colour of the ground.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 8.5, 22, 15), 4, 4);
    QPainterPath play;
    play.moveTo(13.5, 12);
    play.lineTo(20.5, 16);
    play.lineTo(13.5, 20);
    play.closeSubpath();
    p.setBrush(QColor(222, 20, 20));
    p.drawPath(play);
}

void facebook(QPainter& p)
{
    // A lower-case f standing on the bottom edge.
    QPen stem = whitePen(4);
    // A flat cap ends the stem exactly at y = 32; the clip to the rounded square cuts off what
    // lies below the bottom edge.
    stem.setCapStyle(Qt::FlatCap);
    p.setPen(stem);
    p.setBrush(Qt::NoBrush);
    QPainterPath f;
    f.moveTo(16.5, 32);
    f.lineTo(16.5, 13);
    f.cubicTo(16.5, 8, 19, 6.5, 23.5, 6.5);
    p.drawPath(f);
    p.setPen(whitePen(3.2));
    p.drawLine(QPointF(11.5, 15), QPointF(22.5, 15));
}

void deviantart(QPainter& p)
{
    // A slanted lightning-like stroke.
    QPainterPath z;
    z.moveTo(20, 5);
    z.lineTo(25, 5);
    z.lineTo(25, 10);
    z.lineTo(19, 17);
    z.lineTo(25, 17);
    z.lineTo(25, 27);
    z.lineTo(12, 27);
    z.lineTo(7, 27);
    z.lineTo(7, 22);
    z.lineTo(13, 15);
    z.lineTo(7, 15);
    z.lineTo(7, 5);
    z.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(z);
    // The notches are painted in the same colour as the DeviantArt entry in kIcons, so they read
    // as cuts through the white shape.
    p.setBrush(QColor(5, 204, 71));
    p.drawRect(QRectF(7, 9.5, 6, 1.8)); // notches keep it from reading as a block
    p.drawRect(QRectF(19, 21, 6, 1.8));
}

void tumblr(QPainter& p)
{
    // A lower-case t with a curled foot.
    p.setPen(whitePen(4));
    p.setBrush(Qt::NoBrush);
    QPainterPath t;
    t.moveTo(14, 5.5);
    t.lineTo(14, 21);
    t.cubicTo(14, 25.5, 17, 26.5, 22, 25.5);
    p.drawPath(t);
    p.setPen(whitePen(3.5));
    p.drawLine(QPointF(9.5, 12.5), QPointF(21, 12.5));
}

void twitter(QPainter& p)
{
    // A little bird: round body, head, beak, lifted wing and tail.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 12, 15, 11));   // body
    p.drawEllipse(QPointF(20.5, 12.5), 4.5, 4.5); // head
    QPainterPath beak;
    beak.moveTo(24, 10.5);
    beak.lineTo(28.5, 11.5);
    beak.lineTo(24.5, 14);
    beak.closeSubpath();
    p.drawPath(beak);
    QPainterPath wing;
    wing.moveTo(8, 16);
    wing.cubicTo(6, 10, 8, 7, 10, 6);
    wing.cubicTo(12, 10, 15, 13, 17, 14);
    wing.closeSubpath();
    p.drawPath(wing);
    QPainterPath tail;
    tail.moveTo(9, 19);
    tail.lineTo(3.5, 21.5);
    tail.lineTo(9.5, 22.5);
    tail.closeSubpath();
    p.drawPath(tail);
    p.setBrush(QColor(29, 161, 242));
    p.drawEllipse(QPointF(21.5, 11.5), 1, 1); // eye
}

void pinterest(QPainter& p)
{
    // A white disc with a pin-like P.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    QPen pen(QColor(230, 0, 35), 3.2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(14, 12), QPointF(11.5, 27));
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. The
    // bowl here starts at -150 degrees and runs 330 degrees, leaving a 30-degree gap where it
    // meets the stem.
    p.drawArc(QRectF(11, 8, 11, 11), -150 * 16, 330 * 16);
}

void linkedin(QPainter& p)
{
    // "in": a dotted i and an arched n.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(9.5, 8.5), 2.4, 2.4);
    p.drawRect(QRectF(7.3, 12.5, 4.4, 13));
    p.drawRect(QRectF(14, 12.5, 4.2, 13));
    QPainterPath n;
    n.moveTo(14, 16.5);
    n.cubicTo(15.5, 12, 25, 10.5, 25, 17.5);
    n.lineTo(25, 25.5);
    n.lineTo(20.8, 25.5);
    n.lineTo(20.8, 18.5);
    n.cubicTo(20.8, 15, 16.5, 15.5, 16, 18.5);
    n.closeSubpath();
    p.drawPath(n);
}

void googleplus(QPainter& p)
{
    // A round G and a plus.
    p.setPen(whitePen(3.2));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 40 to 340 degrees, leaving the G open on the right. The two lines below
    // form its crossbar and the short drop that closes it.
    p.drawArc(QRectF(4.5, 8.5, 14, 15), 40 * 16, 300 * 16);
    p.drawLine(QPointF(12, 16.5), QPointF(18.2, 16.5));
    p.drawLine(QPointF(18.2, 16.5), QPointF(18.2, 19.5));
    p.setPen(whitePen(2.4));
    p.drawLine(QPointF(21, 16), QPointF(28, 16));
    p.drawLine(QPointF(24.5, 12.5), QPointF(24.5, 19.5));
}

// One icon to write: the file name inside the Icons folder, the ground colour passed to icon, and
// the function that draws the white glyph.
struct Icon {
    const char* file;
    QColor color;
    void (*glyph)(QPainter&);
};

// main writes these in order and stops at the first file that fails to write.
const Icon kIcons[] = {
    {"Youtube_32.png", QColor(230, 33, 23), youtube},
    {"Facebook_32.png", QColor(24, 119, 242), facebook},
    {"DeviantArt_32.png", QColor(5, 204, 71), deviantart},
    {"Tumblr_32.png", QColor(54, 70, 93), tumblr},
    {"Twitter_32.png", QColor(29, 161, 242), twitter},
    {"Pinterest_32.png", QColor(230, 0, 35), pinterest},
    {"LinkedIn_32.png", QColor(10, 102, 194), linkedin},
    {"GooglePlus_32.png", QColor(219, 68, 55), googleplus},
};

// ================================================================ patterns

constexpr int kW = 256, kH = 128;
constexpr double kPi = std::numbers::pi;

// A colour on the 0..255 scale kept in doubles. Components may leave that range while patterns are
// mixed and added; only render rounds and clamps them.
struct Rgb {
    double r, g, b;
};

// The factor t is clamped to 0..1, so callers may pass stretched values such as v * 1.2 - 0.1 and
// get the end colour instead of an overshoot.
Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }
Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

// Mixes the two coordinates and a seed into 32 scrambled bits. The same inputs always give the
// same bits, so every pattern comes out identical on each run.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Keeps the low 24 bits and divides by their maximum, so the result lies in 0..1, both ends
// included.
double rand01(uint32_t x, uint32_t y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

// Modulo that never returns a negative value: wrap(-1, 4) = (-1 + 4) % 4 = 3, where plain % would
// give -1.
int wrap(int v, int n) { return ((v % n) + n) % n; }

// Value noise on a lattice of px x py cells wrapped over the tile.
double noise(double x, double y, int px, int py, uint32_t seed)
{
    // Maps the pixel onto lattice units. With px = 4 and x = 100: fx = 400 / 256 = 1.5625, so x0 =
    // 1 and tx = 0.5625.
    const double fx = x * px / kW, fy = y * py / kH;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    // Smoothstep weights give a flat slope at each lattice point, so no creases show along the
    // cell edges. For tx = 0.5625 this gives sx of about 0.593.
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    // Lattice indices are wrapped by px and py, so the column after the last one reads the same
    // values as column 0. That makes the noise repeat exactly over kW x kH.
    auto at = [&](int ix, int iy) { return rand01(uint32_t(wrap(ix, px)), uint32_t(wrap(iy, py)), seed); };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const double top = a + (b - a) * sx, bottom = c + (d - c) * sx;
    return top + (bottom - top) * sy;
}

// Fractal sum of square-celled noise (cells of kH / period pixels), 0..1.
double fbm(double x, double y, int period, int octaves, uint32_t seed, double gain = 0.5)
{
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave doubles the number of cells. Using 2p across and p down keeps every cell
        // square on the 256 x 128 tile: 128 / p pixels each way.
        const int p = period << o;
        // Each octave gets its own seed so that the layers do not repeat the same lattice values
        // at different sizes.
        sum += noise(x, y, 2 * p, p, seed + uint32_t(o) * 101u) * amp;
        total += amp;
        amp *= gain;
    }
    // Dividing by the summed amplitudes brings the result back to 0..1, whatever the octave count
    // and gain.
    return sum / total;
}

double smooth(double edge, double w, double v) { return std::clamp((v - edge + w / 2) / w, 0.0, 1.0); }

// Distance from (x, y) to (cx, cy) on the tile wrapped around both ways.
double wrappedDistance(double x, double y, double cx, double cy)
{
    // On each axis the shorter of the direct gap and the gap around the edge is kept, so a disc
    // near one border also shows at the opposite border.
    double dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    dx = std::min(dx, kW - dx);
    dy = std::min(dy, kH - dy);
    return std::hypot(dx, dy);
}

// ---- building blocks

double weave(double x, double y, double pitch, bool& warpOnTop)
{
    // The position inside one pitch-sized cell, scaled to 0..1, drives the rounded thread profile.
    // The parity of the cell index chooses which thread lies on top.
    const double cx = std::fmod(x, pitch) / pitch, cy = std::fmod(y, pitch) / pitch;
    const int ix = int(x / pitch), iy = int(y / pitch);
    // A checkerboard of cells. The tile is 32 x 16 cells of 8 pixels, and both counts are even, so
    // the checker repeats across the tile.
    warpOnTop = ((ix + iy) & 1) == 0;
    const double across = warpOnTop ? std::sin(cx * kPi) : std::sin(cy * kPi);
    const double along = warpOnTop ? std::sin(cy * kPi) : std::sin(cx * kPi);
    // The thread running on top is brightest across its middle. The result lies between 0.2 and
    // 1.0.
    return 0.55 + 0.35 * across + 0.1 * along;
}

Rgb fabricOf(double x, double y, Rgb warpC, Rgb weftC, uint32_t seed)
{
    bool warp = false;
    // 8-pixel cells divide 256 and 128 evenly, so the weave tiles.
    const double w = weave(x, y, 8, warp);
    const double n = fbm(x, y, 8, 2, seed) - 0.5;
    return scale(warp ? warpC : weftC, 0.68 + 0.38 * w + n * 0.12);
}

// Soft discs of light scattered over a dark ground, wrapped around the tile.
Rgb bokehOf(double x, double y, Rgb ground, Rgb light, Rgb light2, uint32_t seed)
{
    // Broad, low-frequency noise dims the ground to between 70% and 100% of its colour before the
    // discs are laid on.
    const double v = fbm(x, y, 2, 2, seed);
    Rgb c = mix(scale(ground, 0.7), ground, v);
    for (int i = 0; i < 22; ++i) {
        const double cx = rand01(uint32_t(i), 1, seed) * kW, cy = rand01(uint32_t(i), 2, seed) * kH;
        // Each disc reads its own random values through the second hash argument: 1 and 2 for the
        // centre, 3 for the radius (6..26 pixels), 4 for the strength and 5 for the tint.
        const double r = 6 + rand01(uint32_t(i), 3, seed) * 20;
        const double d = wrappedDistance(x, y, cx, cy);
        const double disc = (1 - smooth(r, 2.5, d)) * (0.55 + 0.45 * smooth(r * 0.5, r, d)); // brighter rim
        const double strength = 0.25 + rand01(uint32_t(i), 4, seed) * 0.45;
        c = mix(c, mix(light, light2, rand01(uint32_t(i), 5, seed)), disc * strength);
    }
    return c;
}

// Stripes across x + y (or along y when diagonal is false), `period` pixels apart.
double stripeMask(double x, double y, double period, double share, bool diagonal)
{
    // Period 32 or 8 divides both 256 and 128, so the stripes meet themselves at every edge, along
    // x + y as well as along y.
    const double u = std::fmod(diagonal ? x + y : y, period);
    // Rises around u = 0 and falls around u = period * share. With a share of 0.5 the stripe fills
    // half of each period.
    return smooth(0, 1.2, u) * (1 - smooth(period * share, 1.2, u));
}

// A flower or leaf cluster: petals around a centre.
double petals(double x, double y, double cx, double cy, int count, double length, double width, double turn)
{
    // Subtracting the nearest whole tile gives the shortest offset across the wrapped edges, so
    // clusters near a border continue on the other side.
    double dx = x - cx, dy = y - cy;
    dx -= std::round(dx / kW) * kW;
    dy -= std::round(dy / kH) * kH;
    const double r = std::hypot(dx, dy);
    // Pixels more than two pixels beyond the petal tips cannot be inside a petal, so the angle
    // maths is skipped for them.
    if (r > length + 2)
        return 0;
    const double a = std::atan2(dy, dx) + turn;
    const double sector = 2 * kPi / count;
    // std::remainder folds the angle into plus or minus half a sector. With count = 3, sector =
    // 120 degrees, and every petal is tested as if it lay on the same axis.
    const double local = std::remainder(a, sector); // angle from the nearest petal's axis
    const double along = r * std::cos(local), across = r * std::sin(local);
    // Ellipse test: each petal is an ellipse whose centre lies length / 2 out along its axis, with
    // half-axes length / 2 and width. Inside it e < 1, and smooth softens the boundary at e = 1.
    const double e = (along - length / 2) * (along - length / 2) / (length * length / 4) + across * across / (width * width);
    return 1 - smooth(1, 0.35, e);
}

// ---- the patterns

Rgb blackFabric(double x, double y) { return fabricOf(x, y, {52, 52, 56}, {30, 30, 33}, 11); }
Rgb blueFabric(double x, double y) { return fabricOf(x, y, {58, 98, 178}, {36, 70, 140}, 12); }

Rgb blackMetal(double x, double y)
{
    // Lattices of 2 x 128 and 4 x 64 cells make the cells wide and only a pixel or two tall, which
    // draws horizontal brushed streaks.
    const double streak = noise(x, y, 2, 128, 21) * 0.6 + noise(x, y, 4, 64, 22) * 0.4;
    // One full cosine cycle over the tile height, so the sheen matches at the top and bottom
    // edges.
    const double sheen = 0.5 + 0.5 * std::cos(y / kH * 2 * kPi);
    const double v = 34 + streak * 30 + sheen * 26;
    return {v, v + 1, v + 4};
}

Rgb blackStripes(double x, double y)
{
    const double t = stripeMask(x, y, 32, 0.5, true);
    const double n = fbm(x, y, 8, 2, 31) * 10;
    return add(mix({18, 18, 20}, {64, 64, 68}, t), {n, n, n});
}

Rgb blue(double x, double y)
{
    const double v = fbm(x, y, 2, 4, 41);
    return mix({20, 84, 180}, {70, 150, 235}, v);
}

Rgb blueBokeh(double x, double y) { return bokehOf(x, y, {8, 22, 70}, {90, 170, 255}, {200, 230, 255}, 51); }
Rgb greenBokeh(double x, double y) { return bokehOf(x, y, {8, 50, 16}, {120, 230, 90}, {220, 255, 160}, 52); }
Rgb yellowBokeh(double x, double y) { return bokehOf(x, y, {70, 50, 4}, {255, 220, 60}, {255, 250, 190}, 53); }
Rgb orangeBokeh(double x, double y) { return bokehOf(x, y, {70, 24, 4}, {255, 140, 30}, {255, 210, 120}, 54); }

Rgb blueStripes(double x, double y)
{
    const double t = stripeMask(x, y, 32, 0.5, true);
    return mix({40, 110, 200}, {150, 200, 250}, t);
}

Rgb cardBoard(double x, double y)
{
    const double fibre = noise(x, y, 64, 4, 61) * 0.5 + noise(x, y, 4, 64, 62) * 0.5;
    // The coordinate is truncated to whole pixels, so all four sub-samples of a pixel agree and
    // about 3% of pixels get a dark speck.
    const double speck = rand01(uint32_t(x), uint32_t(y), 63) > 0.97 ? -18 : 0;
    const double flute = 0.5 + 0.5 * std::cos(x / 8 * 2 * kPi); // faint corrugation every 8 pixels
    const double v = fbm(x, y, 4, 3, 64);
    const Rgb c = mix({176, 132, 82}, {204, 164, 112}, v * 0.7 + fibre * 0.3);
    return add(scale(c, 0.95 + flute * 0.05), {speck, speck, speck});
}

Rgb cloudee(double x, double y)
{
    const double cloud = smooth(0.5, 0.25, fbm(x, y, 2, 5, 71));
    return mix({90, 160, 235}, {250, 252, 255}, cloud);
}

Rgb clovers(double x, double y)
{
    Rgb c = mix({60, 130, 40}, {90, 160, 60}, fbm(x, y, 4, 3, 81));
    for (int i = 0; i < 12; ++i) {
        // Two rows of six clusters at y = 32 and y = 96; the second row is shifted by half a
        // spacing. For i = 7: 42.7 + 21.3 + 10 = 74.
        const double cx = (i % 6) * kW / 6.0 + (i / 6) * kW / 12.0 + 10, cy = (i / 6) * kH / 2.0 + 32;
        // Clusters 2 and 7 (i % 5 == 2) get four leaves, the rest three. A leaf and its vein use
        // the same count and turn so that they line up.
        const double leaf = petals(x, y, cx, cy, (i % 5 == 2) ? 4 : 3, 17, 6.5, i * 0.7);
        c = mix(c, mix({40, 150, 50}, {120, 210, 100}, leaf), leaf);
        const double vein = petals(x, y, cx, cy, (i % 5 == 2) ? 4 : 3, 12, 1.0, i * 0.7);
        c = mix(c, {170, 230, 150}, vein * 0.6);
    }
    return c;
}

Rgb crazyMine(double x, double y)
{
    const double u = x / kW * 2 * kPi, v = y / kH * 2 * kPi;
    // All frequencies of u and v are whole numbers, so every sine term, including the nested ones,
    // repeats exactly over the tile.
    const double a = std::sin(3 * u + 2 * std::sin(2 * v)) + std::sin(4 * v + 2 * std::cos(u)) +
                     std::sin(2 * u - 3 * v);
    const double t = 0.5 + 0.5 * std::sin(a * 2.2);
    const Rgb c1{240, 30, 120}, c2{40, 220, 240}, c3{250, 230, 30};
    // A three-colour ramp. For example, t = 0.75 takes the second branch and gives mix(c2, c3,
    // 0.5).
    return t < 0.5 ? mix(c1, c2, t * 2) : mix(c2, c3, t * 2 - 1);
}

Rgb daisies(double x, double y)
{
    Rgb c = mix({70, 140, 50}, {100, 170, 70}, fbm(x, y, 4, 3, 91));
    for (int i = 0; i < 10; ++i) {
        // Five columns spaced 51.2 pixels apart; odd flowers move half a column right. For i = 3:
        // 51.2 + 25.6 + 12 = 88.8.
        const double ccx = (i / 2) * kW / 5.0 + (i % 2) * kW / 10.0 + 12;
        // Odd flowers sit near the top row at 28% of the height, even ones near 72%. Each is moved
        // by up to 6 pixels either way.
        const double cy = (i % 2 ? 0.28 : 0.72) * kH + rand01(uint32_t(i), 2, 92) * 12 - 6;
        const double petal = petals(x, y, ccx, cy, 12, 13, 2.6, i * 0.3);
        c = mix(c, {250, 250, 246}, petal);
        double dx = x - ccx, dy = y - cy;
        dx -= std::round(dx / kW) * kW;
        dy -= std::round(dy / kH) * kH;
        c = mix(c, {250, 200, 30}, 1 - smooth(3.8, 1.2, std::hypot(dx, dy)));
    }
    return c;
}

Rgb field(double x, double y)
{
    // Lattices of 128 x 4 and 64 x 2 cells make the cells 2 to 4 pixels wide and 32 to 64 pixels
    // tall, which gives upright blades.
    const double blade = noise(x, y, 128, 4, 101) * 0.6 + noise(x, y, 64, 2, 102) * 0.4;
    const double light = fbm(x, y, 2, 2, 103);
    return scale(mix({50, 120, 30}, {150, 200, 60}, blade), 0.75 + 0.35 * light);
}

Rgb floorPlanks(double x, double y)
{
    constexpr double plank = 32;
    const int row = int(y / plank);
    // Odd rows shift by a quarter tile (64 pixels), so the board ends are staggered. Boards are
    // 128 pixels long, which divides the tile width.
    const double shift = row % 2 ? kW / 4.0 : 0;
    const double px = std::fmod(x + shift, kW / 2.0);
    const int board = int((x + shift) / (kW / 2.0)) % 2;
    // Dark where the pixel lies within about 1.5 pixels of the start of a row or the start of a
    // board.
    const double seam = std::max(1 - smooth(1.5, 1.2, std::fmod(y, plank)), 1 - smooth(1.5, 1.2, px));
    const double grain = noise(x, y, 4, 32, 111) * 0.5 + std::pow(0.5 + 0.5 * std::sin((y + noise(x, y, 2, 4, 112) * 20) * 0.9), 3) * 0.5;
    // One tone per board and row, so each plank has its own shade all along its length.
    const double tone = rand01(uint32_t(board), uint32_t(row), 113);
    const Rgb wood = mix(mix({180, 120, 70}, {150, 95, 50}, tone), {110, 66, 32}, grain * 0.6);
    return mix(wood, {60, 36, 18}, seam);
}

Rgb greenish(double x, double y)
{
    const double v = fbm(x, y, 2, 4, 121);
    return mix({110, 170, 120}, {170, 220, 150}, v);
}

Rgb greenMaterial(double x, double y)
{
    const double felt = fbm(x, y, 16, 3, 131);
    // The coordinates are truncated, so the fibre value is constant within each pixel and adds up
    // to 20% of pixel-sized grain.
    const double fibre = rand01(uint32_t(x), uint32_t(y), 132);
    return scale(mix({30, 110, 50}, {50, 140, 70}, felt), 0.9 + fibre * 0.2);
}

Rgb yellowLines(double x, double y)
{
    // Horizontal lines every 8 pixels; a share of 0.35 makes about 2.8 pixels of each period the
    // darker colour.
    const double t = stripeMask(x, y, 8, 0.35, false);
    return mix({255, 214, 40}, {200, 150, 0}, t);
}

Rgb magicSpring(double x, double y)
{
    const double u = x / kW * 2 * kPi, v = y / kH * 2 * kPi;
    const double swirl = std::sin(2 * u + 3 * std::sin(v + std::sin(u)));
    const double glow = 0.5 + 0.5 * swirl;
    Rgb c = mix({60, 20, 110}, {240, 100, 200}, glow);
    const double sparkle = rand01(uint32_t(x), uint32_t(y), 141);
    // Keyed on whole pixels, so about 0.7% of pixels become single white sparkles.
    if (sparkle > 0.993)
        c = {255, 250, 255};
    return c;
}

Rgb myst(double x, double y)
{
    const double v = fbm(x, y, 1, 6, 151, 0.6);
    // Stretches v around the middle for more contrast. Values pushed past 0..1 are held at the end
    // colours by the clamp in mix.
    return mix({70, 80, 100}, {200, 205, 215}, v * 1.2 - 0.1);
}

Rgb oats(double x, double y)
{
    Rgb c = mix({220, 200, 160}, {235, 220, 185}, fbm(x, y, 8, 2, 161));
    for (int i = 0; i < 70; ++i) {
        const double cx = rand01(uint32_t(i), 1, 162) * kW, cy = rand01(uint32_t(i), 2, 162) * kH;
        // Angles only up to pi are needed, because each grain ellipse is symmetric end to end.
        const double a = rand01(uint32_t(i), 3, 162) * kPi;
        double dx = x - cx, dy = y - cy;
        dx -= std::round(dx / kW) * kW;
        dy -= std::round(dy / kH) * kH;
        const double along = dx * std::cos(a) + dy * std::sin(a), across = -dx * std::sin(a) + dy * std::cos(a);
        // An ellipse with half-axes 7 pixels along the grain and 2.5 across, since 49 and 6.25 are
        // their squares.
        const double e = along * along / 49 + across * across / 6.25;
        const double grain = 1 - smooth(1, 0.4, e);
        // The shade runs across the grain, from lighter on one side to darker on the other, which
        // suggests a rounded husk.
        c = mix(c, mix({200, 170, 110}, {245, 230, 190}, 0.5 - across / 5), grain);
    }
    return c;
}

Rgb orangeBlack(double x, double y)
{
    // Chevrons: stripes along x + |y - H/2| fold into arrows.
    const double u = std::fmod(x + std::fabs(std::fmod(y, 64.0) - 32) + kW, 32.0);
    // Orange fills the first 16 of every 32 units, so half of each chevron band is orange.
    const double t = smooth(0, 1.2, u) * (1 - smooth(16, 1.2, u));
    return mix({20, 16, 14}, {250, 130, 20}, t);
}

Rgb pinkSpiral(double x, double y)
{
    // One spiral per half tile, fading to the ground at its edge so the tile repeats.
    const double cx = x < kW / 2 ? kW / 4.0 : 3 * kW / 4.0, cy = kH / 2.0;
    const double dx = x - cx, dy = y - cy;
    const double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    const double arm = 0.5 + 0.5 * std::sin(a * 2 + r * 0.35);
    // The fade reaches 0 at r = 62, inside the 64 pixels from each centre to the half-tile's edge,
    // so only ground colour meets the borders.
    const double fade = 1 - smooth(54, 16, r);
    return mix({250, 200, 225}, mix({250, 160, 205}, {220, 40, 130}, arm), fade);
}

Rgb pixels(double x, double y)
{
    constexpr int cell = 8;
    const uint32_t cx = uint32_t(x) / cell, cy = uint32_t(y) / cell;
    static const Rgb kPalette[] = {{255, 70, 70}, {255, 180, 40}, {250, 240, 80}, {80, 220, 100},
                                   {60, 190, 240}, {90, 100, 240}, {200, 90, 230}, {240, 240, 240}};
    // Each 8 x 8 cell picks one of the eight palette colours from its hash, so neighbouring cells
    // may repeat a colour.
    const Rgb c = kPalette[hash(cx, cy, 171) % 8];
    // The first row and column of each cell are darkened to 80%, drawing a grid line between
    // cells.
    const bool edge = int(x) % cell == 0 || int(y) % cell == 0;
    return edge ? scale(c, 0.8) : c;
}

Rgb sky(double x, double y)
{
    const Rgb top{40, 110, 210}, bottom{170, 215, 250};
    const double t = 0.5 - 0.5 * std::cos(y / kH * 2 * kPi); // light at the middle, so it repeats
    // Only the brighter noise becomes cloud: the ramp runs from 0.52 to 0.72.
    const double cloud = smooth(0.62, 0.2, fbm(x, y, 2, 4, 181));
    return mix(mix(top, bottom, t), {255, 255, 255}, cloud * 0.8);
}

Rgb space(double x, double y)
{
    // Raising to the power 2.5 keeps most of the sky dark and leaves nebula only where the noise
    // is high.
    const double nebula = std::pow(fbm(x, y, 1, 5, 191), 2.5);
    Rgb c = mix({4, 4, 14}, {90, 30, 120}, nebula * 1.6);
    c = mix(c, {40, 80, 160}, std::pow(fbm(x, y, 2, 4, 192), 3) * 1.4);
    // Stars are keyed on whole pixels: above 0.996 a white star replaces the colour, between 0.985
    // and 0.996 the colour is only brightened.
    const double star = rand01(uint32_t(x), uint32_t(y), 193);
    if (star > 0.996)
        c = {255, 255, 240};
    else if (star > 0.985)
        c = add(c, {80, 80, 90});
    return c;
}

Rgb waterOf(double x, double y, Rgb deep, Rgb light, uint32_t seed)
{
    const double u = x / kW * 2 * kPi, v = y / kH * 2 * kPi;
    const double warp = fbm(x, y, 2, 3, seed) * 2 * kPi;
    // Whole-number frequencies of u and v keep the waves periodic. The noise-driven warp bends
    // them into irregular ripples.
    const double w = std::sin(4 * u + 2 * v + warp) * 0.5 + std::sin(-3 * u + 5 * v + warp * 0.7) * 0.5;
    // w lies in -1..1. The fifth power turns 1 - |w| into thin bright lines where w crosses zero;
    // for |w| = 0.5 it is already down to 0.03.
    const double caustic = std::pow(1 - std::fabs(w), 5);
    return mix(mix(deep, scale(light, 0.8), fbm(x, y, 2, 2, seed + 1) * 0.6), light, caustic);
}

Rgb water(double x, double y) { return waterOf(x, y, {10, 60, 140}, {140, 210, 255}, 201); }
Rgb water2(double x, double y) { return waterOf(x, y, {0, 110, 120}, {170, 255, 240}, 211); }

Rgb wheat(double x, double y)
{
    Rgb c = mix({190, 140, 50}, {230, 190, 90}, fbm(x, y, 4, 2, 221));
    // Stalks leaning a little, with grain heads along their tops.
    for (int i = 0; i < 16; ++i) {
        const double base = i * kW / 16.0 + 4;
        // Each stalk leans by up to 0.15 pixels per pixel, measured from the middle of the tile
        // height.
        const double lean = (rand01(uint32_t(i), 1, 222) - 0.5) * 0.3;
        double dx = x - (base + (y - kH / 2.0) * lean);
        dx -= std::round(dx / kW) * kW;
        const double stalk = 1 - smooth(1.1, 0.8, std::fabs(dx));
        c = mix(c, {160, 110, 30}, stalk * 0.7);
        for (int k = 0; k < 8; ++k) {
            // Eight grain pairs spaced 16 pixels apart on each stalk; odd stalks start 8 pixels
            // lower, so their heads alternate with the neighbours'.
            const double gy = k * kH / 8.0 + (i % 2) * 8;
            double ddy = y - gy;
            ddy -= std::round(ddy / kH) * kH;
            for (double side : {-3.0, 3.0}) {
                // Grains are ellipses about 2.6 pixels wide and 4.7 pixels tall (the square roots
                // of 7 and 22), set 3 pixels to each side of the stalk.
                const double e = (dx - side) * (dx - side) / 7 + ddy * ddy / 22;
                c = mix(c, {245, 205, 110}, 1 - smooth(1, 0.4, e));
            }
        }
    }
    return c;
}

// One bar pattern: the file name inside the BackBars folder, and the function that gives the
// colour at any point of the tile.
struct Pattern {
    const char* file;
    Rgb (*shade)(double, double);
};

const Pattern kPatterns[] = {
    {"BlackFabric.jpg", blackFabric},   {"BlackMetal.jpg", blackMetal},   {"BlackStripes.jpg", blackStripes},
    {"Blue.jpg", blue},                 {"BlueBokeh.jpg", blueBokeh},     {"BlueFabric.jpg", blueFabric},
    {"BlueStripes.jpg", blueStripes},   {"CardBoard.jpg", cardBoard},     {"Cloudee.jpg", cloudee},
    {"Clovers.jpg", clovers},           {"CrazyMine.jpg", crazyMine},     {"Daisies.jpg", daisies},
    {"Field.jpg", field},               {"Floor.jpg", floorPlanks},       {"GreenBokeh.jpg", greenBokeh},
    {"Greenish.jpg", greenish},         {"GreenMaterial.jpg", greenMaterial}, {"YellowBokeh.jpg", yellowBokeh},
    {"YellowLines.jpg", yellowLines},   {"MagicSpring.jpg", magicSpring}, {"Myst.jpg", myst},
    {"Oats.jpg", oats},                 {"OrangeBlack.jpg", orangeBlack}, {"OrangeBokeh.jpg", orangeBokeh},
    {"PinkSpiral.jpg", pinkSpiral},     {"Pixels.jpg", pixels},           {"Sky.jpg", sky},
    {"Space.jpg", space},               {"Water2.jpg", water2},           {"Water.jpg", water},
    {"Wheat.jpg", wheat},
};

QImage render(Rgb (*shade)(double, double))
{
    // RGB32 has no alpha, which suits the JPEG output.
    QImage img(kW, kH, QImage::Format_RGB32);
    for (int y = 0; y < kH; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kW; ++x) {
            // 2 x 2 samples soften the hard edges of the drawn shapes.
            Rgb acc{0, 0, 0};
            // Samples at a quarter and three quarters of the pixel on each axis; s & 1 picks the
            // column and s >> 1 the row.
            for (int s = 0; s < 4; ++s)
                acc = add(acc, shade(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1)));
            // Averages the four samples, rounds and clamps to a byte. A sum of 1022 gives 255.5,
            // which rounds to 256 and is clamped to 255.
            auto ch = [](double v) { return int(std::clamp(std::lround(v / 4), 0L, 255L)); };
            line[x] = qRgb(ch(acc.r), ch(acc.g), ch(acc.b));
        }
    }
    return img;
}

bool write(const QImage& img, const QString& path, const char* format)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file in place.
    QSaveFile file(path);
    QImageWriter writer(&file, format);
    // Only JPEG gets an explicit quality; PNG is written with the writer's defaults.
    if (QByteArray(format) == "jpg")
        writer.setQuality(92);
    // The checks run in order and stop at the first failure. The file is committed only if the
    // image was fully written.
    if (!file.open(QIODevice::WriteOnly) || !writer.write(img) || !file.commit()) {
        std::fprintf(stderr, "make_social_data: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Selects the offscreen platform before the application object exists, so the tool runs
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // QCoreApplication::arguments includes the program name, so exactly one folder argument is
    // accepted. A usage error exits with 2, while a write error exits with 1.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_social_data DATADIR\n");
        return 2;
    }
    const QDir data(args[1]);
    const QString icons = data.filePath(QStringLiteral("Icons")), bars = data.filePath(QStringLiteral("BackBars"));
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(icons) || !QDir().mkpath(bars)) {
        std::fprintf(stderr, "make_social_data: cannot create the folders in %s\n", qPrintable(data.path()));
        return 1;
    }
    // Icons are written before the bar patterns, and the first failure ends the run with exit code
    // 1.
    for (const Icon& i : kIcons)
        if (!write(icon(i.color, i.glyph), QDir(icons).filePath(QString::fromLatin1(i.file)), "png"))
            return 1;
    for (const Pattern& p : kPatterns)
        if (!write(render(p.shade), QDir(bars).filePath(QString::fromLatin1(p.file)), "jpg"))
            return 1;
    return 0;
}
