#pragma once

#include "imaging/bitmap.h"

#include <QImage>
#include <QRect>
#include <QStringList>

#include <optional>

namespace corvane {

// Every filter returns a picture of the source's size and never fails: an
// empty source gives an empty result. Colours are averaged weighted by alpha,
// so fully transparent pixels never darken the edges of opaque ones. Large
// pictures are processed by rows in parallel with identical results.

// ---- radial blur

// Styles of the "Blur" dialog, in list order (the index is the list index).
enum class BlurStyle {
    Normal = 0,  // radial falloff, 1 at the centre to 0 at the radius, 16 levels
    Disk = 1,    // uniformly weighted antialiased disc
    Corona = 2,  // antialiased one-pixel ring at the radius
    Precise = 3, // radial falloff without quantisation, at a tenth of the radius
    Fast = 4,    // the falloff of Normal without its 16 levels, at the full radius
};
constexpr int kBlurStyleCount = 5;

// "Normal", "Disk", "Corona", "Precise", "Fast".
const QStringList& blurStyleCaptions();
// A list index (0..4) as a style; nullopt outside the list.
std::optional<BlurStyle> blurStyleFromIndex(int index);
// A caption (case-insensitive) or an index written as a number; nullopt otherwise.
std::optional<BlurStyle> blurStyleFromText(const QString& text);

// Blurs with the mask of the style at the given radius (in pixels; "Precise"
// uses radius / 10): every pixel becomes the alpha-weighted average of the
// pixels under the mask, within a fraction of a level of the exact average at
// every radius, and nothing beyond the mask's reach changes it. The mask
// covers a square of side 2 r + 1; the falloffs reach zero one pixel beyond
// the radius. A radius of 0 or less copies the picture. Large radii (up to
// 1000 pixels are taken) cost about as much as medium ones.
Bitmap RadialBlur(const Bitmap& src, double radius, BlurStyle style);
// One plane of levels (QImage::Format_Alpha8; other formats are converted)
// blurred with the mask of the style at the radius, as RadialBlur blurs
// alpha, except that every level outside the plane counts as 0: the levels
// over `window` (plane coordinates; it may reach beyond the plane) as a
// Format_Alpha8 picture of the window's size, within the same bound of the
// exact average. A picture of one colour, with these levels as its alpha and
// 0 all along its edges, blurs with RadialBlur to that colour with these
// levels (within that bound) wherever they are above 0: blurring the plane
// costs about a quarter as much.
QImage BlurLevels(const QImage& plane, const QRect& window, double radius, BlurStyle style);
// The radial falloff blur at an exact radius (what "Precise" applies after
// dividing by ten); "Smooth" is PreciseBlur(src, 0.3).
Bitmap PreciseBlur(const Bitmap& src, double radius);

// ---- point filters (exact arithmetic with the gamma tables)

// grey = C[(306 E[R] + 601 E[G] + 117 E[B] + 512) >> 10]; alpha kept.
Bitmap Grayscale(const Bitmap& src);
void GrayscaleInPlace(Bitmap& bmp);
// c -> C[65535 - E[c]] for every pixel with alpha > 0; transparent pixels untouched.
Bitmap Negative(const Bitmap& src);
void NegativeInPlace(Bitmap& bmp);

// ---- neighbourhood filters

// Sharpens over each pixel's 3 x 3 neighbourhood.
Bitmap Sharpen(const Bitmap& src);
// The light smoothing of the "Smooth" command.
Bitmap Smooth(const Bitmap& src);
// Median of each pixel's 3 x 3 neighbourhood, per channel (medium smoothing).
Bitmap Median(const Bitmap& src);
// Relief lit along (cos a, sin a), a in degrees, y pointing down; the
// neighbour in that direction is sampled bilinearly; grey 128 where flat.
Bitmap Emboss(const Bitmap& src, double angleDegrees);
// An outline drawing: light ground, the image's edges drawn dark in their colours.
Bitmap Contour(const Bitmap& src);

// ---- pixelate

// Qualities of the "Pixelate" dialog, in list order.
enum class PixelateQuality { Fast = 0, Linear = 1, Mitchell = 2, Spline = 3 };
constexpr int kPixelateQualityCount = 4;

// "Fast", "Linear", "Mitchell", "Spline".
const QStringList& pixelateQualityCaptions();
std::optional<PixelateQuality> pixelateQualityFromIndex(int index);
std::optional<PixelateQuality> pixelateQualityFromText(const QString& text);

// Blocks of n x n pixels, the block grid centred on the picture. n < 1
// copies the picture. "Fast" takes one source pixel per block; the others
// reduce the picture with the fine resampler's filter of that name.
Bitmap Pixelate(const Bitmap& src, int n, PixelateQuality quality);

} // namespace corvane
