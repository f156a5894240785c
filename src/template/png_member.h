#pragma once

// Pictures stored as members of template packages.

#include "imaging/bitmap.h"
#include "template/template_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// PNG bytes of the picture, as encodePng writes them (8 bits per sample,
// true colour, never a palette; RGB without an alpha channel when every pixel
// is opaque, RGBA otherwise). The same picture always gives the same bytes;
// safe to call from several threads at once on different pictures.
// Throws TemplateError for an empty picture or when memory runs out. A large
// picture is written in bands: `progress` gets the rows done (as for
// encodePng) and may stop the encode with WorkCancelled.
QByteArray encodePngMember(const Bitmap& bitmap, const Progress& progress = {});

// encodePngMember for several pictures at once, on the shared worker
// threads; each result is exactly encodePngMember's. Throws the error of the
// first picture (in order) that fails.
std::vector<QByteArray> encodePngMembers(const std::vector<const Bitmap*>& bitmaps);

// The size a PNG claims in its header, read without decoding; none when the
// data does not start with the PNG signature and an IHDR chunk.
std::optional<QSize> pngHeaderSize(QByteArrayView data);

// Decodes a PNG member of any kind into a straight-alpha picture with
// decodePng. Refuses, before allocating anything for the pixels, data that is
// not a PNG, pictures claiming a size of zero or more than kMaxPicturePixels
// and chunks longer than the data. Throws TemplateError "<what>: ..." (`what`
// names the member, e.g. "\"a.cvt\" member \"Avatar.png\""). `progress`
// gets the image data bytes consumed, as for decodePng (WorkCancelled when it
// answers false).
Bitmap decodePngMember(QByteArrayView data, const QString& what, const Progress& progress = {});

struct PngMemberSource {
    QByteArrayView data;
    QString what;
};
// decodePngMember for several members at once, on the shared worker threads.
// Throws the error of the first member (in order) that fails.
//
// With `progress`, the members are decoded away from this thread, which
// meanwhile reports every 50 ms the bytes of the members consumed so far
// (total: the members' sizes); once it answers false every decode stops
// within moments and WorkCancelled is thrown.
std::vector<Bitmap> decodePngMembers(const std::vector<PngMemberSource>& members, const Progress& progress = {});

} // namespace corvane
