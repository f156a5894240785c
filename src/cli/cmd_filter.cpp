// corvane-cli filter and rotate: the "Apply Filter" entries and turning a
// picture by any angle, from the command line.
#include "cli/cli.h"

#include "app/filter_commands.h"
#include "imaging/filters.h"
#include "imaging/rotate.h"

namespace corvane::cli {

namespace {

int filter(const QStringList& args, Io& io)
{
    ArgReader r(args);
    // The filter name comes first; options may follow anywhere.
    const std::optional<QString> radius = r.takeOption(QStringLiteral("--radius"));
    const std::optional<QString> style = r.takeOption(QStringLiteral("--style"));
    const std::optional<QString> size = r.takeOption(QStringLiteral("--size"));
    const std::optional<QString> quality = r.takeOption(QStringLiteral("--quality"));
    const std::optional<QString> angle = r.takeOption(QStringLiteral("--angle"));
    const QStringList pos = r.positionals();
    if (pos.size() != 3)
        throw UsageError(QStringLiteral("a filter name, an input and an output file are needed"));
    const auto kind = filterKindFromName(pos[0]);
    if (!kind) {
        QStringList names;
        for (const QString& c : filterCaptions())
            names << c.toLower();
        throw UsageError(QStringLiteral("\"%1\" is not a filter (%2)").arg(pos[0], names.join(QStringLiteral(", "))));
    }
    const QString name = pos[0].toLower();
    auto refuse = [&](const std::optional<QString>& v, const char* opt, bool allowed) {
        if (v && !allowed)
            throw UsageError(QStringLiteral("%1 does not apply to %2").arg(QString::fromLatin1(opt), name));
    };
    const bool blur = *kind == FilterKind::Blur, pixelate = *kind == FilterKind::Pixelate;
    refuse(radius, "--radius", blur);
    refuse(style, "--style", blur);
    refuse(size, "--size", pixelate);
    refuse(quality, "--quality", pixelate);
    refuse(angle, "--angle", *kind == FilterKind::Emboss);

    FilterParams p;
    if (radius)
        p.radius = parseInt(*radius, QStringLiteral("--radius"), 1, 200);
    if (size)
        p.size = parseInt(*size, QStringLiteral("--size"), 1, 300);
    if (angle)
        p.angle = parseDouble(*angle, QStringLiteral("--angle"));
    // A style or quality outside its list selects nothing: the picture is
    // written unchanged, with a warning.
    QString nothing;
    if (style) {
        const auto s = blurStyleFromText(*style);
        p.style = s ? int(*s) : -1;
        if (!s)
            nothing = QStringLiteral("\"%1\" is not a blur style (%2)")
                          .arg(*style, blurStyleCaptions().join(QStringLiteral(", ")));
    }
    if (quality) {
        const auto q = pixelateQualityFromText(*quality);
        p.quality = q ? int(*q) : -1;
        if (!q)
            nothing = QStringLiteral("\"%1\" is not a pixelate quality (%2)")
                          .arg(*quality, pixelateQualityCaptions().join(QStringLiteral(", ")));
    }

    const Bitmap src = loadPicture(pos[1]);
    const std::optional<Bitmap> out = FilteredPicture(src, *kind, p);
    if (!out)
        io.err << nothing << "; nothing applied\n";
    writePicture(out ? *out : src, pos[2], io);
    return kExitOk;
}

int rotate(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const std::optional<QString> angle = r.takeOption(QStringLiteral("--angle"));
    const QStringList pos = r.positionals();
    if (pos.size() != 2)
        throw UsageError(QStringLiteral("an input and an output file are needed"));
    if (!angle)
        throw UsageError(QStringLiteral("--angle is needed"));
    const double a = parseDouble(*angle, QStringLiteral("--angle"));
    writePicture(RotateBitmap(loadPicture(pos[0]), a), pos[1], io);
    return kExitOk;
}

const Registrar regFilter("filter",
                          "filter NAME IN OUT [--radius R --style S | --size N --quality Q | --angle A]"
                          "  (NAME: grayscale, negative, blur, sharpen, smooth, median, pixelate, emboss, contour)",
                          &filter,
    "Applies a filter of the Filters menu to a picture.");
const Registrar regRotate("rotate", "rotate IN OUT --angle A", &rotate,
    "Turns a picture by an angle in degrees.");

} // namespace

} // namespace corvane::cli
