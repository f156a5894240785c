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
// Throws TemplateError for an empty picture or when memory runs out.
QByteArray encodePngMember(const Bitmap& bitmap);

// encodePngMember for several pictures at once, on the shared worker
// threads; each result is exactly encodePngMember's. Throws the error of the
// first picture (in order) that fails.
std::vector<QByteArray> encodePngMembers(const std::vector<const Bitmap*>& bitmaps);

// The size a PNG claims in its header, read without decoding; none when the
// data does not start with the PNG signature and an IHDR chunk.
std::optional<QSize> pngHeaderSize(QByteArrayView data);

// Decodes a PNG member into a straight-alpha picture: the common kind
// (8-bit RGB or RGBA, what encodePngMember writes) with decodePng, any other
// kind with Qt's reader. Refuses, before allocating anything for the pixels,
// data that is not a PNG and pictures claiming a size of zero or more than
// kMaxPicturePixels. Throws TemplateError "<what>: ..." (`what` names the
// member, e.g. "\"a.cvt\" member \"Avatar.png\"").
Bitmap decodePngMember(QByteArrayView data, const QString& what);

struct PngMemberSource {
    QByteArrayView data;
    QString what;
};
// decodePngMember for several members at once, on the shared worker threads.
// Throws the error of the first member (in order) that fails.
std::vector<Bitmap> decodePngMembers(const std::vector<PngMemberSource>& members);

} // namespace corvane
