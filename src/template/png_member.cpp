#include "template/png_member.h"

#include "imaging/parallel.h"
#include "imaging/png_codec.h"
#include "template/png_chunks.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>
#include <exception>
#include <new>
#include <utility>

namespace corvane {

QByteArray encodePngMember(const Bitmap& bitmap)
{
    if (bitmap.isEmpty())
        throw TemplateError(QStringLiteral("An empty picture cannot be stored"));
    try {
        return encodePng(bitmap);
    } catch (const std::bad_alloc&) {
        throw TemplateError(QStringLiteral("The picture cannot be stored as PNG: not enough memory for %1 x %2 pixels")
                                .arg(bitmap.width())
                                .arg(bitmap.height()));
    }
}

namespace {

// Runs job(i) for every index on the worker threads and rethrows the first
// (lowest index) error afterwards.
template <typename Job>
void forEachInParallel(int count, const Job& job)
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    parallelFor(count, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            try {
                job(i);
            } catch (...) {
                errors[size_t(i)] = std::current_exception();
            }
        }
    });
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

std::vector<QByteArray> encodePngMembers(const std::vector<const Bitmap*>& bitmaps)
{
    std::vector<QByteArray> out(bitmaps.size());
    forEachInParallel(int(bitmaps.size()), [&](int i) { out[size_t(i)] = encodePngMember(*bitmaps[size_t(i)]); });
    return out;
}

std::vector<Bitmap> decodePngMembers(const std::vector<PngMemberSource>& members)
{
    std::vector<Bitmap> out(members.size());
    forEachInParallel(int(members.size()), [&](int i) {
        out[size_t(i)] = decodePngMember(members[size_t(i)].data, members[size_t(i)].what);
    });
    return out;
}

std::optional<QSize> pngHeaderSize(QByteArrayView data)
{
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() < 8 + 8 + 13 || std::memcmp(data.data(), signature, 8) != 0)
        return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(data.data());
    const auto be32 = [&](int at) {
        return (quint32(u[at]) << 24) | (quint32(u[at + 1]) << 16) | (quint32(u[at + 2]) << 8) | quint32(u[at + 3]);
    };
    if (be32(8) != 13 || std::memcmp(u + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const quint32 w = be32(16), h = be32(20);
    constexpr quint32 limit = 0x7FFFFFFF;
    return QSize(int(qMin(w, limit)), int(qMin(h, limit)));
}

Bitmap decodePngMember(QByteArrayView data, const QString& what)
{
    const std::optional<QSize> size = pngHeaderSize(data);
    if (!size)
        throw TemplateError(QStringLiteral("%1: not a PNG picture").arg(what));
    if (size->isEmpty() || qint64(size->width()) * size->height() > kMaxPicturePixels)
        throw TemplateError(QStringLiteral("%1: the picture claims %2 x %3 pixels, which is empty or too large")
                                .arg(what)
                                .arg(size->width())
                                .arg(size->height()));
    checkPngChunks(data, what);
    PngDecodeResult decoded = decodePng(data);
    if (decoded.status == PngDecodeStatus::Decoded)
        return std::move(decoded.bitmap);
    if (decoded.status == PngDecodeStatus::Failed)
        throw TemplateError(QStringLiteral("%1: the PNG picture cannot be read (%2)").arg(what, decoded.problem));

    // Other kinds of PNG: Qt's reader.
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // Enough for the largest picture allowed, 8 bytes per pixel (16-bit PNGs).
    reader.setAllocationLimit(int(kMaxPicturePixels * 8 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw TemplateError(QStringLiteral("%1: the PNG picture cannot be read (%2)").arg(what, reader.errorString()));
    if (image.size() != *size)
        throw TemplateError(QStringLiteral("%1: the PNG picture is damaged").arg(what));
    return Bitmap(std::move(image));
}

} // namespace corvane
