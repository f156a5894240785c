/*
 * Turns bitmaps by any angle. Whole and half turns within a tiny tolerance go through exact bitmap
 * operations. Other angles map each output pixel centre back into the source by the inverse
 * rotation and blend the four surrounding source pixels bilinearly in premultiplied form, with
 * neighbours outside the source counting as transparent. RotatedSize gives the output's bounding
 * box.
 */
#include "imaging/rotate.h"

#include "imaging/filter_pixels.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

using detail::premultiplied;
using detail::unpremultiplied;
using detail::v4f;

namespace {

// The angle reduced to [0, 360).
double normalised(double a)
{
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// The tolerance is in degrees, so only angles within rounding of a quarter turn take the exact
// paths.
bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

} // namespace

// The bounding box is w·|cos| + h·|sin| by w·|sin| + h·|cos|. Example: 100 × 50 at 45° gives
// 106.07 → 107 both ways. At 90°, cos is about 6e-17, and the tolerance keeps the width at 50
// rather than 51.
QSize RotatedSize(int width, int height, double angleDegrees)
{
    const double a = normalised(angleDegrees) * std::numbers::pi / 180;
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    // A small tolerance keeps exact sizes from growing by rounding noise.
    return QSize(std::max(1, int(std::ceil(width * c + height * s - 1e-6))),
                 std::max(1, int(std::ceil(width * s + height * c - 1e-6))));
}

Bitmap RotateBitmap(const Bitmap& src, double angleDegrees)
{
    if (src.isEmpty())
        return Bitmap();
    const double deg = normalised(angleDegrees);
    // normalised can return a value just under 360 for an angle slightly below zero.
    if (near(deg, 0) || near(deg, 360))
        return src.copy();
    if (near(deg, 90))
        return src.rotatedClockwise();
    if (near(deg, 270))
        return src.rotatedCounterClockwise();
    if (near(deg, 180)) {
        Bitmap b = src.copy();
        b.image().detach();
        b.flipHorizontal();
        b.flipVertical();
        return b;
    }
    const int sw = src.width(), sh = src.height();
    const QSize size = RotatedSize(sw, sh, deg);
    const int W = size.width(), H = size.height();
    Bitmap out(W, H);
    if (out.isEmpty())
        return out; // no memory for the result
    const double a = deg * std::numbers::pi / 180;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float dcx = W / 2.f, dcy = H / 2.f, scx = sw / 2.f, scy = sh / 2.f;
    parallelFor(H, 16, [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            Pixel* o = out.row(y);
            const float py = y + 0.5f - dcy;
            for (int x = 0; x < W; ++x) {
                const float px = x + 0.5f - dcx;
                // The inverse turn gives the source position of this pixel's centre.
                const float sx = px * c + py * s + scx - 0.5f;
                const float sy = -px * s + py * c + scy - 0.5f;
                // The kept range (-1, sw) is where at least one of the four neighbours lies
                // inside. Pixels beyond it keep out's initial contents.
                if (sx <= -1 || sy <= -1 || sx >= sw || sy >= sh)
                    continue;
                const int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
                const float fx = sx - x0, fy = sy - y0;
                v4f acc = {0, 0, 0, 0};
                auto add = [&](int xx, int yy, float w) {
                    if (xx < 0 || yy < 0 || xx >= sw || yy >= sh)
                        return; // outside the picture: transparent
                    // Outside neighbours contribute nothing, so near the border alpha falls off.
                    // Example: sx = -0.5 gives x0 = -1 and fx = 0.5, so half the weight is lost.
                    acc += premultiplied(src.row(yy)[xx]) * w;
                };
                add(x0, y0, (1 - fx) * (1 - fy));
                add(x0 + 1, y0, fx * (1 - fy));
                add(x0, y0 + 1, (1 - fx) * fy);
                add(x0 + 1, y0 + 1, fx * fy);
                o[x] = unpremultiplied(acc);
            }
        }
    });
    return out;
}

} // namespace corvane
