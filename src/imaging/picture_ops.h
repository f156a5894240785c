#pragma once

// Picture operations the document commands share: reading a picture file,
// the fine resampler, and the size a resize asks for.

#include "imaging/bitmap.h"
#include "imaging/progress.h"

#include <QSize>
#include <QString>

namespace corvane {

// The picture resampler of resizing and scaling for resizing and scaling (fine
// Mitchell-Netravali cubic, both enlarging and reducing).
// With `progress`, it reports the rows done and stops (WorkCancelled) when it
// answers false.
Bitmap resampleFine(const Bitmap& src, QSize size, const Progress& progress = {});

// Reads a picture file for the document. A file that cannot be decoded gives
// an empty bitmap and one message naming the file. With `progress`, it
// reports how far the reading has come and stops (WorkCancelled) when it
// answers false.
Bitmap readPicture(const QString& path, QString* error, const Progress& progress = {});

// The size a resize asks for: with keepAspect the picture is fitted inside
// `wanted` (factor = the smaller of the two ratios, sides rounded), otherwise
// exactly `wanted`.
QSize resizeTarget(QSize now, QSize wanted, bool keepAspect);

} // namespace corvane
