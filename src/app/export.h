#pragma once

// The two pictures the user uploads to the profile: the header and the avatar.

#include "app/document.h"
#include "imaging/bitmap.h"
#include "imaging/picture_export.h"

#include <QString>

namespace corvane {

// The header: the layout's exported rectangle of the composed document
// (visible layers only; pixels no layer covers are transparent), whatever the
// cover's size and place. The overlay and the avatar are never part of it.
Bitmap exportedHeader(const Document& document);
// The avatar as shown.
inline const Bitmap& exportedAvatar(const Document& document) { return document.AvatarImage; }

// The export command's work for the kind "Cover" or "Avatar". The document
// is not changed.
QString exportDocument(const Document& document, const QString& kind, const QString& path, QString* error = nullptr);

} // namespace corvane
