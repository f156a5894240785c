#pragma once

#include "imaging/bitmap.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The layer operations in the order of the blend list.
enum class BlendOperation : int {
    Normal = 0,
    LinearBlend,
    Transparent,
    Lighten,
    Screen,
    Additive,
    LinearAdd,
    ColorDodge,
    NiceGlow,
    Glow,
    Reflect,
    Overlay,
    DarkOverlay,
    Darken,
    Multiply,
    ColorBurn,
    Difference,
    LinearDifference,
    Negation,
    LinearNegation,
    Xor,
};
constexpr int kBlendOperationCount = 21;

// The 21 captions in list order, exactly as shown ("Screen " keeps its blank).
const QStringList& blendOperationCaptions();
QString blendOperationCaption(BlendOperation op);
// Case-insensitive; surrounding blanks are ignored ("screen" finds "Screen ").
std::optional<BlendOperation> blendOperationFromCaption(const QString& caption);

constexpr bool isSpecialOperation(BlendOperation op)
{
    return int(op) >= int(BlendOperation::Lighten) && int(op) < kBlendOperationCount;
}

// ---- pixel arithmetic

// Scales a source alpha by a layer opacity: ((o + 1) * alpha) >> 8.
constexpr uint32_t scaleAlpha(uint32_t alpha, uint32_t opacity) { return ((opacity + 1) * alpha) >> 8; }

// Lays colour c with alpha a over d, mixing in linear light.
void GammaOver(Pixel& d, Pixel c, uint32_t a);
// The same without the gamma tables.
void LinearOver(Pixel& d, Pixel c, uint32_t a);
// The special operations' pixel t from destination d and source s.
Pixel BlendFunction(BlendOperation op, Pixel d, Pixel s);
// t from BlendFunction, its alpha scaled by opacity, laid with GammaOver.
void BlendOver(Pixel& d, Pixel s, BlendOperation op, int opacity);

// ---- row routines: one pass over a source row and a destination row, the
// operation chosen once per call.
//
// They use vector instructions where the processor has them, chosen once per
// run (the environment variable CORVANE_SIMD=scalar|avx2 asks for a lower
// level, to compare); every level gives the same bytes as the scalar one.
// The blurs' loops follow the same level (imaging/simd_copies.h).
enum class SimdLevel { Scalar, Avx2, Avx512 };
SimdLevel simdLevel();
// The highest level this processor runs.
SimdLevel bestSimdLevel();
// Switches to `level`, or to the highest one below it that runs here, and
// returns the level now in force. Not while rows are being composed.
SimdLevel setSimdLevel(SimdLevel level);
const char* simdLevelName(SimdLevel level);

// GammaOver / LinearOver each pixel with a = ((opacity + 1) * alpha) >> 8.
void GammaOverRow(Pixel* d, const Pixel* s, int n, int opacity);
void LinearOverRow(Pixel* d, const Pixel* s, int n, int opacity);
// BlendOver each pixel with a special operation.
void BlendOverRow(BlendOperation op, Pixel* d, const Pixel* s, int n, int opacity);
// The bottom layer of a flattened picture: merged with weight opacity into
// the (so far transparent) destination; opacity 255 copies the source.
void SetRow(Pixel* d, const Pixel* s, int n, int opacity);

} // namespace corvane
