// corvane-cli fill: gradients, double gradients and tiled textures as the
// new-template dialog makes them.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "imaging/bitmap.h"
#include "imaging/gradient.h"
#include "imaging/texture.h"

#include <climits>

namespace corvane::cli {

namespace {

// Reads `--layout` and `--size` from `r` and returns the picture size. Without `--size`, the
// layout's `coverSize` is used. When `--size` is given it takes precedence over any layout and
// must stay within `kMaxPicturePixels`. If neither option is given, a UsageError is thrown.
QSize takeSize(ArgReader& r)
{
    const ProfileLayout* layout = takeLayoutOption(r);
    const auto text = r.takeOption(QStringLiteral("--size"));
    if (!text && layout)
        return layout->coverSize; // the header of that page
    if (!text)
        throw UsageError(QStringLiteral("--size WxH or --layout is needed"));
    const QSize size = parseSize(*text);
    // The product is taken as qint64 so that a size such as 50000x50000 (2,500,000,000 pixels) is
    // compared correctly instead of overflowing int first.
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        throw UsageError(QStringLiteral("--size: %1 is too large").arg(*text));
    return size;
}

// An absent option returns `fallback`, so callers pass the settings' own default to keep it. The
// option name goes to `parseColor`, presumably for its messages.
uint32_t takeColor(ArgReader& r, const QString& name, uint32_t fallback)
{
    const auto text = r.takeOption(name);
    return text ? parseColor(*text, name) : fallback;
}

// The text is upper-cased before the lookup, so "v" and "V" give the same direction. An absent
// option keeps `fallback`, and any code `gradientDirectionFromCode` rejects becomes a UsageError
// naming the option.
GradientDirection takeDirection(ArgReader& r, const QString& name, GradientDirection fallback)
{
    const auto text = r.takeOption(name);
    if (!text)
        return fallback;
    const auto d = gradientDirectionFromCode(text->toUpper());
    if (!d)
        throw UsageError(QStringLiteral("%1: \"%2\" is not V or H").arg(name, *text));
    return *d;
}

// Requires exactly `expected` positional arguments. The last one is returned as the output file,
// and `rest`, when given, receives those before it. The error text is worded only for `expected`
// being 1 or 2.
QString singleOutput(const ArgReader& r, int expected, QStringList* rest = nullptr)
{
    const QStringList pos = r.positionals();
    if (pos.size() != expected)
        throw UsageError(expected == 1 ? QStringLiteral("one output file is needed")
                                       : QStringLiteral("a texture file and an output file are needed"));
    if (rest)
        *rest = pos.mid(0, expected - 1);
    return pos.last();
}

// Options left out keep the GradientSettings defaults, except `--sine`. The picture is rendered at
// the size from `takeSize` and written to the single output file.
int gradient(const QStringList& args, Io& io)
{
    ArgReader r(args);
    GradientSettings s;
    const auto style = r.takeOption(QStringLiteral("--style"));
    if (style)
        s.Style = parseInt(*style, QStringLiteral("--style"), INT_MIN, INT_MAX);
    s.StartC = takeColor(r, QStringLiteral("--start"), s.StartC);
    s.EndC = takeColor(r, QStringLiteral("--end"), s.EndC);
    // Assigned unconditionally: a missing `--sine` makes Sinus false, whatever its default was.
    s.Sinus = r.takeFlag(QStringLiteral("--sine"));
    const QSize size = takeSize(r);
    const QString out = singleOutput(r, 1);
    return writePicture(RenderGradient(size.width(), size.height(), s), out, io);
}

// Each colour, the split and the three directions keep their DoubleGradientSettings default unless
// given.
int doubleGradient(const QStringList& args, Io& io)
{
    ArgReader r(args);
    DoubleGradientSettings s;
    s.GS1 = takeColor(r, QStringLiteral("--gs1"), s.GS1);
    s.GE1 = takeColor(r, QStringLiteral("--ge1"), s.GE1);
    s.GS2 = takeColor(r, QStringLiteral("--gs2"), s.GS2);
    s.GE2 = takeColor(r, QStringLiteral("--ge2"), s.GE2);
    if (const auto p = r.takeOption(QStringLiteral("--percent"))) {
        s.Percent = parseDouble(*p, QStringLiteral("--percent"));
        // The bounds are inclusive, so 0, 0.5 and 1 pass, while 1.5 or -0.1 are rejected.
        if (s.Percent < 0.0 || s.Percent > 1.0)
            throw UsageError(QStringLiteral("--percent: \"%1\" is not from 0 to 1").arg(*p));
    }
    s.PPos = takeDirection(r, QStringLiteral("--ppos"), s.PPos);
    s.SPos = takeDirection(r, QStringLiteral("--spos"), s.SPos);
    s.Direction = takeDirection(r, QStringLiteral("--direction"), s.Direction);
    const QSize size = takeSize(r);
    const QString out = singleOutput(r, 1);
    Bitmap b(size.width(), size.height());
    // The gradient is drawn into the whole bitmap, because `b.rect()` covers all of it.
    RenderDoubleGradient(b, b.rect(), s);
    return writePicture(b, out, io);
}

// Takes two positionals, the texture name or file and then the output. The loaded tile is repeated
// by TiledBitmap to fill the requested size.
int texture(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const QSize size = takeSize(r);
    QStringList rest;
    const QString out = singleOutput(r, 2, &rest);
    // `rest` has exactly one entry here, since `singleOutput` already required two positionals.
    const Bitmap tile = loadTextureArgument(rest.first(), QStringLiteral("fill texture"));
    return writePicture(TiledBitmap(tile, size.width(), size.height()), out, io);
}

int fill(const QStringList& args, Io& io)
{
    // `value(0)` gives an empty string when `args` is empty, which selects the "is needed" message
    // below rather than the "is not" one.
    const QString kind = args.value(0);
    if (kind == QLatin1String("gradient"))
        return gradient(args.mid(1), io);
    if (kind == QLatin1String("double"))
        return doubleGradient(args.mid(1), io);
    if (kind == QLatin1String("texture"))
        return texture(args.mid(1), io);
    throw UsageError(kind.isEmpty() ? QStringLiteral("gradient, double or texture is needed")
                                    : QStringLiteral("\"%1\" is not gradient, double or texture").arg(kind));
}

// Registers the "fill" command with its usage text, handler and description during static
// initialisation.
const Registrar regFill(
    "fill",
    "fill gradient --style N --start RRGGBB --end RRGGBB [--sine] --size WxH|--layout classic|x|linkedin OUT\n"
    "  corvane-cli fill double [--gs1 RRGGBB] [--ge1 RRGGBB] [--gs2 RRGGBB] [--ge2 RRGGBB] [--percent P]"
    " [--ppos V|H] [--spos V|H] [--direction V|H] --size WxH|--layout classic|x|linkedin OUT\n"
    "  corvane-cli fill texture NAME|FILE --size WxH|--layout classic|x|linkedin OUT",
    &fill,
    "A gradient, double gradient or tiled texture picture, as the new-template dialog makes it.");

} // namespace

} // namespace corvane::cli
