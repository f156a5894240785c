#pragma once

// JPEG pictures read with libjpeg, checked as every picture from outside is.

#include "imaging/bitmap.h"
#include "imaging/progress.h"

#include <QByteArrayView>
#include <QString>

namespace corvane {

struct JpegDecodeResult {
    bool decoded = false; // else `problem` says why
    Bitmap bitmap;
    QString problem;
};

// Decodes a JPEG (baseline, progressive, grey, colour or CMYK) into an opaque
// picture. The size in the header is checked against `maxPixels` before
// anything is allocated; rows are written into the picture as they are
// decoded, so that memory touched grows with the data there. Data that ends
// early or is damaged within the image (where a lenient reader would paint
// grey) is refused. A progressive picture keeps all its coefficients until the
// end: they may take at most 16 MiB plus 1024 times the size of the data.
// `progress` gets the bytes of data consumed so far and their total, and
// answering false stops the decode with WorkCancelled.
JpegDecodeResult decodeJpeg(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels, const Progress& progress = {});

// Whether the data starts as a JPEG does (its start-of-image marker).
bool looksLikeJpeg(QByteArrayView data);

} // namespace corvane
