// corvane-cli layouts: the numbers of every profile page the designer knows.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "imaging/limited_export.h"

namespace corvane::cli {

namespace {

// For a QRect at x 10, y 20 with width 300 and height 100, this gives "300x100 at 10,20".
QString rectText(const QRect& r)
{
    return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// A limit of zero or less prints "no limit". For 5242880, it prints "at most" with
// `byteSizeText`'s form and then "(5242880 bytes)".
QString limitText(qint64 bytes)
{
    return bytes > 0 ? QStringLiteral("at most %1 (%2 bytes)").arg(byteSizeText(bytes)).arg(bytes)
                     : QStringLiteral("no limit");
}

// Prints every layout from `profileLayouts`, or only the one `--layout` names, as one block each.
// The block gives the header and avatar sizes and limits, the mock-up geometry and the safe areas.
int layouts(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const ProfileLayout* only = takeLayoutOption(r);
    if (!r.positionals().isEmpty())
        throw UsageError(QStringLiteral("layouts takes no file names"));
    bool first = true;
    for (const ProfileLayout* l : profileLayouts()) {
        if (only && only != l)
            continue;
        // `first` keeps the blank line between blocks only, never before the first one.
        if (!first)
            io.out << "\n";
        first = false;
        // Only `kTwitterLayout` is marked as the default.
        io.out << l->idName() << ": " << l->displayName() << (l == &kTwitterLayout ? " (default)" : "") << "\n";
        io.out << "  header: " << l->headerSize().width() << "x" << l->headerSize().height() << ", "
               << limitText(l->headerLimit) << "\n";
        io.out << "  avatar: " << l->avatarSize().width() << "x" << l->avatarSize().height() << ", "
               << (l->roundAvatar ? "shown round" : "shown square") << ", " << limitText(l->avatarLimit) << "\n";
        io.out << "  mock-up: " << l->preview.width() << "x" << l->preview.height() << ", header window "
               << rectText(l->headerWindow) << ", avatar " << rectText(l->avatar) << " in a frame "
               << rectText(l->avatarFrame) << "\n";
        for (const SafeArea& a : l->safeAreas())
            io.out << "  safe area \"" << a.name << "\": " << rectText(a.rect) << "\n";
    }
    return kExitOk;
}

const Registrar regLayouts("layouts", "layouts [--layout classic|x|linkedin]", &layouts,
    "Lists the profile pages the designer knows with their sizes, upload limits and safe areas.");

} // namespace

} // namespace corvane::cli
