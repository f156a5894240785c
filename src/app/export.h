#pragma once

// The two pictures the user uploads to the profile: the header and the avatar.

#include "app/document.h"
#include "imaging/bitmap.h"
#include "imaging/limited_export.h"
#include "imaging/picture_export.h"

#include <QString>

namespace corvane {

// The header: the layout's exported rectangle of the composed document
// (visible layers only; pixels no layer covers are transparent), whatever the
// cover's size and place. The overlay and the avatar are never part of it.
Bitmap exportedHeader(const Document& document);
// The avatar as shown.
inline const Bitmap& exportedAvatar(const Document& document) { return document.AvatarImage; }

// The avatar as the page shows it: a circle at the avatar's size, its corners
// transparent (for a look before uploading; pages take the square file).
Bitmap roundAvatarPreview(const Document& document);

inline const QString kExportCover = QStringLiteral("Cover");
inline const QString kExportAvatar = QStringLiteral("Avatar");
inline const QString kExportRoundAvatar = QStringLiteral("Round Avatar");

// The export command's work for the kind "Cover", "Avatar" or "Round Avatar".
// Header and avatar keep within the layout's upload limits (none for the
// classic layout, whose files are written as ever): a JPEG takes the highest
// quality that fits, another format that would not fit is not written and
// `report` says so (the window then offers a JPEG). The document is not
// changed. Returns the name written, or an empty string.
QString exportDocument(const Document& document, const QString& kind, const QString& path, QString* error = nullptr,
                       LimitedWrite* report = nullptr);

} // namespace corvane
