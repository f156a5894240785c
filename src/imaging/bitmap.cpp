#include "imaging/bitmap.h"

#include "imaging/page_memory.h"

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

static Bitmap readFrom(QImageReader& reader, const QString& what, QString* error)
{
    const QSize sz = reader.size();
    if (sz.isValid() && qint64(sz.width()) * sz.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("%1: the picture is too large (%2 x %3 pixels)").arg(what).arg(sz.width()).arg(sz.height());
        return {};
    }
    QImage img;
    // A large 32-bit picture is read into memory taken as page_memory.h
    // describes (the reader fills a picture of the right size and format).
    const QImage::Format format = reader.imageFormat();
    if (sz.isValid() && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32) &&
        qint64(sz.width()) * sz.height() * 4 >= qint64(kLargeBlockBytes)) {
        try {
            Bitmap target = bitmapForOverwrite(sz.width(), sz.height());
            img = std::move(target.image());
            img.reinterpretAsFormat(format);
        } catch (const std::bad_alloc&) {
            // the reader allocates its own picture, or reports that it cannot
        }
    }
    if (!reader.read(&img) || img.isNull()) {
        if (error)
            *error = QStringLiteral("%1: the picture cannot be read (%2)").arg(what, reader.errorString());
        return {};
    }
    return Bitmap(std::move(img));
}

namespace {

// A picture file that tells how much of it the decoder has read: decoders
// read as they decode, so this is how far the decoding has come. A read
// fails once the progress answers false.
class ProgressFile : public QFile {
public:
    ProgressFile(const QString& path, const Progress& progress) : QFile(path), m_progress(progress) {}
    bool cancelled() const { return m_cancelled; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (m_cancelled)
            return -1;
        const qint64 n = QFile::readData(data, maxSize);
        // The reader looks at the header first and goes back: the furthest byte read counts.
        m_furthest = std::max(m_furthest, std::min(pos() + n, size()));
        if (n > 0 && !m_progress(m_furthest, size())) {
            m_cancelled = true;
            return -1;
        }
        return n;
    }

private:
    const Progress& m_progress;
    qint64 m_furthest = 0;
    bool m_cancelled = false;
};

} // namespace

Bitmap Bitmap::load(const QString& path, QString* error, const Progress& progress)
{
    const QString what = QStringLiteral("\"%1\"").arg(path);
    if (!progress) {
        QImageReader reader(path);
        reader.setAutoTransform(false);
        return readFrom(reader, what, error);
    }
    ProgressFile file(path, progress);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("%1: the picture cannot be read (%2)").arg(what, file.errorString());
        return {};
    }
    Bitmap b;
    {
        QImageReader reader(&file);
        reader.setAutoTransform(false);
        b = readFrom(reader, what, error);
    }
    if (file.cancelled())
        throw WorkCancelled();
    reportProgress(progress, file.size(), file.size());
    return b;
}

Bitmap Bitmap::fromData(const QByteArray& data, const char* format, QString* error)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    return readFrom(reader, QStringLiteral("picture data"), error);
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
