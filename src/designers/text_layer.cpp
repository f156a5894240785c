#include "designers/text_layer.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace corvane {

const std::array<const char*, 32> kTextSettingKeys = {
    "FontSize", "FontName", "Color",     "Shadow",  "ShadowColor", "TX",        "TY",     "SX",
    "SY",       "Text",     "Align",     "TAlpha",  "SAlpha",      "Fill",      "Bold",   "Italic",
    "Underline", "Strike",  "Percent",   "GS1",     "GE1",         "GS2",       "GE2",    "PPos",
    "SPos",     "Direction", "StartC",   "EndC",    "Style",       "Sinus",     "Blur",   "Texture",
};

namespace {

QString directionWord(int d)
{
    return d == 1 ? QStringLiteral("H") : QStringLiteral("V");
}

Pixel opaque(Pixel p)
{
    p.a = 255;
    return p;
}

// Typed reads of a settings element; none when the key is missing.
struct Reader {
    const XmlElement& e;

    std::optional<QByteArray> raw(const char* key) const { return e.childValue(key); }
    std::optional<int> integer(const char* key) const
    {
        const auto v = raw(key);
        return v ? std::optional<int>(readXmlInt(*v)) : std::nullopt;
    }
    std::optional<bool> boolean(const char* key) const
    {
        const auto v = raw(key);
        return v ? std::optional<bool>(readXmlBool(*v)) : std::nullopt;
    }
    // Unreadable text is transparent black.
    std::optional<Pixel> color(const char* key) const
    {
        const auto v = raw(key);
        return v ? std::optional<Pixel>(readXmlColor(*v).value_or(Pixel::transparent())) : std::nullopt;
    }
    std::optional<QString> text(const char* key) const
    {
        const auto v = raw(key);
        return v ? std::optional<QString>(QString::fromUtf8(*v)) : std::nullopt;
    }

    void take(const char* key, int& to, IntRange range) const
    {
        if (const auto v = integer(key))
            to = range.clamp(*v);
    }
    void take(const char* key, int& to) const
    {
        if (const auto v = integer(key))
            to = *v;
    }
    void take(const char* key, bool& to) const
    {
        if (const auto v = boolean(key))
            to = *v;
    }
    void take(const char* key, QString& to) const
    {
        if (const auto v = text(key))
            to = *v;
    }
    // "V" gives 0, "H" 1; other words leave the value.
    void takeDirection(const char* key, int& to) const
    {
        if (const auto v = raw(key)) {
            if (*v == "V")
                to = 0;
            else if (*v == "H")
                to = 1;
        }
    }
    // A stored offset; 0 when missing or unreadable.
    int offset(const char* key) const
    {
        const auto v = raw(key);
        if (!v || (readXmlInt(*v) == -1 && *v != "-1"))
            return 0;
        return readXmlInt(*v);
    }
};

} // namespace

QString alignmentWord(TextAlign align)
{
    switch (align) {
    case TextAlign::Left: return QStringLiteral("left");
    case TextAlign::Right: return QStringLiteral("right");
    case TextAlign::Center: break;
    }
    return QStringLiteral("center");
}

TextLayerSettings CommitTextSettings(const TextDesign& d)
{
    TextLayerSettings s;
    s.Text = d.Text;
    s.FontSize = d.TexSize;
    s.FontName = d.FontName;
    s.Align = alignmentWord(d.Align);
    s.Shadow = d.Shadow;
    s.Color = opaque(d.TexColor);
    s.ShadowColor = opaque(d.ShadowColor);
    s.Bold = d.Bold;
    s.Italic = d.Italic;
    s.Underline = d.Underline;
    s.Strike = d.Strike;
    s.Fill = d.Fill;
    s.TX = d.TX;
    s.TY = d.TY;
    s.SX = d.SX;
    s.SY = d.SY;
    s.TAlpha = d.TexAlpha;
    s.SAlpha = d.SAlpha;
    s.Blur = d.BlurSize;
    s.Percent = d.Percent;
    s.GS1 = d.GS1;
    s.GE1 = d.GE1;
    s.GS2 = d.GS2;
    s.GE2 = d.GE2;
    s.Style = d.Gradient.Style;
    s.StartC = Pixel::fromColorRef(d.Gradient.StartC);
    s.EndC = Pixel::fromColorRef(d.Gradient.EndC);
    s.Sinus = d.Gradient.Sinus;
    // A path chosen in the dialog is stored by its file name: layers find
    // their textures in the textures folder.
    s.Texture = QFileInfo(d.Texture).fileName();
    s.Direction = directionWord(d.Direction);
    s.PPos = directionWord(d.PPos);
    s.SPos = directionWord(d.SPos);
    return s;
}

XmlElement textSettingsElement(const QByteArray& name, const TextLayerSettings& s)
{
    XmlElement e(name);
    e.children.reserve(kTextSettingKeys.size());
    auto add = [&](const char* key, QByteArray value) { e.addChild(QByteArray(key), std::move(value)); };
    add("FontSize", xmlInt(s.FontSize));
    add("FontName", s.FontName.toUtf8());
    add("Color", xmlColor(s.Color));
    add("Shadow", xmlBool(s.Shadow));
    add("ShadowColor", xmlColor(s.ShadowColor));
    add("TX", xmlInt(s.TX));
    add("TY", xmlInt(s.TY));
    add("SX", xmlInt(s.SX));
    add("SY", xmlInt(s.SY));
    add("Text", s.Text.toUtf8());
    add("Align", s.Align.toUtf8());
    add("TAlpha", xmlInt(s.TAlpha));
    add("SAlpha", xmlInt(s.SAlpha));
    add("Fill", xmlInt(s.Fill));
    add("Bold", xmlBool(s.Bold));
    add("Italic", xmlBool(s.Italic));
    add("Underline", xmlBool(s.Underline));
    add("Strike", xmlBool(s.Strike));
    add("Percent", xmlFloat(s.Percent));
    add("GS1", xmlColor(s.GS1));
    add("GE1", xmlColor(s.GE1));
    add("GS2", xmlColor(s.GS2));
    add("GE2", xmlColor(s.GE2));
    add("PPos", s.PPos.toUtf8());
    add("SPos", s.SPos.toUtf8());
    add("Direction", s.Direction.toUtf8());
    add("StartC", xmlColor(s.StartC));
    add("EndC", xmlColor(s.EndC));
    add("Style", xmlInt(s.Style));
    add("Sinus", xmlBool(s.Sinus));
    add("Blur", xmlInt(s.Blur));
    add("Texture", s.Texture.toUtf8());
    return e;
}

void StoreTextLayer(XmlDocument& tree, const QString& layerName, const TextLayerSettings& settings, bool replace)
{
    const QByteArray name = layerName.toUtf8();
    if (replace)
        tree.root.removeChild(name);
    tree.root.addChild(textSettingsElement(name, settings));
}

void LoadTextSettings(TextDesign& d, const XmlElement& element, QPoint layerOffset)
{
    const Reader r{element};
    r.take("Blur", d.BlurSize, kBlurRange);
    r.take("TAlpha", d.TexAlpha, kOpacityRange);
    r.take("Shadow", d.Shadow);
    r.take("SAlpha", d.SAlpha, kOpacityRange);
    r.take("FontSize", d.TexSize, kTexSizeRange);
    if (const auto c = r.color("ShadowColor"))
        d.ShadowColor = opaque(*c);
    if (const auto c = r.color("Color"))
        d.TexColor = opaque(*c);
    r.take("Bold", d.Bold);
    r.take("Italic", d.Italic);
    r.take("Underline", d.Underline);
    r.take("Strike", d.Strike);
    r.take("FontName", d.FontName);
    d.TX = kTXRange.clamp(r.offset("TX") + layerOffset.x());
    d.TY = kTYRange.clamp(r.offset("TY") + layerOffset.y());
    r.take("SX", d.SX, kShadowOffsetRange);
    r.take("SY", d.SY, kShadowOffsetRange);
    r.take("Fill", d.Fill);
    r.take("Text", d.Text);
    if (const auto a = r.raw("Align")) {
        if (*a == "right")
            d.Align = TextAlign::Right;
        else if (*a == "left")
            d.Align = TextAlign::Left;
        else if (*a == "center")
            d.Align = TextAlign::Center;
    }
    for (auto [key, to] : {std::pair{"GS1", &d.GS1}, {"GS2", &d.GS2}, {"GE1", &d.GE1}, {"GE2", &d.GE2}})
        if (const auto c = r.color(key))
            *to = *c;
    if (const auto v = r.raw("Percent"))
        if (const auto f = readXmlFloat(*v))
            d.Percent = *f;
    r.takeDirection("PPos", d.PPos);
    r.takeDirection("SPos", d.SPos);
    r.takeDirection("Direction", d.Direction);
    r.take("Sinus", d.Gradient.Sinus);
    r.take("Style", d.Gradient.Style);
    if (const auto c = r.color("StartC"))
        d.Gradient.StartC = c->colorRef();
    if (const auto c = r.color("EndC"))
        d.Gradient.EndC = c->colorRef();
    r.take("Texture", d.Texture);
}

// ---------------------------------------------------------------- rendering

QFont textDesignFont(const TextDesign& d)
{
    return designerFont(d.FontName, d.TexSize, d.Bold, d.Italic, d.Underline, d.Strike);
}

DoubleGradientSettings textDoubleGradient(const TextDesign& d)
{
    DoubleGradientSettings s;
    s.GS1 = d.GS1.colorRef();
    s.GE1 = d.GE1.colorRef();
    s.GS2 = d.GS2.colorRef();
    s.GE2 = d.GE2.colorRef();
    s.Percent = d.Percent;
    auto dir = [](int v) { return v == 1 ? GradientDirection::Horizontal : GradientDirection::Vertical; };
    s.PPos = dir(d.PPos);
    s.SPos = dir(d.SPos);
    s.Direction = dir(d.Direction);
    return s;
}

Bitmap MakeGradientFill(const TextDesign& d, QSize overlaySize)
{
    return RenderGradient(overlaySize.width(), overlaySize.height(), d.Gradient);
}

Bitmap MakeDoubleGradientFill(const TextDesign& d, int overlayWidth)
{
    const int height = std::max(1, d.TexSize);
    Bitmap fill(overlayWidth, height);
    RenderDoubleGradient(fill, QRect(0, 0, overlayWidth, height), textDoubleGradient(d));
    return fill;
}

Bitmap MakeTextFill(const TextDesign& d, QSize overlaySize)
{
    switch (FillKind(d.Fill)) {
    case FillKind::Gradient: return MakeGradientFill(d, overlaySize);
    case FillKind::DoubleGradient: return MakeDoubleGradientFill(d, overlaySize.width());
    case FillKind::Solid:
    case FillKind::Texture: break;
    }
    return Bitmap();
}

LayeredBitmap makeTextOverlay(QSize size)
{
    LayeredBitmap overlay(size.width(), size.height());
    overlay.addLayer(Bitmap(size.width(), size.height()), QPoint(0, 0), 255);
    overlay.setLayerVisible(0, false);
    return overlay;
}

QRect textLayoutBox(QSize size, const QRect& shown)
{
    const QRect all(QPoint(0, 0), size);
    const QRect area = shown.isEmpty() ? all : shown & all;
    const int margin = area.isEmpty() ? 0 : std::max(area.left(), size.width() - 1 - area.right());
    if (2 * margin >= size.width())
        return all;
    return QRect(margin, 0, size.width() - 2 * margin, size.height());
}

void RenderTextLayer(const TextDesign& d, const Bitmap& fill, LayeredBitmap& overlay, const QRect& shown)
{
    if (d.Fill < int(FillKind::Solid) || d.Fill > int(FillKind::Texture) || overlay.layerCount() < 1)
        return;
    const QSize size = overlay.size();
    const QFont font = textDesignFont(d);
    const bool solid = d.Fill == int(FillKind::Solid);
    // A fill picture that is missing (a texture never read) draws no letters.
    const Bitmap noLetters;
    const Bitmap& letters = solid ? noLetters : fill;
    const bool drawLetters = solid || !fill.isEmpty();
    Bitmap picture;
    if (d.Shadow) {
        ShadowText s;
        s.text = d.Text;
        s.font = font;
        s.textColor = solid ? Pixel(d.TexColor.r, d.TexColor.g, d.TexColor.b, uint8_t(kOpacityRange.clamp(d.TexAlpha)))
                            : Pixel::transparent();
        s.shadowColor = Pixel(d.ShadowColor.r, d.ShadowColor.g, d.ShadowColor.b, uint8_t(kOpacityRange.clamp(d.SAlpha)));
        s.shadowOffset = QPoint(d.SX, d.SY);
        s.blurRadius = d.BlurSize;
        picture = ShadowPicture(size, s);
        if (solid) {
            overlay.replaceBitmap(0, picture);
            return; // the layer keeps its opacity and offset
        }
        if (drawLetters)
            DrawTextBlock(picture, QRect(QPoint(0, 0), size), d.Text, font, TextAlign::Center, Pixel(), letters);
    } else {
        picture = Bitmap(size.width(), size.height());
        if (drawLetters)
            DrawTextBlock(picture, textLayoutBox(size, shown), d.Text, font, d.Align, opaque(d.TexColor), letters);
    }
    overlay.replaceBitmap(0, picture);
    overlay.setLayerOpacity(0, kOpacityRange.clamp(d.TexAlpha));
    overlay.setLayerOffset(0, QPoint(d.TX, d.TY));
}

Bitmap RenderTextPicture(const TextDesign& d, const Bitmap& fill, QSize size, const QRect& shown)
{
    LayeredBitmap overlay = makeTextOverlay(size);
    overlay.setLayerVisible(0, true);
    overlay.setLayerOffset(0, QPoint(d.TX, d.TY));
    RenderTextLayer(d, fill, overlay, shown);
    return FlattenStack(overlay);
}

} // namespace corvane
