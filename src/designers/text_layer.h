#pragma once

// Text layers: what the text designer holds (TextDesign), the settings record
// a text layer keeps in the document's text settings tree
// (TextLayerSettings, one element per text layer, named after the layer),
// and the rendering of a design into the designer's one-layer overlay.
//
// A text layer's picture is the flattened overlay; its settings element lets
// the designer open the layer again with every setting. Element values are
// text: colours "RRGGBBAA" upper case, booleans "-1"/"0", integers in
// decimal, fractions with "." and up to ten decimals.

#include "designers/text_picture.h"
#include "imaging/bitmap.h"
#include "imaging/gradient.h"
#include "imaging/layered_bitmap.h"
#include "template/xml_tree.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace corvane {

// The range of an integer control of the designer.
struct IntRange {
    int min, max;
    constexpr int clamp(int v) const { return v < min ? min : v > max ? max : v; }
};
inline constexpr IntRange kTexSizeRange{4, 500};
inline constexpr IntRange kTXRange{-300, 500};
inline constexpr IntRange kTYRange{-200, 500};
inline constexpr IntRange kOpacityRange{0, 255}; // TexAlpha and SAlpha
inline constexpr IntRange kBlurRange{0, 100};
inline constexpr IntRange kShadowOffsetRange{-200, 300}; // SX and SY
// The classic designer's canvas (the whole classic preview), for which the
// place ranges above are made. A larger canvas (the header of a larger page)
// allows places from one canvas width (height) out on the left (top) to one
// on the right (bottom).
inline constexpr QSize kClassicTextCanvas{550, 350};
IntRange textXRange(QSize canvas);
IntRange textYRange(QSize canvas);

// Everything the text designer holds, its controls and its own state; a
// default value is the designer at program start: "Preview", 30 pixels,
// centred, white, with a black shadow (blur 5, offset 1, 1) and the "Center
// Line" gradient from (225, 255, 67) to (96, 165, 60).
struct TextDesign {
    QString Text = QStringLiteral("Preview");     // StringBox
    int TexSize = 30;                             // font height in pixels
    QString FontName = kDefaultFontFace;          // the font's face
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    TextAlign Align = TextAlign::Center;          // PosBox
    int TX = 0, TY = 0;                           // offset of the text picture
    int TexAlpha = 255;                           // text opacity
    bool Shadow = true;
    Pixel ShadowColor = Pixel(0, 0, 0);           // SColor (opaque)
    int BlurSize = 5;
    int SX = 1, SY = 1;                           // shadow offset
    int SAlpha = 255;                             // shadow opacity
    Pixel TexColor = Pixel(255, 255, 255);        // text colour (opaque)
    int Fill = int(FillKind::Gradient);           // FillKind; any other value draws nothing
    GradientSettings Gradient{int(GradientStyle::CenterLine), Pixel(225, 255, 67).colorRef(),
                              Pixel(96, 165, 60).colorRef(), false};
    // The double gradient, all zero until one is chosen or loaded; the colours
    // keep the alpha they were read with; directions 0 vertical, 1 horizontal.
    Pixel GS1 = Pixel::transparent(), GE1 = Pixel::transparent(), GS2 = Pixel::transparent(),
          GE2 = Pixel::transparent();
    double Percent = 0;
    int PPos = 0, SPos = 0, Direction = 0;
    // The remembered texture: a full path when chosen in the dialog, a bare
    // file name when loaded from a layer's settings.
    QString Texture;

    friend bool operator==(const TextDesign&, const TextDesign&) = default;
};

// The settings of one text layer as the document stores them. A default value
// (every value zero or empty) is what the main window holds before the
// designer was first confirmed.
struct TextLayerSettings {
    int FontSize = 0;
    QString FontName;
    Pixel Color = Pixel::transparent();
    bool Shadow = false;
    Pixel ShadowColor = Pixel::transparent();
    int TX = 0, TY = 0, SX = 0, SY = 0;
    QString Text;
    QString Align; // "left", "center" or "right"
    int TAlpha = 0, SAlpha = 0;
    int Fill = 0;
    bool Bold = false, Italic = false, Underline = false, Strike = false;
    double Percent = 0;
    Pixel GS1 = Pixel::transparent(), GE1 = Pixel::transparent(), GS2 = Pixel::transparent(),
          GE2 = Pixel::transparent();
    QString PPos, SPos, Direction; // "V" or "H"
    Pixel StartC = Pixel::transparent(), EndC = Pixel::transparent();
    int Style = 0;
    bool Sinus = false;
    int Blur = 0;
    QString Texture; // file name without folder

    friend bool operator==(const TextLayerSettings&, const TextLayerSettings&) = default;
};

// The 32 element names of a settings element, in the order they are written.
extern const std::array<const char*, 32> kTextSettingKeys;

// "left", "center", "right".
QString alignmentWord(TextAlign align);

// The settings record of a confirmed design: colours opaque, the texture's
// file name without its folder, directions "V" (0) or "H" (1).
TextLayerSettings CommitTextSettings(const TextDesign& design);

// A settings element named `name` with the 32 values in key order.
XmlElement textSettingsElement(const QByteArray& name, const TextLayerSettings& settings);

// Writes `settings` under the tree's root as an element named after the
// layer. With `replace` the first element of that name (letter case ignored)
// is deleted first; without it an older element of that name stays and is
// the one a lookup finds.
void StoreTextLayer(XmlDocument& tree, const QString& layerName, const TextLayerSettings& settings, bool replace);

// Fills a design from a layer's settings element, as the designer's controls
// take the values: integers clamped to the controls' ranges ("Fill" and
// "Style" are not clamped: a value outside their lists draws nothing), an
// unreadable colour is transparent black (the text and shadow colours are
// made opaque), an unreadable boolean is false, an unreadable integer -1, an
// "Align", "PPos", "SPos" or "Direction" word the designer does not know
// leaves its value, an unreadable "Percent" too. A key the element lacks
// keeps the design's value. The text's place is where the layer shows it:
// the stored "TX", "TY" (0 when missing or unreadable) plus the layer's
// offset in the document, which the layer gets when it is dragged.
// Places are kept within the ranges of a canvas of that size (by default
// the classic one).
void LoadTextSettings(TextDesign& design, const XmlElement& element, QPoint layerOffset,
                      QSize canvas = kClassicTextCanvas);

// ---- rendering

// The design's font: face, flags and TexSize as the height in pixels.
QFont textDesignFont(const TextDesign& design);
// The design's double gradient as the fill renderer takes it.
DoubleGradientSettings textDoubleGradient(const TextDesign& design);

// The fill pictures of the letters. Gradient: the overlay's size.
Bitmap MakeGradientFill(const TextDesign& design, QSize overlaySize);
// Double gradient: the overlay's width and one font height, repeating down
// the text.
Bitmap MakeDoubleGradientFill(const TextDesign& design, int overlayWidth);
// The fill picture a design's gradient kinds use (empty for the others;
// textures are read by the caller).
Bitmap MakeTextFill(const TextDesign& design, QSize overlaySize);

// A text overlay of `size`: one transparent layer as large as the stack, at
// opacity 255, hidden.
LayeredBitmap makeTextOverlay(QSize size);

// The box unshadowed lines are aligned in on an overlay of `size`: across,
// the part of the overlay where `shown` (the area the document's layers show
// in; empty for all of it) lets a layer be seen, narrowed to the same margin
// on both sides so that centred text stays on the overlay's centre, where
// the shadowed text is; down, the whole overlay.
QRect textLayoutBox(QSize size, const QRect& shown);

// Draws the design into the overlay's single layer. With the shadow on:
// solid fill, the shadow picture with the text in TexColor at opacity
// TexAlpha (the layer's opacity and offset are left as they are); the other
// fills, the shadow picture without its text, the text laid over it with
// `fill` centred whatever the alignment, then layer opacity TexAlpha and
// offset (TX, TY). Without the shadow the text (TexColor at full opacity, or
// `fill`) is laid out in textLayoutBox(`shown`) with the design's alignment,
// then the same opacity and offset. A fill kind outside 0..3 draws nothing.
void RenderTextLayer(const TextDesign& design, const Bitmap& fill, LayeredBitmap& overlay,
                     const QRect& shown = QRect());

// The picture a design makes, as the designer makes it: a fresh overlay of
// `size` showing its layer at (TX, TY), rendered with `fill`, flattened.
Bitmap RenderTextPicture(const TextDesign& design, const Bitmap& fill, QSize size, const QRect& shown = QRect());

} // namespace corvane
