#pragma once

// Writing a picture to a file of the format its name chooses: formats
// without transparency get the picture over white.

#include "imaging/bitmap.h"

#include <QString>

namespace corvane {

// Whether a picture written under that name keeps its transparency: PNG,
// TIFF, WebP and icon files do; BMP, JPEG and the other formats do not.
bool keepsTransparency(const QString& path);

// The picture composed over an opaque white ground, as the preview composes
// layers: opaque pixels stay as they are, transparent ones become white.
Bitmap overWhite(const Bitmap& picture);

// Writes the picture by the file name's extension (Bitmap::save), laid over
// white first when the format holds no transparency, so that a transparent
// area never comes out black. On failure nothing is written and `error` says
// why.
bool writePictureFile(const Bitmap& picture, const QString& path, QString* error = nullptr);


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
