/*
 * Builds a button picture from a layered bitmap with one layer each for the bar, the icon and the
 * text label. It also supplies the built-in icon list, the bar pattern file names and the data
 * subfolders they are loaded from. RenderSocialPreview redraws the label, places the icon and
 * redraws the bar from the current settings. renderBar paints the border ring and the interior
 * from two antialiased rounded-rectangle masks and splits edge pixels between them by coverage.
 * renderedAt rebuilds a copy of the button with every size and position scaled, and flattens that
 * copy.
 */
#include "designers/social_button.h"

#include "imaging/picture_ops.h"

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

// Antialiased coverage (0..255) of a rounded rectangle on a picture of `size`.
QImage roundedRectMask(QSize size, const QRectF& r, int radius)
{
    // Alpha8 keeps only coverage, and the zero fill leaves every pixel outside the shape at 0.
    QImage mask(size, QImage::Format_Alpha8);
    mask.fill(0);
    // An empty or inverted rectangle gives an all-zero mask. A border of at least half the bar's
    // size therefore leaves no interior.
    if (r.width() <= 0 || r.height() <= 0)
        return mask;
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 255));
    // For example, radius 30 on a 100 × 40 rectangle draws corners of 20.
    const double rr = barCornerRadius(r.width(), r.height(), radius);
    if (rr > 0)
        p.drawRoundedRect(r, rr, rr);
    else
        p.drawRect(r);
    return mask;
}

Pixel withAlpha(Pixel p, int a)
{
    p.a = uint8_t(std::clamp(a, 0, 255));
    return p;
}

// A rounded product over 255: times(128, 255) = (32640 + 127) / 255 = 128.
uint32_t times(uint32_t coverage, uint32_t alpha) { return (coverage * alpha + 127) / 255; }

// A pixel shared by two colours over parts of it that do not overlap (their
// coverages add up to at most 255): each colour's alpha times its coverage,
// added; the colour the alpha-weighted mean. A whole pixel of one colour is
// that colour exactly.
Pixel shareByCoverage(Pixel a, uint32_t coverA, Pixel b, uint32_t coverB)
{
    // For example, an opaque border with ring coverage 100 and an opaque interior with coverage
    // 155 give wa = 100, wb = 155 and w = 255. Each channel is then a 100:155 mix at alpha 255.
    const uint32_t wa = times(coverA, a.a), wb = times(coverB, b.a);
    const uint32_t w = wa + wb;
    if (w == 0)
        return Pixel::transparent();
    // A pixel covered by one colour keeps that colour's channels unchanged; only its alpha becomes
    // the weight.
    if (wb == 0)
        return withAlpha(a, int(wa));
    if (wa == 0)
        return withAlpha(b, int(wb));
    auto mix = [&](uint8_t ca, uint8_t cb) { return uint8_t((ca * wa + cb * wb + w / 2) / w); };
    // Alpha is capped at 255 in case the two rounded weights add past it.
    return Pixel(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), uint8_t(std::min<uint32_t>(w, 255)));
}

} // namespace

const std::vector<SocialIcon>& socialIcons()
{
    // The first entry is the starting icon used by startIcon. The last entry has no file.
    static const std::vector<SocialIcon> icons = {
        {QStringLiteral("Youtube"), QStringLiteral("Youtube_32.png")},
        {QStringLiteral("Facebook"), QStringLiteral("Facebook_32.png")},
        {QStringLiteral("DeviantArt"), QStringLiteral("DeviantArt_32.png")},
        {QStringLiteral("tumbrl"), QStringLiteral("Tumblr_32.png")},
        {QStringLiteral("Twitter"), QStringLiteral("Twitter_32.png")},
        {QStringLiteral("Pinterest"), QStringLiteral("Pinterest_32.png")},
        {QStringLiteral("LinkedIn"), QStringLiteral("LinkedIn_32.png")},
        {QStringLiteral("Google+"), QStringLiteral("GooglePlus_32.png")},
        {QStringLiteral("*NO ICON"), QString()},
    };
    return icons;
}

const QStringList& barPatternFiles()
{
    static const QStringList files = {
        QStringLiteral("BlackFabric.jpg"),   QStringLiteral("BlackMetal.jpg"),  QStringLiteral("BlackStripes.jpg"),
        QStringLiteral("Blue.jpg"),          QStringLiteral("BlueBokeh.jpg"),   QStringLiteral("BlueFabric.jpg"),
        QStringLiteral("BlueStripes.jpg"),   QStringLiteral("CardBoard.jpg"),   QStringLiteral("Cloudee.jpg"),
        QStringLiteral("Clovers.jpg"),       QStringLiteral("CrazyMine.jpg"),   QStringLiteral("Daisies.jpg"),
        QStringLiteral("Field.jpg"),         QStringLiteral("Floor.jpg"),       QStringLiteral("GreenBokeh.jpg"),
        QStringLiteral("Greenish.jpg"),      QStringLiteral("GreenMaterial.jpg"), QStringLiteral("YellowBokeh.jpg"),
        QStringLiteral("YellowLines.jpg"),   QStringLiteral("MagicSpring.jpg"), QStringLiteral("Myst.jpg"),
        QStringLiteral("Oats.jpg"),          QStringLiteral("OrangeBlack.jpg"), QStringLiteral("OrangeBokeh.jpg"),
        QStringLiteral("PinkSpiral.jpg"),    QStringLiteral("Pixels.jpg"),      QStringLiteral("Sky.jpg"),
        QStringLiteral("Space.jpg"),         QStringLiteral("Water2.jpg"),      QStringLiteral("Water.jpg"),
        QStringLiteral("Wheat.jpg"),
    };
    return files;
}

QString iconsFolder(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral("Icons")); }

QString backBarsFolder(const QString& dataFolder) { return QDir(dataFolder).filePath(QStringLiteral("BackBars")); }

Bitmap startIcon(const QString& folder)
{
    Bitmap icon = Bitmap::load(QDir(folder).filePath(socialIcons().front().file));
    // A missing or unreadable file falls back to an opaque black 48 × 48 square, so the button
    // always starts with an icon.
    return icon.isEmpty() ? Bitmap(48, 48, Pixel(0, 0, 0)) : icon;
}

GradientSettings startBarGradient()
{
    return GradientSettings{int(GradientStyle::Horizontal), Pixel(64, 193, 255).colorRef(),
                            Pixel(0, 101, 149).colorRef(), false};
}

double barCornerRadius(double width, double height, int radius)
{
    if (radius <= 0)
        return 0;
    // A non-positive radius gives square corners. Any other radius is capped at half of each side,
    // so opposite corners never overlap.
    return std::min({double(radius), width / 2, height / 2});
}

// ---------------------------------------------------------------- SocialButton

SocialButton::SocialButton(const Bitmap& icon) : SocialPreview(kWidth, kHeight)
{
    // The two blank layers take the button's full size and are replaced later by renderBar and
    // renderLabel.
    SocialPreview.addLayer(Bitmap(kWidth, kHeight));
    SocialPreview.addLayer(icon);
    SocialPreview.addLayer(Bitmap(kWidth, kHeight));
    // The pattern starts as the default gradient at the bar's starting size, so a picture fill has
    // something to tile before MakeBarGradient runs.
    BarImage = RenderGradient(settings.barSize.width(), settings.barSize.height(), startBarGradient());
}

QFont SocialButton::labelFont() const
{
    const SocialButtonSettings& s = settings;
    return designerFont(s.fontFace, s.textSize, s.bold, s.italic, s.underline, s.strikeOut);
}

Bitmap SocialButton::renderLabel() const
{
    const SocialButtonSettings& s = settings;
    const QFont font = labelFont();
    const Pixel text = withAlpha(s.textColor, 255);
    const int kWidth = SocialPreview.width(), kHeight = SocialPreview.height();
    // Text and shadow colours are forced opaque; the shadow path draws over the whole picture with
    // its own offset and blur.
    if (s.shadow)
        return ShadowPicture(QSize(kWidth, kHeight),
                             ShadowText{s.text, font, text, withAlpha(s.shadowColor, 255), s.shadowOffset, s.blurSize});
    // Laid out from the label's position to the picture's far corner, and
    // then the layer is moved by the same position.
    Bitmap label(kWidth, kHeight);
    const QRect box(s.textPos, QPoint(kWidth - 1, kHeight - 1));
    DrawTextBlock(label, box, s.text, font, s.align, text);
    return label;
}

Bitmap SocialButton::renderBar() const
{
    const SocialButtonSettings& s = settings;
    Bitmap bar(SocialPreview.width(), SocialPreview.height());
    const int w = s.barSize.width(), h = s.barSize.height(), b = s.border;
    // Clipping to the picture keeps every x and y inside both masks, which have the picture's
    // size.
    const QRect outerRect = QRect(0, 0, w, h) & bar.rect();
    if (outerRect.isEmpty())
        return bar;
    const QImage outer = roundedRectMask(bar.size(), QRectF(0, 0, w, h), s.round);
    // The inner shape is the outer one inset by the border on every side. For example, a 200 × 50
    // bar with border 3 gives a 194 × 44 rectangle at (3, 3).
    const QImage inner = roundedRectMask(bar.size(), QRectF(b, b, w - 2.0 * b, h - 2.0 * b), s.round);
    const Pixel border = withAlpha(s.borderColor, s.barFill == BarFill::Solid ? 255 : s.opacity);
    // A picture fill with no pattern image leaves the interior transparent.
    const bool tiled = s.barFill == BarFill::Picture && !BarImage.isEmpty();
    const Pixel solid = withAlpha(s.barColor, 255);

    // The border fills the ring between the two shapes; inside the inner
    // one the interior replaces it, so a translucent interior shows nothing
    // of the border through it. Where an edge pixel is partly covered, the
    // two share it by their coverage.
    for (int y = outerRect.top(); y <= outerRect.bottom(); ++y) {
        const uchar* co = outer.constScanLine(y);
        const uchar* ci = inner.constScanLine(y);
        // The pattern is tiled from the picture's origin by wrapping the row and column indices.
        const Pixel* tile = tiled ? BarImage.row(y % BarImage.height()) : nullptr;
        Pixel* d = bar.row(y);
        for (int x = outerRect.left(); x <= outerRect.right(); ++x) {
            const uint32_t in = ci[x];
            // Outer coverage minus inner, floored at zero. The ring and interior coverages
            // therefore sum to at most 255, as shareByCoverage requires.
            const uint32_t ring = co[x] > in ? co[x] - in : 0;
            Pixel inside = Pixel::transparent();
            if (in > 0 && s.barFill == BarFill::Solid)
                inside = solid;
            else if (in > 0 && tiled)
                inside = tile[x % BarImage.width()];
            d[x] = shareByCoverage(border, ring, inside, in);
        }
    }
    return bar;
}

void SocialButton::DrawBar()
{
    // The bar is redrawn whole, placed at barPos, and the opacity clamped to 0..255 is applied to
    // the whole layer.
    SocialPreview.replaceBitmap(BarLayer, renderBar());
    SocialPreview.setLayerOffset(BarLayer, settings.barPos);
    SocialPreview.setLayerOpacity(BarLayer, std::clamp(settings.opacity, 0, 255));
}

void SocialButton::MakeBarGradient()
{
    // Rendered at the current bar size, which renderBar tiles. Call this again after the size
    // changes.
    BarImage = RenderGradient(settings.barSize.width(), settings.barSize.height(), barGradient);
}

void SocialButton::RenderSocialPreview()
{
    // The label is laid out relative to textPos and its layer is then moved by textPos, so the two
    // steps must use the same settings.
    SocialPreview.replaceBitmap(LabelLayer, renderLabel());
    placeIcon();
    SocialPreview.setLayerOffset(LabelLayer, settings.textPos);
    DrawBar();
}

void SocialButton::setIcon(const Bitmap& icon)
{
    SocialPreview.replaceBitmap(IconLayer, icon);
}

void SocialButton::clearIcon()
{
    // The layer keeps its place in the stack; only its bitmap is cleared in place.
    SocialPreview.layerBitmapForEdit(IconLayer).clear();
}

void SocialButton::placeIcon()
{
    SocialPreview.setLayerOffset(IconLayer, settings.iconPos);
}

Bitmap SocialButton::flattened() const
{
    return FlattenStack(SocialPreview);
}

Bitmap SocialButton::renderedAt(double scale) const
{
    // A scale of 1, or any scale of zero or below, returns the picture at its own size.
    if (scale == 1 || scale <= 0)
        return flattened();
    const auto sc = [scale](int v) { return int(std::lround(v * scale)); };
    const auto sp = [&](QPoint p) { return QPoint(sc(p.x()), sc(p.y())); };
    const auto sized = [&](const Bitmap& b) {
        return b.isEmpty() ? b : resampleFine(b, QSize(std::max(1, sc(b.width())), std::max(1, sc(b.height()))));
    };
    // The constructor's layers are sized by kWidth and kHeight, so they are replaced below with
    // scaled ones.
    SocialButton b(sized(icon()));
    b.SocialPreview = LayeredBitmap(sc(kWidth), sc(kHeight));
    b.SocialPreview.addLayer(Bitmap(sc(kWidth), sc(kHeight)));
    b.SocialPreview.addLayer(sized(icon()));
    b.SocialPreview.addLayer(Bitmap(sc(kWidth), sc(kHeight)));
    // Only the icon layer's visibility is copied from this button.
    b.SocialPreview.setLayerVisible(IconLayer, SocialPreview.layerVisible(IconLayer));
    b.settings = settings;
    SocialButtonSettings& s = b.settings;
    // Kept at least 1 so a tiny scale still gives a font. For example, scale 2 turns a 12-point
    // label into 24.
    s.textSize = std::max(1, sc(s.textSize));
    s.textPos = sp(s.textPos);
    s.blurSize = sc(s.blurSize);
    s.shadowOffset = sp(s.shadowOffset);
    s.iconPos = sp(s.iconPos);
    s.barPos = sp(s.barPos);
    s.border = sc(s.border);
    s.barSize = QSize(sc(s.barSize.width()), sc(s.barSize.height()));
    s.round = sc(s.round);
    b.barGradient = barGradient;
    // The existing pattern is resampled rather than regenerated, so a picture fill keeps its
    // content.
    b.BarImage = sized(BarImage);
    b.RenderSocialPreview();
    return b.flattened();
}

Bitmap SocialButton::paintPreview(Pixel background) const
{
    // The background's own alpha is ignored, so the preview is always drawn over an opaque
    // surface.
    Bitmap surface(SocialPreview.width(), SocialPreview.height(), withAlpha(background, 255));
    DrawStack(SocialPreview, surface, 0, 0);
    return surface;
}

} // namespace corvane
