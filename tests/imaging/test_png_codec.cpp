#include "imaging/png_codec.h"

#include "support/test_support.h"

#include <QCryptographicHash>
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include "support/png_bytes.h"
#include "support/png_reference.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvane;

namespace {

// ---- PNG bytes built by hand, independently of the code under test

using test::be32;
using test::chunk;
using test::crc32;

QByteArray ihdr(quint32 w, quint32 h, char depth = 8, char colour = 6, char interlace = 0)
{
    return chunk("IHDR", be32(w) + be32(h) + depth + colour + '\0' + '\0' + interlace);
}

const QByteArray kSignature("\x89PNG\r\n\x1A\n", 8);

// A zlib stream of the bytes (qCompress puts the length in front of it).
QByteArray zlib(const QByteArray& raw)
{
    return qCompress(raw, 6).mid(4);
}

// PNG rows of the picture (RGBA samples), row y with filter filters[y % n],
// each filter computed straight from its definition.
QByteArray filteredRows(const Bitmap& b, const std::vector<int>& filters)
{
    const int w = b.width(), n = w * 4;
    QByteArray out;
    std::vector<int> prev(size_t(n), 0), cur(size_t(n), 0);
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < w; ++x) {
            const Pixel p = b.pixel(x, y);
            cur[size_t(4 * x)] = p.r;
            cur[size_t(4 * x + 1)] = p.g;
            cur[size_t(4 * x + 2)] = p.b;
            cur[size_t(4 * x + 3)] = p.a;
        }
        const int f = filters[size_t(y) % filters.size()];
        out += char(f);
        for (int i = 0; i < n; ++i) {
            const int a = i >= 4 ? cur[size_t(i - 4)] : 0, up = prev[size_t(i)], c = i >= 4 ? prev[size_t(i - 4)] : 0;
            int predicted = 0;
            if (f == 1)
                predicted = a;
            else if (f == 2)
                predicted = up;
            else if (f == 3)
                predicted = (a + up) / 2;
            else if (f == 4) {
                const int p = a + up - c, pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
            }
            out += char(uint8_t(cur[size_t(i)] - predicted));
        }
        prev = cur;
    }
    return out;
}

QImage readWithQt(const QByteArray& png)
{
    QByteArray copy = png;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

QByteArray writeWithQt(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    EXPECT_TRUE(writer.write(image));
    return out;
}

Bitmap decoded(const QByteArray& png)
{
    PngDecodeResult r = decodePng(png);
    EXPECT_EQ(r.status, PngDecodeStatus::Decoded) << r.problem.toStdString();
    return r.bitmap;
}

// A picture with every alpha value and random colours.
Bitmap translucentNoise(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(x * 7 + y)));
    return b;
}

} // namespace

// What we write, Qt reads back pixel for pixel, and so do we: every row
// filter, with and without alpha, at sizes that end a row in mid-word.
TEST(PngCodec, WrittenPicturesReadBackExactlyByQtAndByUs)
{
    const Bitmap photo = test::photoLike(301, 67, 5);
    const std::vector<Bitmap> pictures = {
        photo,
        test::photoLike(1, 1, 2),
        test::photoLike(3, 70, 4), // more than one band of rows
        translucentNoise(37, 23, 1),
        translucentNoise(1, 40, 2),
        Bitmap(5, 3), // fully transparent
        test::photoLike(200, 1, 6),
        translucentNoise(200, 2, 7),
    };
    const PngFilter filters[] = {PngFilter::Adaptive, PngFilter::None, PngFilter::Sub,
                                 PngFilter::Up,       PngFilter::Average, PngFilter::Paeth};
    for (const Bitmap& b : pictures) {
        const bool opaque = b.pixel(0, 0).a == 255;
        for (PngFilter f : filters) {
            SCOPED_TRACE(testing::Message() << b.width() << "x" << b.height() << " filter " << int(f));
            const QByteArray png = encodePng(b, f);
            ASSERT_FALSE(png.isEmpty());
            EXPECT_EQ(png[25], opaque ? 2 : 6) << "colour type";
            const QImage qt = readWithQt(png);
            ASSERT_FALSE(qt.isNull());
            EXPECT_TRUE(Bitmap(qt) == b) << "as Qt reads it";
            EXPECT_TRUE(decoded(png) == b) << "as we read it";
        }
    }
    // Large enough for memory taken straight from the system.
    const Bitmap large = test::photoLike(2100, 1000, 8);
    const QByteArray png = encodePng(large);
    EXPECT_TRUE(Bitmap(readWithQt(png)) == large);
    EXPECT_TRUE(decoded(png) == large);

    EXPECT_EQ(encodePng(photo), encodePng(photo)) << "same picture, same bytes";
    EXPECT_TRUE(encodePng(Bitmap()).isEmpty());
}

// What Qt writes (it chooses among all filters row by row, in many image data
// chunks) and PNGs made by hand with every filter, we read as Qt does.
TEST(PngCodec, ReadsForeignPngsAsQtDoes)
{
    const Bitmap photo = test::photoLike(257, 190, 9);
    const Bitmap noise = translucentNoise(131, 77, 3);
    for (const QImage& image : {photo.image().convertToFormat(QImage::Format_RGB32), noise.image()}) {
        const QByteArray png = writeWithQt(image);
        EXPECT_TRUE(decoded(png) == Bitmap(readWithQt(png)));
    }

    const QByteArray rows = filteredRows(noise, {0, 1, 2, 3, 4, 4, 3, 2, 1});
    const QByteArray stream = zlib(rows);
    const QByteArray head = kSignature + ihdr(131, 77);
    const QByteArray tail = chunk("IEND", {});
    const QByteArray pngs[] = {
        head + chunk("IDAT", stream) + tail,
        // Split over chunks, with ancillary chunks before and after.
        head + chunk("gAMA", be32(45455)) + chunk("IDAT", stream.left(5)) + chunk("IDAT", stream.mid(5, 1000)) +
            chunk("IDAT", {}) + chunk("IDAT", stream.mid(1005)) + chunk("tEXt", QByteArray("Comment\0x", 9)) + tail,
    };
    for (const QByteArray& png : pngs) {
        EXPECT_TRUE(decoded(png) == noise);
        EXPECT_TRUE(Bitmap(readWithQt(png)) == noise);
    }
}

TEST(PngCodec, ReadsOtherKindsAsQtDoes)
{
    const Bitmap photo = test::photoLike(20, 10, 9);
    const QByteArray rgbRows = [&] {
        QByteArray out;
        for (int y = 0; y < 10; ++y) {
            out += '\0';
            for (int x = 0; x < 20; ++x) {
                const Pixel p = photo.pixel(x, y);
                out += char(p.r);
                out += char(p.g);
                out += char(p.b);
            }
        }
        return out;
    }();
    const QByteArray idat = chunk("IDAT", zlib(rgbRows)), end = chunk("IEND", {});
    struct Case {
        const char* label;
        QByteArray png;
    } cases[] = {
        {"grey", writeWithQt(photo.image().convertToFormat(QImage::Format_Grayscale8))},
        {"palette", writeWithQt(photo.image().convertToFormat(QImage::Format_Indexed8))},
        {"16 bits", writeWithQt(photo.image().convertToFormat(QImage::Format_RGBA64))},
        {"colour key", kSignature + ihdr(20, 10, 8, 2) + chunk("tRNS", QByteArray(6, '\0')) + idat + end},
    };
    for (const Case& c : cases) {
        const PngDecodeResult r = decodePng(c.png);
        ASSERT_EQ(r.status, PngDecodeStatus::Decoded) << c.label << ": " << r.problem.toStdString();
        EXPECT_TRUE(test::samePixels(r.bitmap, test::readPngWithQt(c.png))) << c.label;
    }
    EXPECT_TRUE(decoded(kSignature + ihdr(20, 10, 8, 2) + idat + end) == photo) << "the same as plain RGB";
}

// Hostile or damaged data: a clear refusal, never a crash, a read outside the
// data or a large allocation.
TEST(PngCodec, RefusesDamagedData)
{
    const Bitmap noise = translucentNoise(19, 11, 4);
    const QByteArray good = encodePng(noise, PngFilter::Paeth);
    const QByteArray head = kSignature + ihdr(19, 11);
    const QByteArray stream = zlib(filteredRows(noise, {4}));
    const QByteArray end = chunk("IEND", {});
    QByteArray badCrc = good;
    badCrc[good.indexOf("IDAT") + 10] = char(badCrc[good.indexOf("IDAT") + 10] ^ 1);
    QByteArray badFilter = filteredRows(noise, {4});
    badFilter[(19 * 4 + 1) * 5] = 5;
    QByteArray corrupt = stream;
    for (int i = 2; i < corrupt.size() - 4; i += 3)
        corrupt[i] = char(corrupt[i] ^ 0x5A);
    QByteArray longChunk = head + chunk("IDAT", stream) + end;
    longChunk.replace(head.size(), 4, be32(0xFFFFFFF0));
    QByteArray damagedHeader = ihdr(19, 11);
    damagedHeader[11] = char(damagedHeader[11] ^ 1);

    struct Case {
        const char* label;
        QByteArray png;
        const char* problem;
    } cases[] = {
        {"text", "not a picture at all, but long enough to be one", "not a PNG picture"},
        {"no header", kSignature + chunk("IDAT", stream) + end, "the header chunk is missing"},
        {"header damaged", kSignature + damagedHeader + chunk("IDAT", stream) + end, "the header chunk is damaged"},
        {"huge", kSignature + ihdr(100000, 100000) + end,
         "the picture claims 100000 x 100000 pixels, which is empty or too large"},
        {"zero height", kSignature + ihdr(5, 0) + end, "the picture claims 5 x 0 pixels, which is empty or too large"},
        {"no end", head + chunk("IDAT", stream), "the data ends before the end chunk"},
        {"chunk longer than the data", longChunk, "the chunk IDAT claims 4294967280 bytes, but only 813 bytes of the data are left"},
        {"chunk name", head + chunk("ID T", stream) + end, "a chunk has an invalid name"},
        {"image data damaged", badCrc, "an image data chunk is damaged"},
        {"no image data", head + end, "there is no image data"},
        {"far too little data", kSignature + ihdr(10000, 10000) + chunk("IDAT", stream) + end,
         "the image data is too short for the picture"},
        {"too few rows", head + chunk("IDAT", zlib(filteredRows(noise, {4}).chopped(10))) + end,
         "the image data ends early"},
        {"stream damaged", head + chunk("IDAT", corrupt) + end, "the image data is damaged"},
        {"stream cut", head + chunk("IDAT", stream.chopped(9)) + end, "the image data is damaged"},
        {"unknown filter", head + chunk("IDAT", zlib(badFilter)) + end, "a row has an unknown filter"},
        {"interlaced picture, the bytes of a plain one",
         kSignature + ihdr(19, 11, 8, 6, 1) + chunk("IDAT", zlib(QByteArray(11 * (1 + 19 * 4), '\0'))) + end,
         "the image data ends early"},
        {"more data than the picture", kSignature + ihdr(19, 10) + chunk("IDAT", stream) + end,
         "the image data holds more than the picture"},
        {"image data in two runs",
         head + chunk("IDAT", stream.left(9)) + chunk("tEXt", QByteArray("a\0b", 3)) + chunk("IDAT", stream.mid(9)) + end,
         "the image data is split by other chunks"},
        {"palette missing", kSignature + ihdr(19, 11, 8, 3) + chunk("IDAT", stream) + end, "the palette chunk is missing"},
        {"16-bit palette", kSignature + ihdr(19, 11, 16, 3) + end,
         "the header gives an unknown kind of picture (colour type 3, 16 bits)"},
        {"unknown critical chunk", head + chunk("ABCD", {}) + chunk("IDAT", stream) + end,
         "the picture needs a chunk this reader does not know (ABCD)"},
    };
    for (const Case& c : cases) {
        for (size_t oneShot : {size_t(16) << 20, size_t(0)}) {
            PngReadOptions options;
            options.oneShotBytes = oneShot;
            const PngDecodeResult r = decodePng(c.png, options);
            EXPECT_EQ(r.status, PngDecodeStatus::Failed) << c.label;
            EXPECT_EQ(r.problem.toStdString(), c.problem) << c.label << (oneShot ? "" : ", row by row");
        }
    }
    // Cut anywhere: refused.
    for (qsizetype n = 0; n < good.size(); ++n)
        ASSERT_EQ(decodePng(good.left(n)).status, PngDecodeStatus::Failed) << n;
    EXPECT_EQ(decodePng(good, 19 * 11 - 1).status, PngDecodeStatus::Failed) << "pixel limit";
}

// The standard PNG test pictures (every colour type and depth, interlaced or
// not, transparency by key and by palette), inflated in one go and row by
// row: pixel for pixel what libpng reads, and what Qt's reader reads except
// for 16-bit true colour pictures with a colour key, where Qt 6.4 puts the
// transparency on the wrong pixels and shifts the channels.
TEST(PngCodec, ReadsEveryPictureOfTheSuiteAsLibpngAndQtDo)
{
    QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/tests/data/pngsuite"), {QStringLiteral("*.png")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int pictures = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray png = file.readAll();
        const Bitmap byLibpng = test::readPngWithLibpng(png);
        ASSERT_FALSE(byLibpng.isEmpty()) << path.toStdString();
        const bool keyed16 = png.contains("tRNS") && png[24] == 16 && png[25] == 2;
        for (size_t oneShot : {size_t(16) << 20, size_t(0)}) {
            PngReadOptions options;
            options.oneShotBytes = oneShot;
            const PngDecodeResult r = decodePng(png, options);
            ASSERT_EQ(r.status, PngDecodeStatus::Decoded) << path.toStdString() << ": " << r.problem.toStdString();
            EXPECT_TRUE(test::samePixels(r.bitmap, byLibpng)) << path.toStdString();
            if (!keyed16) {
                EXPECT_TRUE(test::samePixels(r.bitmap, test::readPngWithQt(png))) << path.toStdString();
            }
        }
        ++pictures;
    }
    EXPECT_EQ(pictures, 60);
}

// A palette index past the palette reads as opaque black (as libpng has it).
TEST(PngCodec, IndexPastThePaletteIsOpaqueBlack)
{
    const QByteArray rows("\0\0\1\2\3", 5);
    const QByteArray png = kSignature + ihdr(4, 1, 8, 3) + chunk("PLTE", QByteArray("\xFF\0\0\0\xFF\0", 6)) +
                           chunk("tRNS", QByteArray("\x80", 1)) + chunk("IDAT", zlib(rows)) + chunk("IEND", {});
    const PngDecodeResult r = decodePng(png);
    ASSERT_EQ(r.status, PngDecodeStatus::Decoded) << r.problem.toStdString();
    EXPECT_EQ(r.bitmap.pixel(0, 0), Pixel(255, 0, 0, 0x80));
    EXPECT_EQ(r.bitmap.pixel(1, 0), Pixel(0, 255, 0, 255));
    EXPECT_EQ(r.bitmap.pixel(2, 0), Pixel(0, 0, 0, 255));
    EXPECT_EQ(r.bitmap.pixel(3, 0), Pixel(0, 0, 0, 255));
    EXPECT_TRUE(test::samePixels(r.bitmap, test::readPngWithLibpng(png)));
}

namespace {

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24);
}

} // namespace

// Pictures whose rows fit the one-go limit keep the bytes they were always
// written with (check sums of the writer's output before rows were written
// in bands); larger ones, written a band at a time, give the same pixels.
TEST(PngCodec, PicturesKeepTheirBytesAndBandedOnesTheirPixels)
{
    const struct {
        Bitmap picture;
        const char* sha256;
    } kept[] = {
        {test::photoLike(301, 67, 5), "122dba1ddf7e38f8791f6b99"},
        {translucentNoise(37, 23, 1), "8dabc2a44864a4c28f6b6c37"},
        {test::photoLike(2100, 1000, 8), "0c8834c851a7a485a7343991"}, // the fastest level
        {test::photoLike(1200, 900, 3, 200), "f1bf2f6ecfe9b34ad18b1697"},
    };
    for (const auto& k : kept)
        EXPECT_EQ(sha256(encodePng(k.picture)).toStdString(), k.sha256) << k.picture.width() << "x" << k.picture.height();

    // In bands: pieces of one band (32 rows) join into one stream wherever
    // their last blocks end, stored blocks of noise included; then pieces of
    // the real size. Each piece is a chunk of its own.
    Bitmap flat(500, 100, Pixel(10, 200, 30));
    flat.setPixel(7, 77, Pixel(1, 2, 3));
    const struct {
        Bitmap picture;
        size_t pieceBytes;
        int chunks;
    } banded[] = {
        {test::photoLike(301, 200, 5), 1, 7},
        {translucentNoise(37, 300, 1), 1, 10},
        {flat, 1, 4},
        {test::photoLike(3, 70, 4), 1, 3},
        {test::photoLike(2100, 1000, 8), size_t(4) << 20, 2},
    };
    for (const auto& b : banded) {
        SCOPED_TRACE(testing::Message() << b.picture.width() << "x" << b.picture.height());
        PngWriteOptions options;
        options.oneShotBytes = 0;
        options.pieceBytes = b.pieceBytes;
        const QByteArray png = encodePng(b.picture, options);
        EXPECT_EQ(png.count("IDAT"), b.chunks);
        EXPECT_TRUE(Bitmap(readWithQt(png)) == b.picture) << "as Qt reads it";
        EXPECT_TRUE(decoded(png) == b.picture) << "as we read it";
        EXPECT_EQ(encodePng(b.picture, options), png) << "same picture, same bytes";
    }
}

// Written in bands, the encode reports its rows as it goes and stops when told.
TEST(PngCodec, BandedWritingReportsRowsAndStops)
{
    const Bitmap photo = test::photoLike(200, 1000, 3);
    PngWriteOptions options;
    options.oneShotBytes = 0;
    options.pieceBytes = 1;
    std::vector<qint64> rows;
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, 1000);
        rows.push_back(done);
        return true;
    };
    encodePng(photo, options);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_LT(rows.back(), 1000);

    int reports = 0;
    options.progress = [&](qint64, qint64) { return ++reports < 2; };
    EXPECT_THROW(encodePng(photo, options), WorkCancelled);
    EXPECT_EQ(reports, 2);
}
