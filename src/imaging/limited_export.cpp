/*
 * Writes a picture to a file that must stay within a byte limit. Formats other than JPEG are
 * encoded once in memory and refused when the result is too large. JPEG is composed over white and
 * re-encoded in a binary search for the highest quality that fits. The chosen bytes go through
 * QSaveFile, so a failed write leaves any earlier file in place; with no limit the work is passed
 * to writeExportPicture.
 */
#include "imaging/limited_export.h"

#include "imaging/picture_export.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace corvane {

namespace {

// Encodes in memory with Qt's image writers. A negative quality keeps the writer's default, and a
// failed encode gives an empty array, which callers treat as failure.
QByteArray encode(const Bitmap& picture, const QByteArray& format, int quality)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(picture.image()))
        return {};
    return out;
}

bool isJpeg(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg");
}

bool writeBytes(const QByteArray& bytes, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("\"%1\": cannot be written (%2)").arg(path, file.errorString());
    // Discards the temporary file, so the target keeps whatever it held before.
    file.cancelWriting();
    return false;
}

} // namespace

QString byteSizeText(qint64 bytes)
{
    // For example, 1,500,000 bytes gives "1.5 MB" with 2 significant digits, and 12,345,678 gives
    // "12.3 MB" with 3.
    if (bytes >= 1'000'000)
        return QStringLiteral("%1 MB").arg(QString::number(bytes / 1e6, 'g', bytes >= 10'000'000 ? 3 : 2));
    if (bytes >= 1'000)
        return QStringLiteral("%1 kB").arg((bytes + 500) / 1000);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QByteArray encodeJpeg(const Bitmap& picture, int quality)
{
    const Bitmap ground = overWhite(picture);
    return encode(Bitmap(ground.image().convertToFormat(QImage::Format_RGB32)), "jpg", quality);
}

int bestJpegQuality(const Bitmap& picture, qint64 limit, QByteArray* bytes)
{
    if (picture.isEmpty())
        return -1;
    // The picture is flattened and converted once, so every trial encode of the search reuses it.
    const Bitmap ground(overWhite(picture).image().convertToFormat(QImage::Format_RGB32));
    // The file grows with the quality (nearly always): a search for the last
    // quality that fits, keeping the best file seen that does.
    int best = -1;
    QByteArray bestBytes;
    const auto fits = [&](int q) {
        QByteArray file = encode(ground, "jpg", q);
        if (file.isEmpty() || file.size() > limit)
            return false;
        if (q > best) {
            best = q;
            bestBytes = std::move(file);
        }
        return true;
    };
    // If quality 100 fits, no search is needed. Otherwise the binary search runs over 1 to 99:
    // when qualities up to 62 fit, it tries 50, 75, 62, 68, 65 and 63, then stops with best 62.
    // Because best keeps the highest fitting quality seen, the result fits even when sizes are not
    // strictly monotone.
    if (!fits(100)) {
        int lo = 1, hi = 99; // the answer lies in [lo - 1, hi]
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(mid))
                lo = mid + 1;
            else
                hi = mid - 1;
        }
    }
    if (bytes)
        *bytes = best > 0 ? bestBytes : QByteArray();
    return best;
}

LimitedWrite writeLimitedPicture(const Bitmap& picture, const QString& path, qint64 limit, QString* error)
{
    LimitedWrite out;
    // A zero or negative limit means no limit.
    if (limit <= 0) {
        out.path = writeExportPicture(picture, path, error);
        out.bytes = out.path.isEmpty() ? 0 : QFileInfo(out.path).size();
        return out;
    }
    const QString target = exportFileName(path);
    if (const QString e = exportWriterError(target); !e.isEmpty()) {
        if (error)
            *error = e;
        return out;
    }
    if (picture.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\": the picture is empty").arg(target);
        return out;
    }
    QByteArray bytes;
    if (isJpeg(target)) {
        out.quality = bestJpegQuality(picture, limit, &bytes);
        if (out.quality < 0) {
            out.overLimit = true;
            // Quality 1 is encoded only so that bytes and the message can state the smallest size
            // reachable.
            out.bytes = encodeJpeg(picture, 1).size();
            if (error)
                *error = QStringLiteral("\"%1\" would take %2 even at the lowest JPEG quality, more than the %3 "
                                        "the page accepts")
                             .arg(target, byteSizeText(out.bytes), byteSizeText(limit));
            return out;
        }
    } else {
        const QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
        // Formats without alpha are composed over white, as writePictureFile does for them.
        bytes = encode(keepsTransparency(target) ? picture : overWhite(picture), format, -1);
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("\"%1\": the picture cannot be written").arg(target);
            return out;
        }
        if (bytes.size() > limit) {
            out.overLimit = true;
            out.bytes = bytes.size();
            if (error)
                *error = QStringLiteral("\"%1\" would take %2, more than the %3 the page accepts; "
                                        "a JPEG file keeps within it")
                             .arg(target, byteSizeText(out.bytes), byteSizeText(limit));
            return out;
        }
    }
    if (!writeBytes(bytes, target, error))
        return out;
    out.path = target;
    out.bytes = bytes.size();
    return out;
}

} // namespace corvane
