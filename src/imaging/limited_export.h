#pragma once

// Writing a picture that has to stay under an upload limit.

#include "imaging/bitmap.h"

#include <QByteArray>
#include <QString>

namespace corvane {

struct LimitedWrite {
    QString path;        // the file written; empty when nothing was
    qint64 bytes = 0;    // its size, or the size it would have had
    int quality = -1;    // the JPEG quality chosen (1 to 100); -1 for other formats
    bool overLimit = false;
};

// The picture as a JPEG file of that quality (1 to 100), laid over white.
QByteArray encodeJpeg(const Bitmap& picture, int quality);

// The highest JPEG quality whose file has at most `limit` bytes, with that
// file in `bytes`; -1 (and `bytes` empty) when not even quality 1 fits.
int bestJpegQuality(const Bitmap& picture, qint64 limit, QByteArray* bytes = nullptr);

// Writes the picture by the file name's extension as writeExportPicture does,
// keeping the file at most `limit` bytes (0: no limit, and the file is
// exactly what writeExportPicture writes). A JPEG takes the highest quality
// that fits. Another format whose file would be larger is not written:
// overLimit is set and `error` says how large it would be and that a JPEG
// keeps within the limit. Written to a temporary file and renamed into place.
LimitedWrite writeLimitedPicture(const Bitmap& picture, const QString& path, qint64 limit, QString* error = nullptr);

// "5 MB", "1.5 MB", "800 kB": a byte count as upload pages state it (decimal units).
QString byteSizeText(qint64 bytes);

} // namespace corvane
