#include "designers/text_layer.h"
#include "designers/text_picture.h"
#include "imaging/filters.h"

#include "support/test_support.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QSize kOverlay(550, 350);

// The smallest rectangle holding every pixel whose alpha is above `floor`.
QRect inkBox(const Bitmap& b, int floor = 0)
{
    QRect box;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y).a > floor)
                box |= QRect(x, y, 1, 1);
    return box;
}

int maxAlpha(const Bitmap& b)
{
    int m = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            m = std::max(m, int(b.pixel(x, y).a));
    return m;
}

// `b` moved by (dx, dy) inside a picture of its size.
Bitmap shifted(const Bitmap& b, int dx, int dy)
{
    return b.copy(QRect(-dx, -dy, b.width(), b.height()));
}

ShadowText line(const QString& text, Pixel textColor, Pixel shadowColor, QPoint offset, int blur)
{
    return ShadowText{text, designerFont(kDefaultFontFace, 40), textColor, shadowColor, offset, blur};
}

TextDesign plainDesign()
{
    TextDesign d;
    d.Text = QStringLiteral("Hello there");
    d.TexSize = 40;
    return d;
}

} // namespace

TEST(TextPicture, RoundsHalvesToEven)
{
    const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {137.5, 138}, {2.4, 2}};
    for (auto [v, want] : cases)
        EXPECT_EQ(roundHalfEven(v), want) << v;
}

TEST(TextPicture, SharpShadowIsTheTextMovedByTheOffset)
{
    const Pixel ink(200, 30, 90);
    const Bitmap text = ShadowPicture(kOverlay, line("Shadow", ink, Pixel::transparent(), {}, 0));
    const Bitmap shadow = ShadowPicture(kOverlay, line("Shadow", Pixel::transparent(), ink, QPoint(7, -5), 0));
    ASSERT_FALSE(inkBox(text).isEmpty());
    EXPECT_EQ(shadow, shifted(text, 7, -5));
    // The text sits where its one-line box is centred.
    const QPoint origin = ShadowTextOrigin(kOverlay, "Shadow", designerFont(kDefaultFontFace, 40));
    EXPECT_TRUE(QRect(origin, QSize(300, 60)).contains(inkBox(text)));
    EXPECT_NEAR(inkBox(text).center().x(), 275, 3);
}

TEST(TextPicture, BlurSpreadsTheShadowByItsRadius)
{
    const Pixel black(0, 0, 0);
    const QFont font = designerFont(kDefaultFontFace, 40);
    const QFontMetrics fm(font);
    const QRect sharp = inkBox(ShadowPicture(kOverlay, line("Blur", Pixel::transparent(), black, QPoint(3, 4), 0)));
    for (int r : {5, 20}) {
        const Bitmap blurred = ShadowPicture(kOverlay, line("Blur", Pixel::transparent(), black, QPoint(3, 4), r));
        const QRect box = inkBox(blurred);
        // Grown by about the radius on every side, within the shadow's own
        // picture: the text's box and r around it.
        EXPECT_TRUE(box.contains(sharp.adjusted(-r / 2, -r / 2, r / 2, r / 2))) << r;
        const QRect own(ShadowTextOrigin(kOverlay, "Blur", font) + QPoint(3, 4) - QPoint(r, r),
                        QSize(fm.horizontalAdvance("Blur") + 2 * r, fm.height() + 2 * r));
        EXPECT_TRUE(own.contains(box)) << r;
        EXPECT_LT(maxAlpha(blurred), 255) << r;
    }
}

TEST(TextPicture, ShadowMatchesTheWholePictureBlurred)
{
    // The shadow drawn the long way: the text's coverage in the shadow colour
    // at (r, r) of its own (cw + 2r) x (ch + 2r) picture, that whole picture
    // blurred with the "Fast" radial blur and laid at its place. The shadow
    // picture must agree within a level of alpha, keep the colour exact and
    // light nothing outside the blurred picture's own rectangle.
    struct Case {
        QSize size;
        QString text;
        int fontSize;
        bool italic;
        int r;
        Pixel color;
        QPoint offset;
    };
    const Case cases[] = {
        {kOverlay, "Sharp", 40, false, 0, Pixel(20, 40, 200, 90), {3, 4}},
        {kOverlay, "jaj", 120, true, 1, Pixel(0, 0, 0), {0, 0}}, // the letters reach the picture's edges
        {kOverlay, "Preview", 30, false, 5, Pixel(250, 120, 10, 255), {6, 6}},
        {kOverlay, "Preview", 120, false, 30, Pixel(10, 200, 90, 128), {-20, 15}},
        {kOverlay, "Preview", 30, false, 100, Pixel(0, 0, 0, 255), {6, 6}},
        {kOverlay, "Corvane Preview", 120, false, 100, Pixel(90, 60, 30, 200), {40, -30}},
        {QSize(160, 40), "Wider than the picture", 40, true, 5, Pixel(255, 255, 255, 1), {-7, 2}},
        {QSize(160, 40), "Wider than the picture", 40, false, 30, Pixel(200, 0, 100, 255), {90, 0}},
        {QSize(160, 40), "Wide", 20, false, 100, Pixel(0, 0, 255, 60), {0, -25}},
    };
    for (const Case& c : cases) {
        QFont font = designerFont(kDefaultFontFace, c.fontSize, false, c.italic);
        const QFontMetrics fm(font);
        const int cw = fm.horizontalAdvance(c.text), ch = fm.height();
        QImage coverage(cw + 2 * c.r, ch + 2 * c.r, QImage::Format_Alpha8);
        coverage.fill(0);
        {
            QPainter p(&coverage);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.setFont(font);
            p.setPen(QColor(0, 0, 0));
            p.drawText(QPointF(c.r, c.r + fm.ascent()), c.text);
        }
        Bitmap own(coverage.width(), coverage.height());
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x)
                if (const int a = (coverage.constScanLine(y)[x] * c.color.a + 127) / 255)
                    own.setPixel(x, y, Pixel(c.color.r, c.color.g, c.color.b, uint8_t(a)));
        const Bitmap blurred = c.r > 0 ? RadialBlur(own, c.r, BlurStyle::Fast) : own;
        const QPoint corner = ShadowTextOrigin(c.size, c.text, font) + c.offset - QPoint(c.r, c.r);
        const Bitmap want = blurred.copy(QRect(-corner, c.size));
        const QRect reach = QRect(corner, blurred.size());

        const Bitmap got = ShadowPicture(c.size, ShadowText{c.text, font, Pixel::transparent(), c.color, c.offset, c.r});
        const std::string label = c.text.toStdString() + " " + std::to_string(c.fontSize) + " r " + std::to_string(c.r);
        ASSERT_EQ(got.size(), c.size) << label;
        int lit = 0;
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x) {
                const Pixel g = got.pixel(x, y), w = want.pixel(x, y);
                ASSERT_NEAR(g.a, w.a, 1) << label << " at " << x << "," << y;
                if (g.a == 0)
                    continue;
                ++lit;
                ASSERT_EQ(Pixel(g.r, g.g, g.b), Pixel(c.color.r, c.color.g, c.color.b)) << label << " at " << x << "," << y;
                ASSERT_TRUE(reach.contains(x, y)) << label << " at " << x << "," << y;
            }
        EXPECT_GT(lit, 0) << label;
    }
}

TEST(TextPicture, TextOverTheShadowAndItsOpacity)
{
    const Bitmap p = ShadowPicture(kOverlay, line("Over", Pixel(255, 255, 255, 100), Pixel(0, 0, 0), QPoint(40, 0), 0));
    // Text and shadow do not overlap at this offset: the text keeps its own
    // opacity, the shadow its colour.
    const QRect text = inkBox(ShadowPicture(kOverlay, line("Over", Pixel(255, 255, 255, 100), Pixel::transparent(), {}, 0)));
    int white = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x < text.left() + 30; ++x)
            if (p.pixel(x, y).r == 255) {
                ++white;
                EXPECT_LE(p.pixel(x, y).a, 100);
            }
    EXPECT_GT(white, 0);
    EXPECT_EQ(maxAlpha(ShadowPicture(kOverlay, line("Over", Pixel::transparent(), Pixel(0, 0, 0, 60), {}, 0))), 60);
}

TEST(TextPicture, BlockAlignsWrapsAndCentresLikeTheShadowLine)
{
    const QFont font = designerFont(kDefaultFontFace, 40);
    const Pixel ink(255, 255, 255);
    // One centred line lands exactly where the shadow picture puts its text.
    Bitmap block(550, 350);
    DrawTextBlock(block, QRect(0, 0, 550, 350), "Centred", font, TextAlign::Center, ink);
    EXPECT_EQ(block, ShadowPicture(kOverlay, line("Centred", ink, Pixel::transparent(), {}, 0)));

    Bitmap left(550, 350), right(550, 350);
    DrawTextBlock(left, QRect(0, 0, 550, 350), "Side", font, TextAlign::Left, ink);
    DrawTextBlock(right, QRect(0, 0, 550, 350), "Side", font, TextAlign::Right, ink);
    EXPECT_LT(inkBox(left).left(), 6);
    EXPECT_GT(inkBox(right).right(), 543);

    // Wrapped at spaces to the box's width, the block still centred vertically.
    Bitmap wrapped(550, 350);
    DrawTextBlock(wrapped, QRect(0, 0, 200, 350), "one two three four five", font, TextAlign::Left, ink);
    const QRect box = inkBox(wrapped);
    EXPECT_LE(box.right(), 200 + 5);
    EXPECT_GT(box.height(), 3 * 40);
    EXPECT_NEAR(box.center().y(), 175, 12);
}

TEST(TextPicture, AlignedLinesKeepTheirInkInsideTheBox)
{
    // Italic letters reach past their advance; a line at an edge keeps them.
    const QRect box(40, 0, 470, 350);
    struct Row {
        TextAlign align;
        bool italic;
        int size;
    };
    const Row rows[] = {
        {TextAlign::Right, false, 30}, {TextAlign::Right, true, 30}, {TextAlign::Right, true, 90},
        {TextAlign::Left, true, 90},   {TextAlign::Left, false, 90}, {TextAlign::Center, true, 60},
    };
    for (const Row& r : rows) {
        const QFont font = designerFont(kDefaultFontFace, r.size, false, r.italic);
        for (const QString& text : {QStringLiteral("Walk Test"), QStringLiteral("jaffa fly")}) {
            Bitmap p(550, 350);
            DrawTextBlock(p, box, text, font, r.align, Pixel(255, 255, 255));
            const QRect ink = inkBox(p);
            EXPECT_TRUE(box.contains(ink)) << text.toStdString() << " " << int(r.align) << r.italic << r.size;
            // ... and still touches the edge it is aligned to.
            if (r.align == TextAlign::Right) {
                EXPECT_GE(ink.right(), box.right() - 2 - r.size / 8) << text.toStdString() << r.italic << r.size;
            } else if (r.align == TextAlign::Left) {
                EXPECT_LE(ink.left(), box.left() + 2 + r.size / 8) << text.toStdString() << r.italic << r.size;
            }
        }
    }
}

TEST(TextPicture, TextureRepeatsFromThePicturesCorner)
{
    const Bitmap tile = test::coordinates(23, 17);
    Bitmap p(550, 350);
    DrawTextBlock(p, QRect(0, 0, 550, 350), "MWMWM", designerFont(kDefaultFontFace, 120), TextAlign::Center, Pixel(),
                  tile);
    int opaque = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 550; ++x)
            if (p.pixel(x, y).a == 255) {
                ++opaque;
                ASSERT_EQ(p.pixel(x, y), tile.pixel(x % 23, y % 17)) << x << "," << y;
            }
    EXPECT_GT(opaque, 1000);
}

TEST(TextPicture, HugeTextStaysWithinThePicture)
{
    // A text thousands of times wider than the picture (a hostile template)
    // costs the picture's memory, not the text's.
    TextDesign d;
    d.Text = QString(20000, QLatin1Char('W')); // some 10 million pixels wide
    d.TexSize = 500;
    d.BlurSize = 100;
    d.Fill = int(FillKind::Solid);
    LayeredBitmap overlay = makeTextOverlay(kOverlay);
    QElapsedTimer t;
    t.start();
    RenderTextLayer(d, Bitmap(), overlay);
    EXPECT_EQ(overlay.layerBitmap(0).size(), kOverlay);
    EXPECT_GT(maxAlpha(overlay.layerBitmap(0)), 0);
    EXPECT_LT(t.elapsed(), 20000);
}

TEST(TextLayerRender, ShadowWithAFillIsCentredWhateverTheAlignment)
{
    TextDesign d = plainDesign();
    const Bitmap fill = MakeGradientFill(d, kOverlay);
    auto render = [&](TextAlign a, bool shadow) {
        TextDesign t = d;
        t.Align = a;
        t.Shadow = shadow;
        return RenderTextPicture(t, fill, kOverlay);
    };
    for (int kind : {1, 2, 3}) {
        d.Fill = kind;
        EXPECT_EQ(render(TextAlign::Left, true), render(TextAlign::Center, true)) << kind;
        EXPECT_EQ(render(TextAlign::Right, true), render(TextAlign::Center, true)) << kind;
    }
    // Without the shadow the alignment counts.
    EXPECT_LT(inkBox(render(TextAlign::Left, false)).left(), 6);
    EXPECT_NE(render(TextAlign::Left, false), render(TextAlign::Center, false));
}

TEST(TextLayerRender, OpacityAndOffsetByCase)
{
    struct Case {
        bool shadow;
        int fill;
        int layerOpacity; // after rendering, from 77 before
        int pictureAlpha; // the brightest pixel of the picture
        QPoint offset;    // the layer's offset after rendering, from (-3, -4) before
    };
    // With the shadow on and a solid fill the opacity acts on the text colour
    // only and the layer keeps its opacity and offset.
    const Case cases[] = {
        {true, 0, 77, 100, QPoint(-3, -4)},
        {false, 0, 100, 255, QPoint(12, 34)},
        {true, 1, 100, 255, QPoint(12, 34)},
        {false, 1, 100, 255, QPoint(12, 34)},
    };
    for (const Case& c : cases) {
        TextDesign d = plainDesign();
        d.Shadow = c.shadow;
        d.Fill = c.fill;
        d.TexAlpha = 100;
        d.SAlpha = 0; // the shadow's own pixels do not count
        d.TX = 12;
        d.TY = 34;
        LayeredBitmap overlay = makeTextOverlay(kOverlay);
        overlay.setLayerOpacity(0, 77);
        overlay.setLayerOffset(0, QPoint(-3, -4));
        RenderTextLayer(d, MakeTextFill(d, kOverlay), overlay);
        EXPECT_EQ(overlay.layerOpacity(0), c.layerOpacity) << c.shadow << c.fill;
        EXPECT_EQ(maxAlpha(overlay.layerBitmap(0)), c.pictureAlpha) << c.shadow << c.fill;
        EXPECT_EQ(overlay.layerOffset(0), c.offset) << c.shadow << c.fill;
        EXPECT_FALSE(overlay.layerVisible(0));
    }
    // A fill kind outside the four draws nothing and changes nothing.
    TextDesign d = plainDesign();
    d.Fill = -1;
    LayeredBitmap overlay = makeTextOverlay(kOverlay);
    overlay.setLayerOpacity(0, 77);
    RenderTextLayer(d, Bitmap(), overlay);
    EXPECT_EQ(maxAlpha(overlay.layerBitmap(0)), 0);
    EXPECT_EQ(overlay.layerOpacity(0), 77);
}

TEST(TextLayerRender, DoubleGradientRepeatsEveryFontHeight)
{
    TextDesign d = plainDesign();
    d.TexSize = 30;
    d.Shadow = false;
    d.Fill = int(FillKind::DoubleGradient);
    d.GS1 = Pixel(255, 0, 0);
    d.GE1 = Pixel(0, 0, 255);
    d.GS2 = Pixel(0, 255, 0);
    d.GE2 = Pixel(255, 255, 0);
    d.Percent = 0.5;
    d.Text = QStringLiteral("Tall lines of text wrapped over several rows of the picture");
    const Bitmap fill = MakeDoubleGradientFill(d, 550);
    ASSERT_EQ(fill.size(), QSize(550, 30));
    EXPECT_EQ(fill.pixel(0, 0), Pixel(255, 0, 0));
    EXPECT_EQ(fill.pixel(0, 15), Pixel(0, 255, 0));
    LayeredBitmap overlay = makeTextOverlay(kOverlay);
    RenderTextLayer(d, fill, overlay);
    const Bitmap& p = overlay.layerBitmap(0);
    QRect rows;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 550; ++x)
            if (p.pixel(x, y).a == 255) {
                rows |= QRect(0, y, 1, 1);
                ASSERT_EQ(p.pixel(x, y), fill.pixel(x, y % 30)) << x << "," << y;
            }
    EXPECT_GT(rows.height(), 60); // the text covers more than two repeats
}

TEST(TextLayerRender, ExportedPictureMovedAndHalfTransparent)
{
    TextDesign d = plainDesign();
    d.Fill = int(FillKind::Solid);
    d.Shadow = false;
    const Bitmap still = RenderTextPicture(d, Bitmap(), kOverlay);
    d.TX = 20;
    d.TY = -10;
    d.TexAlpha = 128;
    const Bitmap moved = RenderTextPicture(d, Bitmap(), kOverlay);
    ASSERT_EQ(moved.size(), kOverlay);
    int checked = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 550; ++x) {
            const Pixel want = x >= 20 && y < 340 ? still.pixel(x - 20, y + 10) : Pixel::transparent();
            const Pixel got = moved.pixel(x, y);
            ASSERT_NEAR(got.a, want.a / 2.0, 1) << x << "," << y; // half transparent
            if (got.a > 0) {
                ASSERT_NEAR(got.r, want.r, 1);
                ++checked;
            }
        }
    EXPECT_GT(checked, 100);
}
