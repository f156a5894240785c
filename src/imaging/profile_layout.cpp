/*
 * Finds a layout by id or display name, ignoring letter case and surrounding whitespace, with
 * "twitter" as one more name for the classic layout; null when nothing matches.
 */
#include "imaging/profile_layout.h"

namespace corvane {

const ProfileLayout* findProfileLayout(const QString& idOrName)
{
    const QString key = idOrName.trimmed();
    for (const ProfileLayout* layout : kProfileLayouts)
        if (key.compare(QLatin1String(layout->id), Qt::CaseInsensitive) == 0 ||
            key.compare(layout->displayName(), Qt::CaseInsensitive) == 0)
            return layout;
    if (key.compare(QLatin1String("twitter"), Qt::CaseInsensitive) == 0)
        return &kTwitterLayout;
    return nullptr;
}

} // namespace corvane
