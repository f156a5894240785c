// Draws the seamless textures of the "Textures" folder (".cvx": PNG content).
// Every pattern is built from functions that repeat exactly over the picture
// size, so the textures tile without seams.
//
//   make_textures OUTDIR
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

constexpr int kSize = 256;
constexpr double kPi = std::numbers::pi;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }

uint32_t hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double rand01(uint32_t x, uint32_t y, uint32_t seed) { return (hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF); }

// Value noise on a lattice of px x py cells wrapped over the picture
// (stretched along x when px < py).
double stretchedNoise(double x, double y, int px, int py, uint32_t seed)
{
    const double fx = x * px / kSize, fy = y * py / kSize;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int ix, int iy) {
        return rand01(uint32_t(((ix % px) + px) % px), uint32_t(((iy % py) + py) % py), seed);
    };
    const double a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Value noise on a lattice of period x period cells wrapped over the picture.
double periodicNoise(double x, double y, int period, uint32_t seed)
{
    return stretchedNoise(x, y, period, period, seed);
}

// Fractal sum of periodic noise, 0..1.
double fbm(double x, double y, int period, int octaves, uint32_t seed, double gain = 0.5)
{
    double sum = 0, amp = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += periodicNoise(x, y, period << o, seed + uint32_t(o) * 101u) * amp;
        total += amp;
        amp *= gain;
    }
    return sum / total;
}

// Anti-aliased step from 0 to 1 around edge, over width w.
double smooth(double edge, double w, double v) { return std::clamp((v - edge + w / 2) / w, 0.0, 1.0); }

using Shader = std::function<Rgb(double x, double y)>;

QImage render(const Shader& shade, int size = kSize)
{
    QImage img(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // 2x2 supersampling softens the hard edges of the geometric patterns.
            Rgb acc{0, 0, 0};
            for (int s = 0; s < 4; ++s) {
                const Rgb c = shade(x + 0.25 + 0.5 * (s & 1), y + 0.25 + 0.5 * (s >> 1));
                acc = {acc.r + c.r, acc.g + c.g, acc.b + c.b};
            }
            auto ch = [](double v) { return int(std::clamp(std::lround(v / 4), 0L, 255L)); };
            line[x] = qRgb(ch(acc.r), ch(acc.g), ch(acc.b));
        }
    }
    return img;
}

// ---- the textures

Rgb paper(double x, double y)
{
    const double grain = fbm(x, y, 32, 3, 11) - 0.5;
    const double fibre = stretchedNoise(x, y, 8, 96, 12) - 0.5;
    const double fibre2 = stretchedNoise(y, x, 8, 96, 13) - 0.5;
    const double f = 1 + grain * 0.05 + (fibre + fibre2) * 0.025;
    return scale({242, 236, 222}, f);
}

// Over-under weave of threads every `pitch` pixels.
double weave(double x, double y, double pitch, double& warpShade)
{
    const double cx = std::fmod(x, pitch) / pitch, cy = std::fmod(y, pitch) / pitch;
    const int ix = int(x / pitch), iy = int(y / pitch);
    const bool warpOnTop = ((ix + iy) & 1) == 0;
    // Round thread profile across each thread.
    const double across = warpOnTop ? std::sin(cx * kPi) : std::sin(cy * kPi);
    const double along = warpOnTop ? std::sin(cy * kPi) : std::sin(cx * kPi);
    warpShade = warpOnTop ? 1 : 0;
    return 0.55 + 0.35 * across + 0.1 * along;
}

Rgb canvas(double x, double y)
{
    double warp = 0;
    const double w = weave(x, y, 8, warp);
    const double slub = stretchedNoise(x, y, 64, 16, 21) * 0.12 + stretchedNoise(y, x, 64, 16, 22) * 0.12;
    return scale(mix({206, 190, 158}, {230, 218, 192}, warp * 0.4 + slub), 0.72 + 0.32 * w);
}

Rgb fabric(double x, double y)
{
    double warp = 0;
    const double w = weave(x, y, 8, warp);
    const Rgb warpC{176, 52, 58}, weftC{140, 34, 44};
    const double n = fbm(x, y, 16, 2, 31) - 0.5;
    return scale(mix(weftC, warpC, warp), 0.7 + 0.35 * w + n * 0.1);
}

Rgb wood(double x, double y)
{
    // Long grain lines run across; twelve rings per tile, bent gently by
    // noise that repeats over the tile.
    const double bend = stretchedNoise(x, y, 2, 4, 41) * 28 + stretchedNoise(x, y, 4, 8, 42) * 8;
    const double t = (y + bend) / kSize * 12;
    const double ring = std::pow(0.5 + 0.5 * std::sin(t * 2 * kPi), 4);
    const double grain = stretchedNoise(x, y, 8, 256, 43);
    const Rgb light{204, 150, 96}, dark{134, 82, 42};
    return scale(mix(light, dark, ring * 0.75 + grain * 0.3), 0.96 + 0.08 * fbm(x, y, 4, 2, 44));
}

Rgb brushedMetal(double x, double y)
{
    const double streak = stretchedNoise(x, y, 2, 256, 51) * 0.6 + stretchedNoise(x, y, 4, 128, 52) * 0.4;
    const double sheen = 0.5 + 0.5 * std::cos(y / kSize * 2 * kPi);
    const double v = 150 + streak * 50 + sheen * 30;
    return {v, v + 3, v + 8};
}

Rgb concrete(double x, double y)
{
    const double base = fbm(x, y, 8, 5, 61);
    const double pit = rand01(uint32_t(x) % kSize, uint32_t(y) % kSize, 62);
    double v = 120 + base * 70;
    if (pit > 0.985)
        v -= 45;
    else if (pit < 0.02)
        v += 20;
    return {v, v - 2, v - 5};
}

Rgb denim(double x, double y)
{
    // A 3/1 twill: the diagonal repeats every 4 pixels, so 256 tiles evenly.
    const int d = (int(x) + int(y)) & 3;
    const double weft = rand01(uint32_t(x) % kSize, uint32_t(y) % kSize, 71);
    const double fade = fbm(x, y, 4, 3, 72);
    const Rgb indigo{38, 62, 112}, light{86, 112, 158}, white{210, 214, 222};
    Rgb c = d == 0 ? mix(light, white, 0.35 + weft * 0.3) : mix(indigo, light, weft * 0.35);
    return mix(c, light, fade * 0.35);
}

Rgb carbon(double x, double y)
{
    // 2x2 twill of fibre bundles 16 pixels wide.
    constexpr double cell = 16;
    const int ix = int(x / cell), iy = int(y / cell);
    const double cx = std::fmod(x, cell) / cell, cy = std::fmod(y, cell) / cell;
    // Each bundle passes over two and under two: a staircase along the diagonal.
    const bool horizontal = ((ix + iy) & 3) < 2;
    const double across = horizontal ? cy : cx;
    const double along = horizontal ? cx : cy;
    const double sheen = std::sin(across * kPi);
    const double fibre = 0.5 + 0.5 * std::sin(across * kPi * 10);
    const double v = 22 + sheen * 38 + fibre * 8 - std::pow(std::fabs(along - 0.5) * 2, 4) * 10;
    return {v, v, v + 4};
}

Rgb stripes(double x, double y)
{
    // Diagonal stripes 16 pixels apart along x + y; 256 / 32 repeats evenly.
    const double u = std::fmod(x + y, 32.0);
    const double t = smooth(8, 1.5, u) * (1 - smooth(24, 1.5, u));
    return mix({245, 245, 240}, {46, 112, 184}, t);
}

Rgb dots(double x, double y)
{
    constexpr double cell = 32;
    auto disc = [&](double cx, double cy) {
        const double dx = std::fmod(x - cx + kSize, cell) - cell / 2, dy = std::fmod(y - cy + kSize, cell) - cell / 2;
        return 1 - smooth(7, 1.5, std::sqrt(dx * dx + dy * dy));
    };
    // A square grid and a second one offset by half a cell.
    const double t = std::max(disc(0, 0), disc(cell / 2, cell / 2));
    return mix({250, 232, 236}, {214, 60, 96}, t);
}

Rgb noise(double x, double y)
{
    const double v = rand01(uint32_t(x) % kSize, uint32_t(y) % kSize, 91);
    const double c = 60 + v * 140;
    return {c, c, c};
}

Rgb marble(double x, double y)
{
    // Veins: a sine across x + y with a whole number of periods, turbulence that repeats.
    const double turb = fbm(x, y, 2, 4, 101, 0.5) * 3.0;
    const double v = std::sin((x + y) / kSize * 2 * kPi + turb * kPi);
    const double vein = std::pow(1 - std::fabs(v), 6) + 0.4 * std::pow(1 - std::fabs(std::sin(turb * 3 * kPi)), 12);
    const double cloud = fbm(x, y, 8, 3, 102);
    const Rgb white{238, 236, 232}, grey{150, 150, 156};
    return mix(scale(white, 0.96 + cloud * 0.06), grey, vein * 0.85);
}

Rgb brick(double x, double y)
{
    // Bricks 64 x 32 with 4-pixel mortar, every other row shifted by half a brick.
    constexpr double bw = 64, bh = 32, mortar = 4;
    const int row = int(y / bh);
    const double sx = std::fmod(x + (row & 1 ? bw / 2 : 0), bw), sy = std::fmod(y, bh);
    const int col = int((x + (row & 1 ? bw / 2 : 0)) / bw) % int(kSize / bw);
    const double inMortar = std::max(1 - smooth(mortar, 1.2, sx), 1 - smooth(mortar, 1.2, sy));
    const double tone = rand01(uint32_t(col), uint32_t(row), 111);
    const double n = fbm(x, y, 32, 3, 112) - 0.5;
    const Rgb brickC = mix({164, 64, 44}, {190, 92, 60}, tone);
    const Rgb mortarC{200, 196, 186};
    return scale(mix(brickC, mortarC, inMortar), 1 + n * 0.2);
}

Rgb leather(double x, double y)
{
    // Cells of a periodic Voronoi pattern give the pebbled grain.
    constexpr int cells = 32;
    const double fx = x * cells / kSize, fy = y * cells / kSize;
    double best = 9, second = 9;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const int ix = int(std::floor(fx)) + ox, iy = int(std::floor(fy)) + oy;
            const uint32_t wx = uint32_t((ix % cells + cells) % cells), wy = uint32_t((iy % cells + cells) % cells);
            const double px = ix + rand01(wx, wy, 121), py = iy + rand01(wx, wy, 122);
            const double d = std::hypot(px - fx, py - fy);
            if (d < best) {
                second = best;
                best = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    const double crease = smooth(0.06, 0.06, second - best);
    const double n = fbm(x, y, 8, 2, 123);
    return scale(mix({70, 40, 26}, {118, 72, 44}, 0.6 - 0.5 * best + n * 0.3), 0.72 + 0.28 * crease);
}

struct Texture {
    const char* name;
    Rgb (*shade)(double, double);
};

const Texture kTextures[] = {
    {"Paper", paper},       {"Canvas", canvas},   {"Fabric", fabric}, {"Wood", wood},
    {"Brushed Metal", brushedMetal}, {"Concrete", concrete}, {"Denim", denim}, {"Carbon Fiber", carbon},
    {"Stripes", stripes},   {"Dots", dots},       {"Noise", noise},   {"Marble", marble},
    {"Brick", brick},       {"Leather", leather},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_textures OUTDIR\n");
        return 2;
    }
    const QDir out(args[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "make_textures: cannot create %s\n", qPrintable(out.path()));
        return 1;
    }
    for (const Texture& t : kTextures) {
        const QImage img = render(t.shade);
        const QString path = out.filePath(QString::fromLatin1(t.name) + QStringLiteral(".cvx"));
        QSaveFile file(path);
        QImageWriter writer(&file, "png");
        if (!file.open(QIODevice::WriteOnly) || !writer.write(img) || !file.commit()) {
            std::fprintf(stderr, "make_textures: cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
