#pragma once

// The two pictures the user uploads to the profile: the header and the avatar.

#include "app/document.h"
#include "imaging/bitmap.h"

#include <QString>

namespace corvane {

// The header: the layout's exported rectangle of the composed document
// (visible layers only; pixels no layer covers are transparent), whatever the
// cover's size and place. The overlay and the avatar are never part of it.
Bitmap exportedHeader(const Document& document);
// The avatar as shown.
inline const Bitmap& exportedAvatar(const Document& document) { return document.AvatarImage; }

// The file name a picture is written to: a name without extension gets ".png".
QString exportFileName(const QString& path);

// Empty when a picture can be written under that name (after exportFileName);
// otherwise the message saying that no picture writer takes its extension.
QString exportWriterError(const QString& path);

// Writes a picture by the extension of the file name: ".png" as PNG with its
// alpha channel, ".bmp" as BMP, ".jpg"/".jpeg" as JPEG (both composed over
// opaque white, as they hold no transparency); a name without
// extension gets ".png". An extension with no writer, or a file that cannot
// be written, is an error: nothing is written (a previous file stays as it
// was) and `error` says what is wrong. Returns the name written, or an empty
// string on failure.
QString writeExportPicture(const Bitmap& picture, const QString& path, QString* error = nullptr);

// The export command's work for the kind "Cover" or "Avatar". The document
// is not changed.
QString exportDocument(const Document& document, const QString& kind, const QString& path, QString* error = nullptr);

} // namespace corvane
