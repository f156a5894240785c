#include "designers/text_picture.h"

#include "imaging/blend.h"
#include "imaging/filters.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvane {

namespace {

// The letters' coverage (0..255 per pixel) for a picture of `size`.
QImage coverageMask(QSize size)
{
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    return mask;
}

void preparePainter(QPainter& p, const QFont& font)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 255));
}

// Draws one line's coverage with the top-left corner of its box at `at`.
void drawLine(QPainter& p, const QFontMetrics& fm, QPoint at, const QString& line)
{
    p.drawText(QPointF(at.x(), at.y() + fm.ascent()), line);
}

// Lays `color` (or the texture, repeated from the target's top-left corner)
// over the target through the mask, which covers the target from (0, 0).
void layOver(Bitmap& target, const QImage& mask, Pixel color, const Bitmap& texture)
{
    const int w = std::min(target.width(), mask.width());
    const int h = std::min(target.height(), mask.height());
    const bool textured = !texture.isEmpty();
    const int tw = textured ? texture.width() : 1;
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        Pixel* d = target.row(y);
        const Pixel* t = textured ? texture.row(y % texture.height()) : nullptr;
        for (int x = 0, tx = 0; x < w; ++x, tx = tx + 1 == tw ? 0 : tx + 1) {
            const uint32_t c = m[x];
            if (c == 0)
                continue;
            const Pixel s = textured ? t[tx] : color;
            // coverage times the colour's own alpha, both 0..255
            GammaOver(d[x], s, (c * s.a + 127) / 255);
        }
    }
}

// One line's coverage in a picture of `size`, its box's corner at `at`.
QImage lineMask(QSize size, const QString& text, const QFont& font, QPoint at)
{
    QImage mask = coverageMask(size);
    QPainter p(&mask);
    preparePainter(p, font);
    drawLine(p, QFontMetrics(font), at, text);
    return mask;
}

// The shadow's levels: the letters' coverage times the colour's alpha.
QImage shadowLevels(QImage coverage, uint8_t alpha)
{
    if (alpha == 255)
        return coverage;
    const int w = coverage.width();
    for (int y = 0; y < coverage.height(); ++y) {
        uchar* m = coverage.scanLine(y);
        for (int x = 0; x < w; ++x)
            m[x] = uchar((m[x] * uint32_t(alpha) + 127) / 255);
    }
    return coverage;
}

// `color` (its own alpha left aside) with the levels as alpha, as a new picture.
Bitmap maskPicture(const QImage& levels, Pixel color)
{
    Bitmap out(QImage(levels.size(), QImage::Format_ARGB32)); // every pixel is written below
    const int w = levels.width();
    for (int y = 0; y < levels.height(); ++y) {
        const uchar* m = levels.constScanLine(y);
        Pixel* d = out.row(y);
        for (int x = 0; x < w; ++x)
            d[x] = m[x] ? Pixel(color.r, color.g, color.b, m[x]) : Pixel::transparent();
    }
    return out;
}

// Whether the levels, the part `part` of a picture of `whole` size, are 0
// wherever they lie on that picture's edges.
bool edgesClear(const QImage& levels, const QRect& part, QSize whole)
{
    auto rowClear = [&](int y) {
        const uchar* m = levels.constScanLine(y);
        return std::all_of(m, m + levels.width(), [](uchar v) { return v == 0; });
    };
    auto columnClear = [&](int x) {
        for (int y = 0; y < levels.height(); ++y)
            if (levels.constScanLine(y)[x])
                return false;
        return true;
    };
    return (part.top() > 0 || rowClear(0)) && (part.bottom() < whole.height() - 1 || rowClear(levels.height() - 1)) &&
           (part.left() > 0 || columnClear(0)) && (part.right() < whole.width() - 1 || columnClear(levels.width() - 1));
}

// `color` with the levels as alpha written into `target` with the levels'
// corner at `at`, clipped to the target.
void putLevels(Bitmap& target, const QImage& levels, QPoint at, Pixel color)
{
    const QRect part = QRect(at, levels.size()) & target.rect();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const uchar* m = levels.constScanLine(y - at.y()) + (part.left() - at.x());
        Pixel* d = target.row(y) + part.left();
        for (int x = 0; x < part.width(); ++x)
            if (m[x])
                d[x] = Pixel(color.r, color.g, color.b, m[x]);
    }
}

// The lines of a text block: broken at line breaks, then wrapped at spaces.
QStringList wrapLines(const QString& text, const QFontMetrics& fm, int width)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& paragraph : t.split(QLatin1Char('\n'))) {
        const QStringList words = paragraph.split(QLatin1Char(' '));
        QString line = words.first();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString longer = line + QLatin1Char(' ') + words[i];
            if (fm.horizontalAdvance(longer) > width) {
                lines << line;
                line = words[i];
            } else {
                line = longer;
            }
        }
        lines << line;
    }
    return lines;
}

// Where a line's box starts in [left, left + width) for the alignment: by
// the advance, unless the letters reach further than it (an italic's
// overhang, a glyph drawn left of its origin), so that an aligned line keeps
// all of its ink inside the box when it fits.
int lineStart(const QFontMetrics& fm, const QString& line, int left, int width, TextAlign align)
{
    const int advance = fm.horizontalAdvance(line);
    if (align == TextAlign::Center)
        return left + roundHalfEven(width / 2.0) - roundHalfEven(advance / 2.0);
    const QRect ink = fm.boundingRect(line);
    if (align == TextAlign::Right)
        return left + width - std::max(advance, ink.right() + 1);
    return left + std::max(0, -ink.left());
}

} // namespace

QFont designerFont(const QString& face, int pixelSize, bool bold, bool italic, bool underline, bool strikeOut)
{
    QFont f = QGuiApplication::font();
    if (!face.isEmpty() && face != kDefaultFontFace)
        f.setFamily(face);
    f.setPixelSize(std::max(1, pixelSize));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setStrikeOut(strikeOut);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

int roundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode: to nearest, ties to even
}

QPoint ShadowTextOrigin(QSize size, const QString& text, const QFont& font)
{
    const QFontMetrics fm(font);
    const int cw = fm.horizontalAdvance(text), ch = fm.height();
    return QPoint(roundHalfEven(size.width() / 2.0) - roundHalfEven(cw / 2.0),
                  roundHalfEven(size.height() / 2.0) - roundHalfEven(ch / 2.0));
}

Bitmap ShadowPicture(QSize size, const ShadowText& s)
{
    Bitmap out(size.width(), size.height());
    const bool withShadow = s.shadowColor.a > 0, withText = s.textColor.a > 0;
    if (out.isEmpty() || s.text.isEmpty() || (!withShadow && !withText))
        return out;
    const QFontMetrics fm(s.font);
    const int cw = fm.horizontalAdvance(s.text), ch = fm.height();
    const QPoint origin = ShadowTextOrigin(size, s.text, s.font);
    const int r = std::max(0, s.blurRadius);

    // Areas in the text's own coordinates, its one-line box at (0, 0). The
    // text: the part of it inside `out`. The shadow: its own picture,
    // (cw + 2r) x (ch + 2r) around the box; `window` is the part of it that
    // lands in `out`, and the blur reaches r pixels (the mask's reach), so
    // only the letters within r of the window are needed. Both bound the
    // work for texts far wider than the picture.
    const QRect textArea = withText ? QRect(-origin, size) : QRect();
    const QRect shadowPicture(-r, -r, cw + 2 * r, ch + 2 * r);
    const QPoint corner = origin + s.shadowOffset; // the text's box in `out` for the shadow
    const QRect window = withShadow ? shadowPicture & QRect(-corner, size) : QRect();
    const QRect shadowArea = window.isEmpty() ? QRect() : shadowPicture & window.adjusted(-r, -r, r, r);
    const QRect area = textArea | shadowArea;
    if (area.isEmpty())
        return out;
    // The letters are drawn once, for both.
    const QImage letters = lineMask(area.size(), s.text, s.font, -area.topLeft());

    if (!shadowArea.isEmpty()) {
        const QImage levels = shadowLevels(letters.copy(shadowArea.translated(-area.topLeft())), s.shadowColor.a);
        const QRect local = window.translated(-shadowArea.topLeft());
        // One colour through its levels: the blur averages the levels alone,
        // and the colour stays exact wherever they are above 0. That holds
        // when the shadow's picture is clear along its edges (the blur
        // repeats the edges outward); letters reaching an edge (a small
        // radius, a far overhanging glyph) take the whole picture's blur.
        if (r > 0 && !edgesClear(levels, shadowArea.translated(-shadowPicture.topLeft()), shadowPicture.size())) {
            const Bitmap shadow = RadialBlur(maskPicture(levels, s.shadowColor), r, BlurStyle::Fast);
            // Laid over the still transparent picture: its part inside `out`.
            out = shadow.copy(QRect(-(corner + shadowArea.topLeft()), size));
        } else {
            const QImage blurred = BlurLevels(levels, local, r, BlurStyle::Fast);
            putLevels(out, blurred, window.topLeft() + corner, s.shadowColor);
        }
    }
    if (!textArea.isEmpty())
        layOver(out, letters.copy(textArea.translated(-area.topLeft())), s.textColor, Bitmap());
    return out;
}

void DrawTextBlock(Bitmap& target, const QRect& box, const QString& text, const QFont& font, TextAlign align,
                   Pixel color, const Bitmap& texture)
{
    if (target.isEmpty() || text.isEmpty())
        return;
    const QFontMetrics fm(font);
    const QStringList lines = wrapLines(text, fm, box.width());
    const int lineHeight = fm.height();
    const qint64 block = qint64(lines.size()) * lineHeight;
    const qint64 top = box.top() + roundHalfEven(box.height() / 2.0) - roundHalfEven(double(block) / 2.0);

    QImage mask = coverageMask(target.size());
    bool drawn = false;
    {
        QPainter p(&mask);
        preparePainter(p, font);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const qint64 y = top + i * lineHeight;
            if (y + 2 * lineHeight <= 0 || y >= target.height() + lineHeight)
                continue; // far enough outside the picture that no ink can reach it
            const int x = lineStart(fm, lines[i], box.left(), box.width(), align);
            drawLine(p, fm, QPoint(x, int(y)), lines[i]);
            drawn = true;
        }
    }
    if (drawn)
        layOver(target, mask, color, texture);
}

} // namespace corvane
