#pragma once

#include "imaging/bitmap.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace corvane {

// How an area is filled; the value is what settings store under "Fill".
enum class FillKind : int {
    Solid = 0,
    Gradient = 1,
    DoubleGradient = 2,
    Texture = 3,
};

// The gradient styles in the order of the style list.
enum class GradientStyle : int {
    Vertical = 0,
    Horizontal,
    Diagonal,
    Radial,
    RadialTopLeft,
    RadialTopRight,
    RadialTopCenter,
    RadialBottomLeft,
    RadialBottomRight,
    RadialBottomCenter,
    Cross,
    DiagonalCrossed,
    CenterLine,
    VerticalLine,
};
constexpr int kGradientStyleCount = 14;

// The 14 captions in list order ("Vertical", "Horizontal", ...).
const QStringList& gradientStyleCaptions();

// A gradient fill. Colours are 24-bit values laid out $00BBGGRR; only the
// low 24 bits count, and they are drawn opaque.
struct GradientSettings {
    int Style = 0;             // index into the style list, 0..13
    uint32_t StartC = 1776411; // (27, 27, 27)
    uint32_t EndC = 13948116;  // (212, 212, 212)
    bool Sinus = false;        // "Sine Wave"

    friend bool operator==(const GradientSettings&, const GradientSettings&) = default;
};

// Direction of a double gradient's parts and of its split.
enum class GradientDirection : int { Vertical = 0, Horizontal = 1 };

// "V" / "H" as settings store them.
QString gradientDirectionCode(GradientDirection d);
std::optional<GradientDirection> gradientDirectionFromCode(const QString& code);

// Two linear gradients side by side: the primary takes Percent of the
// picture (rows when Direction is vertical, columns when horizontal), the
// secondary the rest.
struct DoubleGradientSettings {
    uint32_t GS1 = 12615680; // (0, 128, 192)
    uint32_t GE1 = 16711808; // (128, 0, 255)
    uint32_t GS2 = 8388672;  // (64, 0, 128)
    uint32_t GE2 = 16744448; // (0, 128, 255)
    double Percent = 0.72;   // 0.00 .. 1.00
    GradientDirection PPos = GradientDirection::Vertical;
    GradientDirection SPos = GradientDirection::Vertical;
    GradientDirection Direction = GradientDirection::Vertical;

    friend bool operator==(const DoubleGradientSettings&, const DoubleGradientSettings&) = default;
};

// A new W x H picture, every pixel set to the gradient's colour; mixing is
// done in linear light through the gamma tables. A style outside 0..13 gives
// a fully transparent picture.
Bitmap RenderGradient(int width, int height, const GradientSettings& settings);

// Draws the double gradient of rect's size onto target with its top-left
// corner at rect's top-left (clipped to the target). The gradient is opaque,
// so it replaces what lies under it.
void RenderDoubleGradient(Bitmap& target, const QRect& rect, const DoubleGradientSettings& settings);

// The colour a gradient gives for mixing weight k (0 = start, 65536 = end),
// mixed in linear light. Exposed for the renderers' tests.
Pixel MixGradientColor(Pixel start, Pixel end, uint32_t k);

} // namespace corvane
