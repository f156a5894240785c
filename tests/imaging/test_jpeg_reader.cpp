/*
 * Encodes test pictures to JPEG with Qt and feeds the bytes to decodeJpeg. Colour and grey data,
 * in both baseline and progressive form, must decode to the same pixels as Qt's own reader.
 * Cut-short data, oversized pictures and non-JPEG bytes must each be refused with a set message.
 */
#include "imaging/jpeg_reader.h"

#include "support/test_support.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Writes image as JPEG at quality 85 into memory; progressive selects progressive scan.
QByteArray jpeg(const QImage& image, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(85);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

} // namespace

// Colour, grey and progressive JPEGs: the pixels Qt's reader gives; the data
// cut anywhere in the image refused, never painted grey.
TEST(JpegReader, ReadsAsQtDoesAndRefusesDataThatEndsEarly)
{
    const QImage photo = test::photoLike(67, 45, 3).image();
    for (const QImage& image : {photo.convertToFormat(QImage::Format_RGB32), photo.convertToFormat(QImage::Format_Grayscale8)}) {
        for (bool progressive : {false, true}) {
            SCOPED_TRACE(progressive ? "progressive" : "baseline");
            const QByteArray bytes = jpeg(image, progressive);
            const JpegDecodeResult r = decodeJpeg(bytes);
            ASSERT_TRUE(r.decoded) << r.problem.toStdString();
            EXPECT_EQ(r.bitmap, Bitmap(QImage::fromData(bytes, "jpeg")));
            for (qsizetype cut : {bytes.size() / 2, bytes.size() - 40}) {
                const JpegDecodeResult cutShort = decodeJpeg(bytes.left(cut));
                EXPECT_FALSE(cutShort.decoded) << cut;
                EXPECT_EQ(cutShort.problem, "the data ends before the picture does") << cut;
            }
        }
    }
    // Passing one less than the picture's 67 × 45 = 3015 pixels as the second argument makes the
    // size count as too large.
    EXPECT_EQ(decodeJpeg(jpeg(photo, false), 67 * 45 - 1).problem,
              "the picture claims 67 x 45 pixels, which is empty or too large");
    EXPECT_EQ(decodeJpeg("GIF89a").problem, "not a JPEG picture");
}
