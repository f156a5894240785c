#pragma once

// Text pictures shared by the designers (text layers, social buttons): one
// line of text over its blurred drop shadow, and text wrapped and aligned in
// a box.
//
// QPainter only draws the letters' antialiased coverage; colours and
// textures are laid over the picture with the program's own gamma-correct
// "over" (GammaOver), so their alpha acts exactly as in layer composition.
// Work is bounded by the target picture, not by the text: a text far wider
// than the picture costs no more memory than the picture.

#include "imaging/bitmap.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace corvane {

// The face name a new designer font carries: the platform's default face.
inline const QString kDefaultFontFace = QStringLiteral("default");

// A designer font: `face` (kDefaultFontFace or empty for the default face),
// `pixelSize` as the font height in pixels (at least 1), the four style
// flags, always antialiased.
QFont designerFont(const QString& face, int pixelSize, bool bold = false, bool italic = false,
                   bool underline = false, bool strikeOut = false);

// v rounded to the nearest integer, halves to the even neighbour.
int roundHalfEven(double v);

// What ShadowPicture draws.
struct ShadowText {
    QString text;            // one line; nothing is wrapped
    QFont font;              // see designerFont
    Pixel textColor;         // its alpha is the text's opacity; 0 draws only the shadow
    Pixel shadowColor;       // its alpha is the shadow's opacity; 0 draws no shadow
    QPoint shadowOffset;     // the shadow's place relative to the text
    int blurRadius = 0;      // r; 0 or less: a sharp shadow
};

// Where ShadowPicture puts the text's top-left corner in a picture of `size`:
// with the text measured as one line (cw x ch),
// (rnd(W / 2) - rnd(cw / 2), rnd(H / 2) - rnd(ch / 2)), halves to even.
QPoint ShadowTextOrigin(QSize size, const QString& text, const QFont& font);

// The shadow picture: a transparent picture of `size`; the text drawn in the
// shadow colour at (r, r) of a (cw + 2r) x (ch + 2r) picture, blurred with the
// "Fast" radial blur of radius r and laid at full opacity with its corner at
// ShadowTextOrigin + shadowOffset - (r, r); then the text in the text colour
// at ShadowTextOrigin. Whatever falls outside the picture is lost.
Bitmap ShadowPicture(QSize size, const ShadowText& s);

// Horizontal placement of the lines of a text block.
enum class TextAlign : int { Left = 0, Center = 1, Right = 2 };

// Lays text over `target` in `box`: lines broken at line breaks and wrapped
// at spaces to the box's width (a word wider than the box keeps its own
// line), each line at the box's left edge, centred (rnd(w / 2) - rnd(line / 2)
// from the left edge, so a single line lands where ShadowTextOrigin puts it
// for a box at (0, 0)) or at its right edge; a line at an edge keeps its
// letters' ink inside the box where they reach past their advance (italics),
// so a line that fits loses nothing at the box's edges. The block of lines centred
// vertically the same way. Nothing is clipped to the box, only to the
// picture. The letters take `color`, or `texture` when it is not empty,
// repeated from the target's top-left corner.
void DrawTextBlock(Bitmap& target, const QRect& box, const QString& text, const QFont& font, TextAlign align,
                   Pixel color, const Bitmap& texture = Bitmap());

} // namespace corvane
