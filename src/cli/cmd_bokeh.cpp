// corvane-cli bokeh and polka: the generators' pictures from the command line.
#include "imaging/profile_layout.h"
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "imaging/bokeh.h"
#include "imaging/polka.h"

namespace corvane::cli {

namespace {

// Without --seed the generator is seeded from the clock, so every run draws a different picture; a
// seed gives a repeatable one. Text that toULongLong rejects is a usage error.
RandomGenerator takeRandom(ArgReader& r)
{
    const auto seed = r.takeOption(QStringLiteral("--seed"));
    if (!seed)
        return RandomGenerator::fromClock();
    bool ok = false;
    const qulonglong v = seed->toULongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("--seed: \"%1\" is not a whole number from 0 up").arg(*seed));
    return RandomGenerator(v);
}

// Must be called after every option has been taken, because positionals() rejects any "--"
// argument still left.
QString takeOutput(const ArgReader& r, const char* command)
{
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("%1 needs exactly one output file").arg(QLatin1String(command)));
    return pos.first();
}

// The fallback is used only when the option is absent; a given value outside min..max is a usage
// error.
int optionInt(ArgReader& r, const char* name, int min, int max, int fallback)
{
    const auto v = r.takeOption(QString::fromLatin1(name));
    return v ? parseInt(*v, QString::fromLatin1(name), min, max) : fallback;
}

// RRGGBB or "random".
void optionColor(ArgReader& r, const char* name, uint32_t& color, bool& random)
{
    const auto v = r.takeOption(QString::fromLatin1(name));
    if (!v)
        return;
    // "random" in any letter case sets the flag and leaves the colour unchanged; a colour clears
    // the flag and replaces the colour.
    random = v->compare(QLatin1String("random"), Qt::CaseInsensitive) == 0;
    if (!random)
        color = parseColor(*v, QString::fromLatin1(name));
}

// A number in range or "random" (drawn in 0..max once the generator is ready).
std::optional<int> optionIntOrRandom(ArgReader& r, const char* name, int max, int fallback)
{
    const auto v = r.takeOption(QString::fromLatin1(name));
    if (!v)
        return fallback;
    // nullopt stands for "random", to be drawn later from the generator.
    if (v->compare(QLatin1String("random"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return parseInt(*v, QString::fromLatin1(name), 0, max);
}

int bokeh(const QStringList& args, Io& io)
{
    if (args.isEmpty())
        throw UsageError(QStringLiteral("bokeh needs a kind: white, color or custom"));
    // The kind must be the first argument: in "bokeh --seed 3 white" the kind is "--seed", which
    // is rejected below.
    const QString kind = args.first();
    ArgReader r(args.mid(1));
    // Layout and seed are taken for every kind; for white and color the custom options are never
    // taken, so "bokeh white --count 5 out.png" fails in takeOutput with "--count" as an unknown
    // option.
    const QSize cover = takeLayout(r).coverSize;
    RandomGenerator random = takeRandom(r);
    if (kind == QLatin1String("white")) {
        const QString out = takeOutput(r, "bokeh white");
        writePicture(WhiteBokeh(random, cover), out, io);
        return kExitOk;
    }
    if (kind == QLatin1String("color")) {
        const QString out = takeOutput(r, "bokeh color");
        writePicture(RandomColorBokeh(random, cover), out, io);
        return kExitOk;
    }
    if (kind != QLatin1String("custom"))
        throw UsageError(QStringLiteral("\"%1\" is not a bokeh kind (white, color, custom)").arg(kind));

    BokehShapeSettings s;
    if (const auto shape = r.takeOption(QStringLiteral("--shape"))) {
        if (*shape == QLatin1String("circles"))
            s.shape = BokehShape::Circles;
        else if (*shape == QLatin1String("squares"))
            s.shape = BokehShape::Squares;
        else
            throw UsageError(QStringLiteral("--shape: \"%1\" is not circles or squares").arg(*shape));
    }
    // Each fallback is the default of BokehShapeSettings.
    s.count = optionInt(r, "--count", 1, 1000, s.count);
    s.minSize = optionInt(r, "--min-size", 1, 300, s.minSize);
    s.maxSize = optionInt(r, "--max-size", 1, 300, s.maxSize);
    optionColor(r, "--outline", s.outlineColor, s.randomOutline);
    optionColor(r, "--fill", s.fillColor, s.randomFill);
    s.outlineWidth = optionInt(r, "--outline-width", 0, 40, s.outlineWidth);
    s.minAlpha = optionInt(r, "--min-alpha", 0, 255, s.minAlpha);
    s.maxAlpha = optionInt(r, "--max-alpha", 0, 255, s.maxAlpha);
    const std::optional<int> angle = optionIntOrRandom(r, "--angle", 360, s.angle);
    const std::optional<int> blur = optionIntOrRandom(r, "--blur", 60, s.blurRadius);
    const QString out = takeOutput(r, "bokeh custom");
    // Drawn as the parameters dialog does on confirmation: angle, then blur.
    s.angle = angle ? *angle : random.below(361);
    s.blurRadius = blur ? *blur : random.below(61);
    writePicture(ScatterBokeh(cover.width(), cover.height(), s, random), out, io);
    return kExitOk;
}

int polka(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const QSize cover = takeLayout(r).coverSize;
    // The palette used when --colors is not given.
    std::vector<Pixel> colors{Pixel(178, 0, 255), Pixel(87, 0, 127)};
    if (const auto list = r.takeOption(QStringLiteral("--colors"))) {
        colors.clear();
        // Empty entries are skipped and each entry is trimmed, so "ff0000,,00ff00" gives two
        // colours, while ",," gives none and is rejected below.
        for (const QString& c : list->split(QLatin1Char(','), Qt::SkipEmptyParts))
            colors.push_back(Pixel::fromColorRef(parseColor(c.trimmed(), QStringLiteral("--colors"))));
        if (colors.empty())
            throw UsageError(QStringLiteral("--colors needs at least one colour RRGGBB"));
    }
    // Dot size 4 to 50, default 25; spacing 0 to 40, default 0.
    const int size = optionInt(r, "--size", 4, 50, 25);
    const int spacing = optionInt(r, "--spacing", 0, 40, 0);
    const QString out = takeOutput(r, "polka");
    writePicture(PolkaPattern(colors, size, spacing, cover.width(), cover.height()), out, io);
    return kExitOk;
}

// Namespace-scope objects, so both commands register before run() is called.
const Registrar regBokeh("bokeh",
                         "bokeh white|color|custom [--seed N] [--shape circles|squares] [--count N] [--min-size A] "
                         "[--max-size B] [--outline RRGGBB|random] [--fill RRGGBB|random] [--outline-width W] "
                         "[--min-alpha A] [--max-alpha B] [--angle DEG|random] [--blur R|random] [--layout classic|x|linkedin] OUT",
                         &bokeh,
    "A bokeh picture of the layout's cover size: white, in random colours, or drawn with the given settings.");
const Registrar regPolka("polka", "polka [--colors RRGGBB,...] [--size S] [--spacing P] [--layout classic|x|linkedin] OUT", &polka,
    "A polka-dot pattern of the layout's cover size.");

} // namespace

} // namespace corvane::cli
