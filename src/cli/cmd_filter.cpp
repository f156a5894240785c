// corvane-cli filter and rotate: the "Apply Filter" entries and turning a
// picture by any angle, from the command line.
#include "cli/cli.h"

#include "app/filter_commands.h"
#include "imaging/filters.h"
#include "imaging/rotate.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane::cli {

namespace {

// Every parameter of the filter table once, in the table's order: the
// command's options.
std::vector<const FilterParam*> filterOptions()
{
    // Collects each distinct parameter once, compared by pointer, in first-seen order. A parameter
    // shared by several filters therefore becomes a single option.
    std::vector<const FilterParam*> out;
    for (const FilterInfo& f : filterTable())
        for (const FilterParamField& field : f.params)
            if (std::ranges::find(out, field.param) == out.end())
                out.push_back(field.param);
    return out;
}

// Returns the field through which `filter` uses `param`, or nullptr when that filter does not take
// it. The result is used both to reject options and to reach the FilterParams member to set.
const FilterParamField* fieldOf(const FilterInfo& filter, const FilterParam* param)
{
    for (const FilterParamField& field : filter.params)
        if (field.param == param)
            return &field;
    return nullptr;
}

// For a parameter named "radius" this gives "--radius".
QString optionName(const FilterParam& param) { return QStringLiteral("--") + QString::fromLatin1(param.name); }

// "filter NAME IN OUT [--radius R --style S | ...]  (NAME: grayscale, ...)".
QByteArray filterUsage()
{
    // Every filter adds its lower-cased caption to the list of names. Only filters with parameters
    // add a group of "--name placeholder" pairs, and the groups are joined with " | ".
    QStringList groups, names;
    for (const FilterInfo& f : filterTable()) {
        names << QString::fromLatin1(f.caption).toLower();
        QStringList options;
        for (const FilterParamField& field : f.params)
            options << optionName(*field.param) + QLatin1Char(' ') + QString::fromLatin1(field.param->placeholder);
        if (!options.isEmpty())
            groups << options.join(QLatin1Char(' '));
    }
    return QStringLiteral("filter NAME IN OUT [%1]  (NAME: %2)")
        .arg(groups.join(QStringLiteral(" | ")), names.join(QStringLiteral(", ")))
        .toUtf8();
}

// Takes every known option first, whether or not the named filter uses it, so that only NAME, IN
// and OUT remain as positionals. Options that don't apply are then rejected before any picture is
// loaded.
int filter(const QStringList& args, Io& io)
{
    ArgReader r(args);
    // The filter name comes first; options may follow anywhere.
    std::vector<std::pair<const FilterParam*, std::optional<QString>>> given;
    for (const FilterParam* param : filterOptions())
        given.emplace_back(param, r.takeOption(optionName(*param)));
    const QStringList pos = r.positionals();
    if (pos.size() != 3)
        throw UsageError(QStringLiteral("a filter name, an input and an output file are needed"));
    // An unknown name is reported together with every filter caption, lower-cased.
    const auto kind = filterKindFromName(pos[0]);
    if (!kind) {
        QStringList names;
        for (const QString& c : filterCaptions())
            names << c.toLower();
        throw UsageError(QStringLiteral("\"%1\" is not a filter (%2)").arg(pos[0], names.join(QStringLiteral(", "))));
    }
    const QString name = pos[0].toLower();
    const FilterInfo& info = filterInfo(*kind);
    for (const auto& [param, value] : given)
        if (value && !fieldOf(info, param))
            throw UsageError(QStringLiteral("%1 does not apply to %2").arg(optionName(*param), name));

    // Starts from the default FilterParams; only the options actually given overwrite members.
    FilterParams p;
    // A list entry outside its list selects nothing: the picture is written
    // unchanged, with a warning.
    QString nothing;
    for (const auto& [param, value] : given) {
        if (!value)
            continue;
        // `fieldOf` cannot return null here, because the check above already threw for every given
        // option the filter does not take.
        const FilterParamField& field = *fieldOf(info, param);
        switch (param->input) {
        case ParamInput::Number:
            // The member pointer `field.whole` selects which int of FilterParams receives the
            // value, which is limited to the parameter's own min and max.
            p.*field.whole = parseInt(*value, optionName(*param), param->min, param->max);
            break;
        case ParamInput::Angle: // any number is a direction
            p.*field.real = parseDouble(*value, optionName(*param));
            break;
        case ParamInput::List: {
            const std::optional<int> index = listIndexFromText(*param, *value);
            // Unknown list text stores -1 and records a message. If several list options are
            // unknown, only the last message is kept.
            p.*field.whole = index.value_or(-1);
            if (!index)
                nothing = QStringLiteral("\"%1\" is not a %2 (%3)")
                              .arg(*value, QString::fromLatin1(param->listName),
                                   param->captions().join(QStringLiteral(", ")));
            break;
        }
        }
    }

    const Bitmap src = loadPicture(pos[1]);
    // An empty result means nothing was applied: the warning is printed and the source picture is
    // written unchanged. The exit status is still kExitOk.
    const std::optional<Bitmap> out = FilteredPicture(src, *kind, p);
    if (!out)
        io.err << nothing << "; nothing applied\n";
    writePicture(out ? *out : src, pos[2], io);
    return kExitOk;
}

// The count of positionals is checked before the presence of `--angle`. Any double is accepted, as
// degrees.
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

// Built once during static initialisation and kept at namespace scope, because the Registrar is
// given only `constData()`. It is defined above `regFilter`, so within this file it is initialised
// first.
const QByteArray kFilterUsage = filterUsage();
const Registrar regFilter("filter", kFilterUsage.constData(), &filter,
    "Applies a filter of the Filters menu to a picture.");
const Registrar regRotate("rotate", "rotate IN OUT --angle A", &rotate,
    "Turns a picture by an angle in degrees.");

} // namespace

} // namespace corvane::cli
