#include "imaging/bitmap.h"

#include "imaging/jpeg_reader.h"
#include "imaging/page_memory.h"
#include "imaging/png_codec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace corvane {

Bitmap::Bitmap(int width, int height)
{
    if (width > 0 && height > 0) {
        m_image = QImage(width, height, QImage::Format_ARGB32);
        if (m_image.isNull())
            throw std::bad_alloc();
        m_image.fill(0);
    }
}

Bitmap::Bitmap(int width, int height, Pixel fill) : Bitmap(width, height)
{
    this->fill(fill);
}

Bitmap::Bitmap(const QImage& image)
{
    if (image.isNull())
        return;
    m_image = image.format() == QImage::Format_ARGB32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    if (m_image.isNull())
        throw std::bad_alloc();
}

Bitmap::Bitmap(QImage&& image)
{
    if (image.isNull())
        return;
    // RGB32 holds alpha 255 in exactly the ARGB32 layout: the pixels are kept
    // as they are (a picture nobody else shares is not copied).
    if (image.format() == QImage::Format_RGB32)
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    if (image.format() == QImage::Format_ARGB32)
        m_image = std::move(image);
    else
        m_image = image.convertToFormat(QImage::Format_ARGB32);
    if (m_image.isNull())
        throw std::bad_alloc();
}

void Bitmap::fill(Pixel p)
{
    if (isEmpty())
        return;
    uint32_t v;
    std::memcpy(&v, &p, 4);
    m_image.fill(v);
}

Bitmap Bitmap::copy(const QRect& r) const
{
    Bitmap out(r.width(), r.height());
    if (out.isEmpty())
        return out;
    const QRect src = r.intersected(rect());
    for (int y = src.top(); y <= src.bottom(); ++y)
        std::memcpy(out.row(y - r.top()) + (src.left() - r.left()), row(y) + src.left(), size_t(src.width()) * 4);
    return out;
}

void Bitmap::flipHorizontal()
{
    for (int y = 0; y < height(); ++y) {
        Pixel* p = row(y);
        std::reverse(p, p + width());
    }
}

void Bitmap::flipVertical()
{
    for (int y = 0; y < height() / 2; ++y)
        std::swap_ranges(row(y), row(y) + width(), row(height() - 1 - y));
}

Bitmap Bitmap::rotatedClockwise() const
{
    Bitmap out(height(), width());
    const int h = height();
    for (int y = 0; y < h; ++y) {
        const Pixel* s = row(y);
        for (int x = 0; x < width(); ++x)
            out.row(x)[h - 1 - y] = s[x];
    }
    return out;
}

Bitmap Bitmap::rotatedCounterClockwise() const
{
    Bitmap out(height(), width());
    const int w = width();
    for (int y = 0; y < height(); ++y) {
        const Pixel* s = row(y);
        for (int x = 0; x < w; ++x)
            out.row(w - 1 - x)[y] = s[x];
    }
    return out;
}

namespace {

// Pictures of the kinds the program does not read itself (BMP, GIF ...): Qt's
// reader, the size it finds in the header checked first.
Bitmap readWithQt(QByteArrayView data, const char* format, const QString& what, QString* error)
{
    QByteArray bytes = QByteArray::fromRawData(data.data(), data.size());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    const QSize sz = reader.size();
    if (sz.isValid() && qint64(sz.width()) * sz.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("%1: the picture is too large (%2 x %3 pixels)").arg(what).arg(sz.width()).arg(sz.height());
        return {};
    }
    // Qt's readers allocate the whole picture first: a size that no data of
    // this length can fill (even the best packed, run-length or LZW) is
    // refused before that.
    if (sz.isValid() && qint64(sz.width()) * sz.height() * 4 > (qint64(16) << 20) + qint64(data.size()) * 16384) {
        if (error)
            *error = QStringLiteral("%1: the picture claims %2 x %3 pixels, far more than its %4 bytes can hold")
                         .arg(what)
                         .arg(sz.width())
                         .arg(sz.height())
                         .arg(data.size());
        return {};
    }
    QImage img;
    if (!reader.read(&img) || img.isNull()) {
        if (error)
            *error = QStringLiteral("%1: the picture cannot be read (%2)").arg(what, reader.errorString());
        return {};
    }
    return Bitmap(std::move(img));
}

bool startsAsPng(QByteArrayView data)
{
    return data.size() >= 8 && std::memcmp(data.data(), "\x89PNG\r\n\x1A\n", 8) == 0;
}

// Every picture from outside comes through here: PNG and JPEG by our own
// readers, which check the header's size, every length and the data's end
// before and while decoding; other kinds by Qt's. `progress` gets the bytes
// of the data consumed.
Bitmap decodePicture(QByteArrayView data, const char* format, const QString& what, QString* error,
                     const Progress& progress, const QByteArray& suffix = {})
{
    const QByteArrayView kind(format ? format : "");
    if (kind == "png" || (kind.isEmpty() && startsAsPng(data))) {
        PngReadOptions options;
        options.progress = progress;
        PngDecodeResult r = decodePng(data, options);
        if (r.status == PngDecodeStatus::Decoded)
            return std::move(r.bitmap);
        if (error)
            *error = QStringLiteral("%1: the PNG picture cannot be read (%2)").arg(what, r.problem);
        return {};
    }
    if (kind == "jpg" || kind == "jpeg" || (kind.isEmpty() && looksLikeJpeg(data))) {
        JpegDecodeResult r = decodeJpeg(data, kMaxPicturePixels, progress);
        if (r.decoded)
            return std::move(r.bitmap);
        if (error)
            *error = QStringLiteral("%1: the JPEG picture cannot be read (%2)").arg(what, r.problem);
        return {};
    }
    // Kinds Qt cannot tell by their content (TGA ...) by the file name's suffix.
    Bitmap b = readWithQt(data, format ? format : suffix.isEmpty() ? nullptr : suffix.constData(), what, error);
    reportProgress(progress, data.size(), data.size());
    return b;
}

} // namespace

Bitmap Bitmap::load(const QString& path, QString* error, const Progress& progress)
{
    const QString what = QStringLiteral("\"%1\"").arg(path);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(what, why);
        return Bitmap();
    };
    const QFileInfo info(path);
    if (info.isDir())
        return fail(QStringLiteral("this is a folder, not a picture file"));
    if (!info.exists())
        return fail(QStringLiteral("there is no such file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the picture cannot be read (%1)").arg(file.errorString()));
    // Read in pieces (the first half of the progress, in bytes of the file),
    // then decoded (the second half, by the bytes the decoder has consumed).
    const qint64 size = file.size();
    QByteArray data;
    try {
        data.resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("there is not enough memory to read the file (%1 bytes)").arg(size));
    }
    constexpr qint64 kPiece = qint64(4) << 20;
    const qint64 half = size / 2;
    for (qint64 done = 0; done < size;) {
        const qint64 n = file.read(data.data() + done, std::min(kPiece, size - done));
        if (n <= 0)
            return fail(QStringLiteral("the picture cannot be read (%1)")
                            .arg(n < 0 ? file.errorString() : QStringLiteral("the file ended early")));
        done += n;
        reportProgress(progress, done * half / std::max<qint64>(1, size), size);
    }
    Progress decoding;
    if (progress)
        decoding = [&](qint64 done, qint64 total) {
            return progress(half + (total > 0 ? done * (size - half) / total : size - half), size);
        };
    Bitmap b = decodePicture(data, nullptr, what, error, decoding, info.suffix().toLower().toLatin1());
    reportProgress(progress, size, size);
    return b;
}

Bitmap Bitmap::fromData(const QByteArray& data, const char* format, QString* error)
{
    return decodePicture(data, format, QStringLiteral("picture data"), error, {});
}

bool Bitmap::save(const QString& path, QString* error) const
{
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        if (error)
            *error = QStringLiteral("\"%1\": no picture writer for the extension \"%2\"").arg(path, QString::fromLatin1(format));
        return false;
    }
    if (isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\": the picture is empty").arg(path);
        return false;
    }
    // Encoded in memory, then written beside the target and renamed into
    // place: a failed write never leaves a half-written file or destroys the
    // previous one, and the write that fails tells why (a full disk, say).
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        QImage img = m_image;
        if (format == "jpg" || format == "jpeg") {
            writer.setQuality(90);
            img = m_image.convertToFormat(QImage::Format_RGB32);
        }
        if (!writer.write(img)) {
            if (error)
                *error = QStringLiteral("\"%1\": the picture cannot be written (%2)").arg(path, writer.errorString());
            return false;
        }
    }
    QSaveFile file(path);
    const auto fail = [&](const QString& why) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("\"%1\": cannot be written (%2)").arg(path, why);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    // A short write says nothing of why; the next one fails with the reason.
    for (qsizetype done = 0; done < encoded.size();) {
        const qint64 n = file.write(encoded.constData() + done, encoded.size() - done);
        if (n <= 0)
            return fail(file.errorString());
        done += qsizetype(n);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool Bitmap::operator==(const Bitmap& o) const
{
    if (size() != o.size())
        return false;
    for (int y = 0; y < height(); ++y)
        if (std::memcmp(row(y), o.row(y), size_t(width()) * 4) != 0)
            return false;
    return true;
}

} // namespace corvane
