#pragma once

// PNG pictures written and read by our own code around libdeflate: the
// common kind (8 bits per sample, true colour with or without alpha, not
// interlaced) quickly and exactly; other kinds are left to the caller, who
// hands them to QImageReader.

#include "imaging/bitmap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace corvane {

// PNG bytes of the picture: 8 bits per sample, true colour (never a palette),
// RGB when every pixel is opaque, RGBA otherwise, not interlaced, one image
// data chunk. Each band of rows gets the row filter that makes its bytes the
// least varied (judged on a sample of its rows); pictures of up to a million
// pixels are compressed harder, larger ones at the fastest level, where the
// harder levels gain little on photos. The same picture always gives the same
// bytes, whatever the number of threads. Rows are filtered on the shared
// worker threads. An empty picture gives an empty array. Throws
// std::bad_alloc when memory runs out.
//
// `filter` other than Adaptive puts every row through that one PNG filter.
enum class PngFilter { None, Sub, Up, Average, Paeth, Adaptive };
QByteArray encodePng(const Bitmap& bitmap, PngFilter filter = PngFilter::Adaptive);

enum class PngDecodeStatus {
    Decoded,    // `bitmap` holds the picture
    NotHandled, // a PNG of another kind (palette, grey, 16 bits, interlaced,
                // colour key ...) or with something only a full reader judges;
                // nothing was allocated for its pixels
    Failed,     // not readable: `problem` says why
};

struct PngDecodeResult {
    PngDecodeStatus status = PngDecodeStatus::NotHandled;
    Bitmap bitmap;
    QString problem;
};

// Decodes a PNG of the common kind into a straight-alpha picture. Every
// length and offset is checked against the data; nothing is allocated for
// pixels before the header's size (at most `maxPixels`, never zero) and the
// amount of image data have been found plausible. The chunks a picture is
// made of (header, image data) must have correct check sums; the end chunk
// must be present. A PNG whose image data holds more than the picture is
// NotHandled (a full reader may accept it).
PngDecodeResult decodePng(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels);

} // namespace corvane
