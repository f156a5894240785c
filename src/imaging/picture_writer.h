#pragma once

// Writing a picture to a file of a format chosen by the file name.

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

} // namespace corvane
