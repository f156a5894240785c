// corvane-cli text: the text designer's picture without the window.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "designers/data_folders.h"
#include "imaging/profile_layout.h"
#include "designers/text_layer.h"


namespace corvane::cli {

namespace {

// The fallback is returned unchecked; only a given value is held to the range.
int takeInt(ArgReader& r, const char* name, IntRange range, int fallback)
{
    const QString option = QString::fromLatin1(name);
    const auto v = r.takeOption(option);
    return v ? parseInt(*v, option, range.min, range.max) : fallback;
}

// As takeInt for colours: the fallback is returned as it is, and only a given value is parsed.
Pixel takeColor(ArgReader& r, const char* name, Pixel fallback)
{
    const QString option = QString::fromLatin1(name);
    const auto v = r.takeOption(option);
    return v ? Pixel::fromColorRef(parseColor(*v, option)) : fallback;
}

// One of `words`; its index.
int takeWord(ArgReader& r, const char* name, const QStringList& words, int fallback)
{
    const QString option = QString::fromLatin1(name);
    const auto v = r.takeOption(option);
    if (!v)
        return fallback;
    // The value is lowercased before the lookup, so the words must be lowercase; the returned
    // index is the word's position, e.g. "--align Center" gives 1.
    const int i = int(words.indexOf(v->toLower()));
    if (i < 0)
        throw UsageError(QStringLiteral("%1: \"%2\" is not one of %3").arg(option, *v, words.join(QLatin1Char('|'))));
    return i;
}

int text(const QStringList& args, Io& io)
{
    ArgReader r(args);
    // The classic designer draws on the whole preview; the new layouts on the header.
    const ProfileLayout& layout = takeLayout(r);
    // Each option below overrides one field of these defaults.
    TextDesign d; // the designer at start-up
    if (const auto v = r.takeOption(QStringLiteral("--text")))
        d.Text = *v;
    if (const auto v = r.takeOption(QStringLiteral("--font")))
        d.FontName = *v;
    d.TexSize = takeInt(r, "--size", kTexSizeRange, d.TexSize);
    // Flags are absolute: an absent flag sets the field to false, whatever the default was.
    d.Bold = r.takeFlag(QStringLiteral("--bold"));
    d.Italic = r.takeFlag(QStringLiteral("--italic"));
    d.Underline = r.takeFlag(QStringLiteral("--underline"));
    d.Strike = r.takeFlag(QStringLiteral("--strike"));
    // The index is cast straight to TextAlign, so the word list follows the enum's order.
    d.Align = TextAlign(takeWord(r, "--align", {QStringLiteral("left"), QStringLiteral("center"), QStringLiteral("right")},
                                 int(d.Align)));
    // The canvas must be known before --x and --y, whose allowed ranges depend on its size.
    const QSize size = textCanvas(layout).size();
    d.TX = takeInt(r, "--x", textXRange(size), d.TX);
    d.TY = takeInt(r, "--y", textYRange(size), d.TY);
    d.TexAlpha = takeInt(r, "--opacity", kOpacityRange, d.TexAlpha);
    // "on" is index 1 in the list, so only "on" makes the shadow true.
    d.Shadow = takeWord(r, "--shadow", {QStringLiteral("off"), QStringLiteral("on")}, d.Shadow ? 1 : 0) == 1;
    d.ShadowColor = takeColor(r, "--shadow-color", d.ShadowColor);
    d.SX = takeInt(r, "--shadow-x", kShadowOffsetRange, d.SX);
    d.SY = takeInt(r, "--shadow-y", kShadowOffsetRange, d.SY);
    d.SAlpha = takeInt(r, "--shadow-opacity", kOpacityRange, d.SAlpha);
    d.BlurSize = takeInt(r, "--blur", kBlurRange, d.BlurSize);
    d.Fill = takeWord(r, "--fill",
                      {QStringLiteral("solid"), QStringLiteral("gradient"), QStringLiteral("double"),
                       QStringLiteral("texture")},
                      d.Fill);
    d.TexColor = takeColor(r, "--color", d.TexColor);
    // Styles are numbered from 0 up to one below kGradientStyleCount.
    d.Gradient.Style = takeInt(r, "--style", IntRange{0, kGradientStyleCount - 1}, d.Gradient.Style);
    // The gradient stores colour refs, so the colours pass through Pixel for parsing and back.
    d.Gradient.StartC = takeColor(r, "--start", Pixel::fromColorRef(d.Gradient.StartC)).colorRef();
    d.Gradient.EndC = takeColor(r, "--end", Pixel::fromColorRef(d.Gradient.EndC)).colorRef();
    d.Gradient.Sinus = r.takeFlag(QStringLiteral("--sine"));
    const auto texture = r.takeOption(QStringLiteral("--texture"));
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("one output file is needed"));
    // Checked after all options are taken, since --texture may follow --fill anywhere on the line.
    if (d.Fill == int(FillKind::Texture) && !texture)
        throw UsageError(QStringLiteral("--fill texture needs --texture NAME"));
    // The double gradient has no options of its own: its colours and positions all come from
    // default settings.
    if (d.Fill == int(FillKind::DoubleGradient)) {
        // As the double gradient dialog starts.
        const DoubleGradientSettings s;
        d.GS1 = Pixel::fromColorRef(s.GS1);
        d.GE1 = Pixel::fromColorRef(s.GE1);
        d.GS2 = Pixel::fromColorRef(s.GS2);
        d.GE2 = Pixel::fromColorRef(s.GE2);
        d.Percent = s.Percent;
        d.PPos = int(s.PPos);
        d.SPos = int(s.SPos);
        d.Direction = int(s.Direction);
    }

    // A texture comes from the --texture argument as it is; every other fill is made from the
    // settings at the canvas size.
    const Bitmap fill = d.Fill == int(FillKind::Texture) ? loadTextureArgument(*texture, QStringLiteral("--texture")) : MakeTextFill(d, size);
    return writePicture(RenderTextPicture(d, fill, size, textShownArea(layout)), pos.first(), io);
}

const Registrar regText(
    "text",
    "text OUT [--text T] [--font FACE] [--size N] [--bold] [--italic] [--underline] [--strike] "
    "[--align left|center|right] [--x X --y Y] [--opacity A] [--shadow on|off] [--shadow-color RRGGBB] "
    "[--shadow-x X --shadow-y Y] [--shadow-opacity A] [--blur R] [--fill solid|gradient|double|texture] "
    "[--color RRGGBB] [--style N --start RRGGBB --end RRGGBB --sine] [--texture NAME|FILE] "
    "[--layout classic|x|linkedin]",
    &text,
    "The picture the text designer makes with those settings.");

} // namespace

} // namespace corvane::cli
