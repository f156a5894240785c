/*
 * Produces the export pictures of a Document. It writes the one chosen by the kind name through
 * writeLimitedPicture, using the layout's upload limit for the header and the avatar.
 */
#include "app/export.h"

#include "imaging/round_avatar.h"

namespace corvane {

Bitmap exportedHeader(const Document& document)
{
    // Only the layout's exported header rectangle of the flattened stack is kept.
    return FlattenStack(document.DocumentLayers, document.layout().exportedHeader);
}

Bitmap roundAvatarPreview(const Document& document)
{
    return RoundAvatar(document.AvatarImage, document.layout().avatarSize());
}

QString exportDocument(const Document& document, const QString& kind, const QString& path, QString* error,
                       LimitedWrite* report)
{
    const ProfileLayout& layout = document.layout();
    LimitedWrite written;
    // An unknown kind writes nothing, and `written` stays default-constructed; its path is what
    // gets returned and reported.
    if (kind == kExportCover)
        written = writeLimitedPicture(exportedHeader(document), path, layout.headerLimit, error);
    else if (kind == kExportAvatar)
        written = writeLimitedPicture(exportedAvatar(document), path, layout.avatarLimit, error);
    else if (kind == kExportRoundAvatar)
        written = writeLimitedPicture(roundAvatarPreview(document), path, 0, error);
    else if (error)
        *error = QStringLiteral("unknown export kind \"%1\"").arg(kind);
    // The report is filled even when nothing was written.
    if (report)
        *report = written;
    return written.path;
}

} // namespace corvane
