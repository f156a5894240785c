#include "imaging/filter_picture.h"

#include "imaging/filters.h"

namespace corvane {

const QStringList& filterCaptions()
{
    static const QStringList c{QStringLiteral("Grayscale"), QStringLiteral("Negative"), QStringLiteral("Blur"),
                               QStringLiteral("Sharpen"),   QStringLiteral("Smooth"),   QStringLiteral("Median"),
                               QStringLiteral("Pixelate"),  QStringLiteral("Emboss"),   QStringLiteral("Contour")};
    return c;
}

std::optional<FilterKind> filterKindFromName(const QString& name)
{
    const QStringList& c = filterCaptions();
    for (int i = 0; i < c.size(); ++i)
        if (c.at(i).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return FilterKind(i);
    return std::nullopt;
}

std::optional<Bitmap> FilteredPicture(const Bitmap& src, FilterKind kind, const FilterParams& p)
{
    switch (kind) {
    case FilterKind::Grayscale:
        return Grayscale(src);
    case FilterKind::Negative:
        return Negative(src);
    case FilterKind::Blur: {
        const auto style = blurStyleFromIndex(p.style);
        if (!style)
            return std::nullopt;
        return RadialBlur(src, p.radius, *style);
    }
    case FilterKind::Sharpen:
        return Sharpen(src);
    case FilterKind::Smooth:
        return Smooth(src);
    case FilterKind::Median:
        return Median(src);
    case FilterKind::Pixelate: {
        const auto quality = pixelateQualityFromIndex(p.quality);
        if (!quality)
            return std::nullopt;
        return Pixelate(src, p.size, *quality);
    }
    case FilterKind::Emboss:
        return Emboss(src, p.angle);
    case FilterKind::Contour:
        return Contour(src);
    }
    return std::nullopt;
}

} // namespace corvane
