#pragma once

// Picture operations the document commands share: reading a picture file,
// the fine resampler, and the size a resize asks for.

#include "imaging/bitmap.h"

#include <QSize>
#include <QString>

namespace corvane {

// The picture resampler of resizing and scaling for resizing and scaling (fine
// Mitchell-Netravali cubic, both enlarging and reducing).
Bitmap resampleFine(const Bitmap& src, QSize size);

// Reads a picture file for the document. A file that cannot be decoded gives
// an empty bitmap and one message naming the file.
Bitmap readPicture(const QString& path, QString* error);

// The size a resize asks for: with keepAspect the picture is fitted inside
// `wanted` (factor = the smaller of the two ratios, sides rounded), otherwise
// exactly `wanted`.
QSize resizeTarget(QSize now, QSize wanted, bool keepAspect);

} // namespace corvane
