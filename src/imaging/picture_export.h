#pragma once

// Writing a picture to the file the user names, by its extension.

#include "imaging/bitmap.h"

#include <QString>

namespace corvane {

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

} // namespace corvane
