#pragma once

// PNG pictures written and read by our own code around libdeflate and zlib:
// written as 8-bit true colour, read in every kind PNG has.

#include "imaging/bitmap.h"
#include "imaging/progress.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace corvane {

// PNG bytes of the picture: 8 bits per sample, true colour (never a palette),
// RGB when every pixel is opaque, RGBA otherwise, not interlaced, one image
// data chunk (one per piece for a picture written in pieces). Each band of rows gets the row filter that makes its bytes the
// least varied (judged on a sample of its rows); pictures of up to a million
// pixels are compressed harder, larger ones at the fastest level, where the
// harder levels gain little on photos. The same picture always gives the same
// bytes, whatever the number of threads. An empty picture gives an empty
// array. Throws std::bad_alloc when memory runs out.
//
// Pictures whose filtered rows take at most `oneShotBytes` are filtered whole
// and compressed in one go (the quickest way); larger ones are filtered and
// compressed a few bands of rows at a time, on the shared worker threads, so
// that the memory they need beside the picture is a few megabytes and, for
// encodePng, their compressed bytes. The image data is then one zlib stream made of pieces
// compressed side by side, each on its own (no shared dictionary).
//
// `filter` other than Adaptive puts every row through that one PNG filter.
enum class PngFilter { None, Sub, Up, Average, Paeth, Adaptive };

struct PngWriteOptions {
    PngFilter filter = PngFilter::Adaptive;
    // Called on the encoding thread with the rows done so far and the
    // picture's height, after every few bands of a picture written in bands
    // (and with no rows done while it is looked at for transparency; not at
    // all for one compressed in one go); answering false stops the encode
    // with WorkCancelled.
    Progress progress;
    size_t oneShotBytes = size_t(16) << 20;
    // Rows written in bands are compressed in pieces of whole bands of at
    // least this many bytes, side by side.
    size_t pieceBytes = size_t(4) << 20;
};
QByteArray encodePng(const Bitmap& bitmap, const PngWriteOptions& options);
// Receives a PNG's bytes in order, as they are made.
using PngSink = std::function<void(const uint8_t* bytes, size_t n)>;
// encodePng's bytes handed to `sink` as they are made: a large picture's
// image data goes in several chunks, one per group of pieces compressed side
// by side, so that its compressed bytes are never held together. Nothing for
// an empty picture.
void encodePngTo(const Bitmap& bitmap, const PngWriteOptions& options, const PngSink& sink);
inline QByteArray encodePng(const Bitmap& bitmap, PngFilter filter = PngFilter::Adaptive)
{
    PngWriteOptions options;
    options.filter = filter;
    return encodePng(bitmap, options);
}

enum class PngDecodeStatus {
    Decoded, // `bitmap` holds the picture
    Failed,  // not readable: `problem` says why
};

struct PngDecodeResult {
    PngDecodeStatus status = PngDecodeStatus::Failed;
    Bitmap bitmap;
    QString problem;
};

struct PngReadOptions {
    // Largest picture accepted (width x height, never zero).
    qint64 maxPixels = kMaxPicturePixels;
    // Called on the decoding thread with the image data bytes consumed so far
    // and their total; answering false stops the decode with WorkCancelled.
    Progress progress;
    // Image data that inflates to at most this many bytes is inflated in one
    // go (the quickest way); larger is inflated row by row as it is read, so
    // that the decode can be stopped at any time.
    size_t oneShotBytes = size_t(16) << 20;
};

// Decodes a PNG of any kind (grey, true colour, palette, with or without
// alpha, 1 to 16 bits per sample, interlaced or not) into a straight-alpha
// picture: 16-bit samples become round(v * 255 / 65535), a colour key makes
// the pixels holding it (compared at the picture's own depth) transparent,
// and a palette index beyond the palette is opaque black. Gamma and colour
// profiles are not applied.
//
// Every length and offset is checked against the data; nothing is allocated
// for pixels before the header's size (at most `maxPixels`) and the amount of
// image data have been found plausible, and the picture's memory is written
// only as rows arrive. The chunks the picture is made of must be intact
// (check sums included) and the end chunk present. Image data that inflates
// to more than the picture, or to less, is refused: the decode never reads
// past the picture's last row, so its time is bounded by the picture's size.
PngDecodeResult decodePng(QByteArrayView data, const PngReadOptions& options);
inline PngDecodeResult decodePng(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels)
{
    PngReadOptions options;
    options.maxPixels = maxPixels;
    return decodePng(data, options);
}

} // namespace corvane
