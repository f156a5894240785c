/*
 * Converts between the text designer's state and the settings element a text layer keeps, and
 * renders a design into a one-layer overlay. One table of keys pairs each element name with a
 * writer from TextLayerSettings and a reader into TextDesign. textSettingsElement walks that table
 * to write and LoadTextSettings walks it to read, so both directions always cover the same keys in
 * the same order. CommitTextSettings turns a confirmed design into the record that is written.
 * Rendering goes from MakeTextFill (the fill picture) to RenderTextLayer (the overlay's single
 * layer), and RenderTextPicture wraps both on a fresh overlay and flattens it.
 */
#include "designers/text_layer.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <string_view>

namespace corvane {

namespace {

// Only 1 gives "H"; every other value, 2 or -1 included, is written as "V".
QString directionWord(int d)
{
    return d == 1 ? QStringLiteral("H") : QStringLiteral("V");
}

// Keeps the colour and sets alpha to 255; text and shadow colours pass through this both when
// written and when read.
Pixel opaque(Pixel p)
{
    p.a = 255;
    return p;
}

// The value of one key of a settings element, read as the designer's
// controls take it; every read leaves the target alone when the key is missing.
struct Value {
    // The key's text; an empty optional when the element lacks the key, which is how every read
    // below leaves its target untouched.
    std::optional<QByteArray> raw;

    // Unreadable text reads as -1 before clamping, so "abc" for FontSize becomes 4 and "900"
    // becomes 500.
    void take(int& to, IntRange range) const
    {
        if (raw)
            to = range.clamp(readXmlInt(*raw));
    }
    void take(int& to) const
    {
        if (raw)
            to = readXmlInt(*raw);
    }
    void take(bool& to) const
    {
        if (raw)
            to = readXmlBool(*raw);
    }
    void take(QString& to) const
    {
        if (raw)
            to = QString::fromUtf8(*raw);
    }
    // Unreadable text is transparent black.
    std::optional<Pixel> color() const
    {
        // A missing key gives nullopt so the caller keeps its value; present but unreadable text
        // gives transparent black instead.
        return raw ? std::optional<Pixel>(readXmlColor(*raw).value_or(Pixel::transparent())) : std::nullopt;
    }
    void take(Pixel& to) const
    {
        if (const auto c = color())
            to = *c;
    }
    // "V" gives 0, "H" 1; other words leave the value.
    void takeDirection(int& to) const
    {
        // The comparison is exact and case-sensitive, and a missing key compares unequal, so "v",
        // "h" or no key keep the current direction.
        if (raw == "V")
            to = 0;
        else if (raw == "H")
            to = 1;
    }
    // A stored offset; 0 when missing or unreadable.
    int offset() const
    {
        // readXmlInt also answers -1 for unreadable text, so -1 is taken only when the text is
        // literally "-1": "x" gives 0, "-1" gives -1.
        if (!raw || (readXmlInt(*raw) == -1 && *raw != "-1"))
            return 0;
        return readXmlInt(*raw);
    }
};

// One key of a settings element: its name, its value written from the
// settings record, and how the designer takes it (`offset` is the layer's
// place in the document).
struct Where {
    // The layer's place in the document and the allowed TX and TY ranges for the canvas, built
    // once per load.
    QPoint offset;
    IntRange x, y;
};
// Plain function pointers, filled from captureless lambdas, let the whole key table be constexpr
// and checked at compile time.
struct TextSettingKey {
    const char* name;
    QByteArray (*write)(const TextLayerSettings& s);
    void (*read)(const Value& v, TextDesign& d, const Where& where);
};

using S = TextLayerSettings;
using D = TextDesign;

// Every key once, in the order the keys are written.
constexpr TextSettingKey kKeys[] = {
    {"FontSize", [](const S& s) { return xmlInt(s.FontSize); },
     [](const Value& v, D& d, const Where&) { v.take(d.TexSize, kTexSizeRange); }},
    {"FontName", [](const S& s) { return s.FontName.toUtf8(); },
     [](const Value& v, D& d, const Where&) { v.take(d.FontName); }},
    {"Color", [](const S& s) { return xmlColor(s.Color); },
     [](const Value& v, D& d, const Where&) {
         // An unreadable colour becomes transparent black and then opaque black, (0, 0, 0, 255); a
         // missing key leaves TexColor.
         if (const auto c = v.color())
             d.TexColor = opaque(*c);
     }},
    {"Shadow", [](const S& s) { return xmlBool(s.Shadow); }, [](const Value& v, D& d, const Where&) { v.take(d.Shadow); }},
    {"ShadowColor", [](const S& s) { return xmlColor(s.ShadowColor); },
     [](const Value& v, D& d, const Where&) {
         // As with Color: unreadable text gives opaque black, a missing key leaves ShadowColor.
         if (const auto c = v.color())
             d.ShadowColor = opaque(*c);
     }},
    // The text's place is the stored offset moved with the layer.
    {"TX", [](const S& s) { return xmlInt(s.TX); },
     [](const Value& v, D& d, const Where& w) { d.TX = w.x.clamp(v.offset() + w.offset.x()); }},
    {"TY", [](const S& s) { return xmlInt(s.TY); },
     [](const Value& v, D& d, const Where& w) { d.TY = w.y.clamp(v.offset() + w.offset.y()); }},
    {"SX", [](const S& s) { return xmlInt(s.SX); },
     [](const Value& v, D& d, const Where&) { v.take(d.SX, kShadowOffsetRange); }},
    {"SY", [](const S& s) { return xmlInt(s.SY); },
     [](const Value& v, D& d, const Where&) { v.take(d.SY, kShadowOffsetRange); }},
    {"Text", [](const S& s) { return s.Text.toUtf8(); }, [](const Value& v, D& d, const Where&) { v.take(d.Text); }},
    {"Align", [](const S& s) { return s.Align.toUtf8(); },
     [](const Value& v, D& d, const Where&) {
         // Only these three lower-case words are known; any other word, or a missing key, leaves
         // Align as it was.
         if (v.raw == "right")
             d.Align = TextAlign::Right;
         else if (v.raw == "left")
             d.Align = TextAlign::Left;
         else if (v.raw == "center")
             d.Align = TextAlign::Center;
     }},
    {"TAlpha", [](const S& s) { return xmlInt(s.TAlpha); },
     [](const Value& v, D& d, const Where&) { v.take(d.TexAlpha, kOpacityRange); }},
    {"SAlpha", [](const S& s) { return xmlInt(s.SAlpha); },
     [](const Value& v, D& d, const Where&) { v.take(d.SAlpha, kOpacityRange); }},
    // "Fill" and "Style" are not clamped: a value outside their lists draws nothing.
    {"Fill", [](const S& s) { return xmlInt(s.Fill); }, [](const Value& v, D& d, const Where&) { v.take(d.Fill); }},
    {"Bold", [](const S& s) { return xmlBool(s.Bold); }, [](const Value& v, D& d, const Where&) { v.take(d.Bold); }},
    {"Italic", [](const S& s) { return xmlBool(s.Italic); }, [](const Value& v, D& d, const Where&) { v.take(d.Italic); }},
    {"Underline", [](const S& s) { return xmlBool(s.Underline); },
     [](const Value& v, D& d, const Where&) { v.take(d.Underline); }},
    {"Strike", [](const S& s) { return xmlBool(s.Strike); }, [](const Value& v, D& d, const Where&) { v.take(d.Strike); }},
    {"Percent", [](const S& s) { return xmlFloat(s.Percent); },
     [](const Value& v, D& d, const Where&) {
         // Both a missing key and text readXmlFloat cannot read leave Percent unchanged.
         if (v.raw)
             if (const auto f = readXmlFloat(*v.raw))
                 d.Percent = *f;
     }},
    // The double gradient's colours keep the alpha they were read with.
    {"GS1", [](const S& s) { return xmlColor(s.GS1); }, [](const Value& v, D& d, const Where&) { v.take(d.GS1); }},
    {"GE1", [](const S& s) { return xmlColor(s.GE1); }, [](const Value& v, D& d, const Where&) { v.take(d.GE1); }},
    {"GS2", [](const S& s) { return xmlColor(s.GS2); }, [](const Value& v, D& d, const Where&) { v.take(d.GS2); }},
    {"GE2", [](const S& s) { return xmlColor(s.GE2); }, [](const Value& v, D& d, const Where&) { v.take(d.GE2); }},
    {"PPos", [](const S& s) { return s.PPos.toUtf8(); }, [](const Value& v, D& d, const Where&) { v.takeDirection(d.PPos); }},
    {"SPos", [](const S& s) { return s.SPos.toUtf8(); }, [](const Value& v, D& d, const Where&) { v.takeDirection(d.SPos); }},
    {"Direction", [](const S& s) { return s.Direction.toUtf8(); },
     [](const Value& v, D& d, const Where&) { v.takeDirection(d.Direction); }},
    {"StartC", [](const S& s) { return xmlColor(s.StartC); },
     [](const Value& v, D& d, const Where&) {
         // The gradient settings hold colorRef values, so the read colour is converted; unreadable
         // text becomes transparent black first.
         if (const auto c = v.color())
             d.Gradient.StartC = c->colorRef();
     }},
    {"EndC", [](const S& s) { return xmlColor(s.EndC); },
     [](const Value& v, D& d, const Where&) {
         // Same conversion as StartC, for the gradient's end colour.
         if (const auto c = v.color())
             d.Gradient.EndC = c->colorRef();
     }},
    {"Style", [](const S& s) { return xmlInt(s.Style); },
     [](const Value& v, D& d, const Where&) { v.take(d.Gradient.Style); }},
    {"Sinus", [](const S& s) { return xmlBool(s.Sinus); },
     [](const Value& v, D& d, const Where&) { v.take(d.Gradient.Sinus); }},
    {"Blur", [](const S& s) { return xmlInt(s.Blur); },
     [](const Value& v, D& d, const Where&) { v.take(d.BlurSize, kBlurRange); }},
    {"Texture", [](const S& s) { return s.Texture.toUtf8(); }, [](const Value& v, D& d, const Where&) { v.take(d.Texture); }},
};

// Compares every name with each earlier one; a duplicate would be written as two children and read
// twice from the same value, so the static_assert below stops the build.
constexpr bool keysDiffer()
{
    for (size_t i = 0; i < std::size(kKeys); ++i)
        for (size_t j = 0; j < i; ++j)
            if (std::string_view(kKeys[i].name) == kKeys[j].name)
                return false;
    return true;
}
static_assert(keysDiffer(), "a settings key is in the table twice");

// Copies the names in table order for kTextSettingKeys.
constexpr std::array<const char*, std::size(kKeys)> keyNames()
{
    std::array<const char*, std::size(kKeys)> names{};
    for (size_t i = 0; i < names.size(); ++i)
        names[i] = kKeys[i].name;
    return names;
}

} // namespace

// The declared size of 32 must equal the table's length: a std::array of another size does not
// convert, so adding or removing a key without changing 32 fails to compile.
const std::array<const char*, 32> kTextSettingKeys = keyNames();

QString alignmentWord(TextAlign align)
{
    // Every enum value has a case; Center breaks out to share the final return.
    switch (align) {
    case TextAlign::Left: return QStringLiteral("left");
    case TextAlign::Right: return QStringLiteral("right");
    case TextAlign::Center: break;
    }
    return QStringLiteral("center");
}

// Integers are copied unclamped as the design holds them; the gradient colours go back from
// colorRef to Pixel.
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
    // Direction 1 is stored as "H" and anything else as "V", the two words takeDirection reads
    // back.
    s.Direction = directionWord(d.Direction);
    s.PPos = directionWord(d.PPos);
    s.SPos = directionWord(d.SPos);
    return s;
}

XmlElement textSettingsElement(const QByteArray& name, const TextLayerSettings& s)
{
    XmlElement e(name);
    // One child per key, so the reserve is exact.
    e.children.reserve(std::size(kKeys));
    for (const TextSettingKey& key : kKeys)
        e.addChild(QByteArray(key.name), key.write(s));
    return e;
}

void StoreTextLayer(XmlDocument& tree, const QString& layerName, const TextLayerSettings& settings, bool replace)
{
    const QByteArray name = layerName.toUtf8();
    // Removal comes first because addChild appends, and a lookup finds the earlier element of that
    // name.
    if (replace)
        tree.root.removeChild(name);
    tree.root.addChild(textSettingsElement(name, settings));
}

void LoadTextSettings(TextDesign& d, const XmlElement& element, QPoint layerOffset, QSize canvas)
{
    // The place ranges depend on the canvas, so the same stored TX can clamp differently on a
    // larger header.
    const Where where{layerOffset, textXRange(canvas), textYRange(canvas)};
    // Each key looks up its own child; a missing child reaches its reader as an empty Value.
    for (const TextSettingKey& key : kKeys)
        key.read(Value{element.childValue(key.name)}, d, where);
}

IntRange textXRange(QSize canvas)
{
    // At the classic width or less the fixed kTXRange applies; a 1100-wide canvas allows -1100 to
    // 1100.
    return canvas.width() <= kClassicTextCanvas.width() ? kTXRange : IntRange{-canvas.width(), canvas.width()};
}

IntRange textYRange(QSize canvas)
{
    // Same rule down: a 700-high canvas allows -700 to 700, a 350-high one keeps kTYRange.
    return canvas.height() <= kClassicTextCanvas.height() ? kTYRange : IntRange{-canvas.height(), canvas.height()};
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
    // At least one row, so a TexSize of 0 or below still makes a usable bitmap.
    const int height = std::max(1, d.TexSize);
    Bitmap fill(overlayWidth, height);
    RenderDoubleGradient(fill, QRect(0, 0, overlayWidth, height), textDoubleGradient(d));
    return fill;
}

Bitmap MakeTextFill(const TextDesign& d, QSize overlaySize)
{
    // An int outside the enum matches no case and falls through, like Solid and Texture, to an
    // empty bitmap.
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
    // Hidden until a caller shows it; RenderTextPicture does so before flattening.
    overlay.setLayerVisible(0, false);
    return overlay;
}

QRect textLayoutBox(QSize size, const QRect& shown)
{
    const QRect all(QPoint(0, 0), size);
    const QRect area = shown.isEmpty() ? all : shown & all;
    // The wider of the two gaps: on a 576-wide overlay with `shown` spanning x 100..399 the gaps
    // are 100 and 176, so the box is x 176, width 224, centred on the overlay.
    const int margin = area.isEmpty() ? 0 : std::max(area.left(), size.width() - 1 - area.right());
    // Gaps that leave no width return the whole overlay rather than an empty or negative box.
    if (2 * margin >= size.width())
        return all;
    return QRect(margin, 0, size.width() - 2 * margin, size.height());
}

void RenderTextLayer(const TextDesign& d, const Bitmap& fill, LayeredBitmap& overlay, const QRect& shown)
{
    // An unknown fill kind or an overlay with no layer returns with the overlay untouched.
    if (d.Fill < int(FillKind::Solid) || d.Fill > int(FillKind::Texture) || overlay.layerCount() < 1)
        return;
    const QSize size = overlay.size();
    const QFont font = textDesignFont(d);
    const bool solid = d.Fill == int(FillKind::Solid);
    // A fill picture that is missing (a texture never read) draws no letters.
    const Bitmap noLetters;
    // Solid passes an empty fill picture; other kinds with an empty `fill` skip the letters but
    // still draw the shadow.
    const Bitmap& letters = solid ? noLetters : fill;
    const bool drawLetters = solid || !fill.isEmpty();
    Bitmap picture;
    if (d.Shadow) {
        ShadowText s;
        s.text = d.Text;
        s.font = font;
        // Only solid text gets its colour here, carrying TexAlpha; other fills leave the text
        // transparent so the picture holds just the shadow.
        s.textColor = solid ? Pixel(d.TexColor.r, d.TexColor.g, d.TexColor.b, uint8_t(kOpacityRange.clamp(d.TexAlpha)))
                            : Pixel::transparent();
        s.shadowColor = Pixel(d.ShadowColor.r, d.ShadowColor.g, d.ShadowColor.b, uint8_t(kOpacityRange.clamp(d.SAlpha)));
        s.shadowOffset = QPoint(d.SX, d.SY);
        s.blurRadius = d.BlurSize;
        picture = ShadowPicture(size, s);
        // The early return leaves layer opacity and offset as they were, so TexAlpha, already in
        // the text colour, is not applied a second time.
        if (solid) {
            overlay.replaceBitmap(0, picture);
            return; // the layer keeps its opacity and offset
        }
        // The fill letters are centred over the whole overlay, ignoring the design's alignment and
        // `shown`, to sit on the centred shadow text.
        if (drawLetters)
            DrawTextBlock(picture, QRect(QPoint(0, 0), size), d.Text, font, TextAlign::Center, Pixel(), letters);
    } else {
        // A transparent picture the size of the overlay, drawn with the text colour made opaque.
        picture = Bitmap(size.width(), size.height());
        if (drawLetters)
            DrawTextBlock(picture, textLayoutBox(size, shown), d.Text, font, d.Align, opaque(d.TexColor), letters);
    }
    overlay.replaceBitmap(0, picture);
    // Opacity comes from the layer here, which is why the colour above is drawn fully opaque.
    overlay.setLayerOpacity(0, kOpacityRange.clamp(d.TexAlpha));
    overlay.setLayerOffset(0, QPoint(d.TX, d.TY));
}

Bitmap RenderTextPicture(const TextDesign& d, const Bitmap& fill, QSize size, const QRect& shown)
{
    LayeredBitmap overlay = makeTextOverlay(size);
    // Offset is set before rendering because the solid shadowed path returns without setting it.
    overlay.setLayerVisible(0, true);
    overlay.setLayerOffset(0, QPoint(d.TX, d.TY));
    RenderTextLayer(d, fill, overlay, shown);
    return FlattenStack(overlay);
}

} // namespace corvane
