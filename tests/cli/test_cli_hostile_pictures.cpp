// Hostile picture files given to the commands that read pictures from
// outside, and to the designer's cover and layer loads: each is refused with
// a message naming the file and what is wrong, quickly and without touching
// memory for what its header claims; nothing is written, the document stays
// as it was.
#include "app/cover_commands.h"
#include "app/document.h"
#include "app/layer_commands.h"
#include "app/template_io.h"

#include "support/png_bytes.h"
#include "support/test_support.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QByteArray png(quint32 w, quint32 h, const QByteArray& raw, const QByteArray& before = {})
{
    // Builds a PNG byte by byte: the signature, an IHDR with the given width and height, optional
    // chunks, one IDAT and an IEND. The pixel data need not fit the header, which lets cases claim
    // sizes their data cannot fill. qCompress prefixes a 4-byte length of the uncompressed data;
    // mid(4) drops it, leaving the bare zlib stream.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) +
           test::chunk("IHDR", test::be32(w) + test::be32(h) + QByteArray("\x08\x06\0\0\0", 5)) + before +
           test::chunk("IDAT", qCompress(raw, 9).mid(4)) + test::chunk("IEND", {});
}

QByteArray jpeg(const QImage& image)
{
    // Encodes the image as JPEG at quality 90 into memory, without touching disk.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.write(image);
    return bytes;
}

// A small noisy JPEG whose frame header claims width x height: about 2 KB
// of scan data for a picture that would need hundreds of megabytes.
QByteArray jpegClaiming(int width, int height, bool grey)
{
    // Pseudo-random pixels keep the JPEG from compressing well, so the scan data is genuine for a
    // 64x48 picture only.
    QImage noise(64, 48, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    quint32 k = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            k = k * 1103515245u + 12345u;
            noise.setPixel(x, y, grey ? (k >> 24) : (0xFF000000u | (k >> 8)));
        }
    QByteArray bytes = jpeg(noise);
    // This is the first baseline frame marker. After its 2 marker bytes, 2 length bytes and 1
    // precision byte come height and then width, each 16-bit big-endian. Offsets 5..8 overwrite
    // those dimensions and leave the scan data alone.
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width);
    return bytes;
}

} // namespace

TEST(HostilePictures, AreRefusedByEveryCommandWithTheFileAndTheReason)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");
    // A text chunk claiming 1.8 GB in a 71-byte picture.
    const QByteArray good = png(4, 4, QByteArray(4 * 17, '\x10'));
    // Keeps the signature and IHDR (8 + 25 bytes) and the final 12-byte IEND, and puts the crafted
    // text chunk in place of the image data.
    const QByteArray zTXt = good.left(33) + QByteArray("\x6B\x49\xD2\x00zTXtComment\0\0x\x9c\x03\0\0\0\0\x01", 22) +
                            good.right(12);
    QImage photo(48, 32, QImage::Format_RGB32);
    photo.fill(0xFF336699);
    const QByteArray goodJpeg = jpeg(photo);

    struct Case {
        const char* label;
        QByteArray bytes;
        QStringList command; // IN is the hostile file, OUT the output
        const char* message;
    } cases[] = {
        {"JPEG claiming 20000 x 20000", jpegClaiming(20000, 20000, false), {"avatar", "IN", "OUT"},
         "the JPEG picture cannot be read (the data ends before the picture does)"},
        {"grey JPEG claiming 20000 x 20000", jpegClaiming(20000, 20000, true), {"compose", "OUT", "IN"},
         "the JPEG picture cannot be read (the data ends before the picture does)"},
        {"JPEG claiming more than allowed", jpegClaiming(30000, 30000, false), {"social", "OUT", "--icon", "IN"},
         "the picture claims 30000 x 30000 pixels, which is empty or too large"},
        {"JPEG cut short", goodJpeg.left(goodJpeg.size() * 2 / 3), {"filter", "grayscale", "IN", "OUT"},
         "the data ends before the picture does"},
        {"PNG text chunk bomb", zTXt, {"rotate", "IN", "OUT", "--angle", "90"},
         "the PNG picture cannot be read (the chunk zTXt claims 1800000000 bytes, but only 22 bytes"},
        {"PNG claiming 20000 x 20000", png(20000, 20000, QByteArray(1 << 20, '\0')), {"fill", "texture", "IN", "--size", "8x8", "OUT"},
         "the image data is too short for the picture"},
        {"PNG with endless image data", png(64, 64, QByteArray(64 << 20, '\0')), {"social", "OUT", "--bar", "IN"},
         "the image data holds more than the picture"},
        {"PNG cut short", good.left(good.size() - 20), {"avatar", "IN", "OUT"}, "the PNG picture cannot be read"},
        {"PNG with too few rows", png(64, 64, QByteArray(60 * 257, '\0')), {"compose", "OUT", "IN"},
         "the image data ends early"},
        {"GIF claiming 20000 x 20000",
         QByteArray("GIF89a\x20\x4E\x20\x4E\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\x20\x4E\x20\x4E\0\x02\x02\x44\x01\0;", 35),
         {"compose", "OUT", "IN"}, "the picture claims 20000 x 20000 pixels, far more than its 35 bytes can hold"},
        {"a folder", {}, {"avatar", "DIR", "OUT"}, "this is a folder, not a picture file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case writes its own file, named by its index in the array.
        const QString in = dir.filePath(QStringLiteral("hostile-%1").arg(&c - cases));
        test::writeFile(in, c.bytes);
        QStringList args = c.command;
        args.replaceInStrings(QStringLiteral("IN"), in).replaceInStrings(QStringLiteral("OUT"), out);
        args.replaceInStrings(QStringLiteral("DIR"), dir.path());
        QElapsedTimer timer;
        timer.start();
        const auto r = test::runCli(args);
        EXPECT_EQ(r.code, 1) << r.out.toStdString();
        // Messages quote the path, so the test looks for it between double quotes.
        const QString named = QStringLiteral("\"%1\"").arg(c.command.contains("DIR") ? dir.path() : in);
        EXPECT_TRUE(r.err.contains(named)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        // The elapsed milliseconds are recorded in the test report, not asserted.
        RecordProperty(c.label, int(timer.elapsed()));

        // The same file as the cover and as a new layer of a document.
        const QString file = c.command.contains("DIR") ? dir.path() : in;
        Document d;
        d.setCover(test::photoLike(40, 20, 3));
        // A snapshot of the serialised document. Failed loads must leave it byte for byte the
        // same.
        const QByteArray before = templateBytes(d);
        QString error;
        EXPECT_FALSE(loadCover(d, file, &error));
        EXPECT_TRUE(error.contains(named) && error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        error.clear();
        // A failed import must return a negative value. The progress callback always returns true,
        // so any refusal comes from the file check.
        EXPECT_LT(importLayer(d, file, &error, [](qint64, qint64) { return true; }), 0);
        EXPECT_TRUE(error.contains(named) && error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_EQ(templateBytes(d), before);
    }
}
