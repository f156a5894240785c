/*
 * Reads the --layout option: takeLayoutOption gives null when it is absent and throws a usage
 * error listing every known idName for an unknown name, and takeLayout falls back to
 * kTwitterLayout.
 */
#include "cli/layout_option.h"

namespace corvane::cli {

const ProfileLayout* takeLayoutOption(ArgReader& r)
{
    const std::optional<QString> name = r.takeOption(QStringLiteral("--layout"));
    if (!name)
        return nullptr;
    if (const ProfileLayout* layout = findProfileLayout(*name))
        return layout;
    QStringList known;
    for (const ProfileLayout* layout : profileLayouts())
        known << layout->idName();
    throw UsageError(QStringLiteral("--layout: \"%1\" is not a layout (%2)").arg(*name, known.join(QStringLiteral(", "))));
}

const ProfileLayout& takeLayout(ArgReader& r)
{
    const ProfileLayout* layout = takeLayoutOption(r);
    return layout ? *layout : kTwitterLayout;
}

} // namespace corvane::cli
