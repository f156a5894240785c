/*
 * Keeps one compile-time table of every filter and answers lookups against it. Each row holds a
 * filter's caption, either a parameterless function or a function taking FilterParams, the dialog
 * that asks for those parameters, the FilterParams members they live in, and the filter's place in
 * the avatar menu. The static_asserts run wellFormed over the table, so a malformed row stops the
 * build. Lookups by kind index the table directly, and lookups by name scan captions built from it
 * once. FilteredPicture checks the kind's range and then calls whichever function the row holds.
 */
#include "imaging/filter_picture.h"

#include <array>
#include <iterator>

namespace corvane {

namespace {

// Turns the dialog's list index into a BlurStyle. An index outside the list, such as -1 for no
// selection, gives nullopt, so no picture is produced.
std::optional<Bitmap> blur(const Bitmap& src, const FilterParams& p)
{
    const auto style = blurStyleFromIndex(p.style);
    if (!style)
        return std::nullopt;
    return RadialBlur(src, p.radius, *style);
}

// The same check for the quality index; an index outside 0..kPixelateQualityCount-1 gives nullopt.
std::optional<Bitmap> pixelate(const Bitmap& src, const FilterParams& p)
{
    const auto quality = pixelateQualityFromIndex(p.quality);
    if (!quality)
        return std::nullopt;
    return Pixelate(src, p.size, *quality);
}

// Emboss always yields a picture; the optional only matches the withParams signature.
std::optional<Bitmap> emboss(const Bitmap& src, const FilterParams& p) { return Emboss(src, p.angle); }

constexpr FilterParamField kBlurParams[] = {{&kBlurRadius, &FilterParams::radius},
                                            {&kBlurStyle, &FilterParams::style}};
constexpr FilterParamField kPixelateParams[] = {{&kPixelSize, &FilterParams::size},
                                                {&kPixelQuality, &FilterParams::quality}};
// The angle is a double, so it uses the third field (real) and leaves whole null.
constexpr FilterParamField kEmbossParams[] = {{&kEmbossAngle, nullptr, &FilterParams::angle}};

using K = FilterKind;
using D = FilterDialog;
// Rows must follow FilterKind order. avatarPlace must use each of 0..8 exactly once: Smooth has
// place 3 and Sharpen 4, so the avatar menu lists Smooth first while the cover menu keeps table
// order.
constexpr FilterInfo kFilters[] = {
    {K::Grayscale, "Grayscale", &Grayscale, nullptr, D::None, {}, 0},
    {K::Negative, "Negative", &Negative, nullptr, D::None, {}, 1, true},
    {K::Blur, "Blur", nullptr, &blur, D::Blur, kBlurParams, 2},
    {K::Sharpen, "Sharpen", &Sharpen, nullptr, D::None, {}, 4},
    {K::Smooth, "Smooth", &Smooth, nullptr, D::None, {}, 3},
    {K::Median, "Median", &Median, nullptr, D::None, {}, 5},
    {K::Pixelate, "Pixelate", nullptr, &pixelate, D::Pixelate, kPixelateParams, 7},
    {K::Emboss, "Emboss", nullptr, &emboss, D::Angle, kEmbossParams, 6},
    {K::Contour, "Contour", &Contour, nullptr, D::None, {}, 8},
};

// For each row, the kind must equal the row index, exactly one function must be set, and params
// must be present exactly when there is a dialog. Each parameter needs exactly one member pointer,
// min <= initial <= max, and captions exactly when its input is a List.
constexpr bool wellFormed()
{
    std::array<bool, std::size(kFilters)> placed{};
    for (size_t i = 0; i < std::size(kFilters); ++i) {
        const FilterInfo& f = kFilters[i];
        if (int(f.kind) != int(i) || (f.plain == nullptr) == (f.withParams == nullptr))
            return false;
        if (f.params.empty() != (f.dialog == FilterDialog::None))
            return false;
        // The placed array rejects a repeated or out-of-range avatar place.
        if (f.avatarPlace < 0 || size_t(f.avatarPlace) >= placed.size() || placed[size_t(f.avatarPlace)])
            return false;
        placed[size_t(f.avatarPlace)] = true;
        for (const FilterParamField& p : f.params)
            if ((p.whole == nullptr) == (p.real == nullptr) || p.param->min > p.param->initial ||
                p.param->initial > p.param->max || (p.param->input == ParamInput::List) != (p.param->captions != nullptr))
                return false;
    }
    return true;
}
static_assert(std::size(kFilters) == kFilterKindCount, "one row per FilterKind");
static_assert(wellFormed(), "rows in FilterKind order, one function each, one avatar place each, params in range");

} // namespace

std::span<const FilterInfo> filterTable() { return kFilters; }

// Does no range check, so the caller must pass a valid kind.
const FilterInfo& filterInfo(FilterKind kind) { return kFilters[size_t(kind)]; }

const QStringList& filterCaptions()
{
    // Built on the first call and reused afterwards; its order follows the table, so index i is
    // FilterKind(i).
    static const QStringList c = [] {
        QStringList out;
        for (const FilterInfo& f : kFilters)
            out << QString::fromLatin1(f.caption);
        return out;
    }();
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

std::optional<int> listIndexFromText(const FilterParam& param, const QString& text)
{
    // Only a List parameter has captions; anything else gives nullopt.
    if (!param.captions)
        return std::nullopt;
    const QString t = text.trimmed();
    const QStringList& captions = param.captions();
    for (int i = 0; i < captions.size(); ++i)
        if (captions.at(i).compare(t, Qt::CaseInsensitive) == 0)
            return i;
    // Falls back to a written index checked against min..max. For kBlurStyle, "precise" and "3"
    // both give 3, while "7" gives nullopt because max is 4.
    bool ok = false;
    const int i = t.toInt(&ok);
    if (!ok || i < param.min || i > param.max)
        return std::nullopt;
    return i;
}

std::optional<Bitmap> FilteredPicture(const Bitmap& src, FilterKind kind, const FilterParams& p)
{
    // Guards a kind cast from an out-of-range int before it is used to index the table.
    if (int(kind) < 0 || int(kind) >= kFilterKindCount)
        return std::nullopt;
    const FilterInfo& f = filterInfo(kind);
    // A parameterless result is wrapped in an optional; the withParams path may itself return
    // nullopt.
    return f.plain ? std::optional<Bitmap>(f.plain(src)) : f.withParams(src, p);
}

} // namespace corvane
