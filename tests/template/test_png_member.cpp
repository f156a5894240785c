/*
 * Tests the PNG codec for package members. encodePngMember and encodePngMembers write Bitmaps, and
 * decodePngMember and decodePngMembers read them back or throw TemplateError with a message
 * starting with the member's description. Local helpers hand-build PNG bytes with be32 and chunk,
 * so the header size and chunk length fields can claim values the data does not hold. The tests
 * check that encoding is stable and picks the colour type by transparency, that bad or oversized
 * input is refused with an exact message, and that other PNG kinds decode as Qt's own reader does.
 */
#include "template/png_member.h"

#include "support/test_support.h"

#include <QBuffer>
#include <QImageWriter>

#include "support/png_bytes.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

using test::be32;
using test::chunk;
using test::crc32;

// A PNG signature and a well-formed header chunk claiming the given size,
// followed by an empty image data chunk and the end chunk.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    // The header chunk's data is a 4-byte big-endian width, then a 4-byte height, then five more
    // fixed bytes.
    const QByteArray ihdr = be32(w) + be32(h) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // The image data chunk is empty, so the header passes the size checks but the picture itself
    // cannot be decoded. The last check of RefusesWhatIsNotAReasonablePng relies on this.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", {}) + chunk("IEND", {});
}

// A small valid PNG whose chunk `type` after the header claims `claimed`
// bytes while only a few follow: 71 bytes in all for "zTXt".
QByteArray pngWithLyingChunk(const char* type, quint32 claimed)
{
    // 8 + 25 keeps the signature and the whole header chunk: 4 length, 4 type, 13 data and 4 CRC
    // bytes.
    const QByteArray head = pngClaiming(2, 2).left(8 + 25);
    // After this chunk's 4-byte length and 4-byte type come 18 body bytes and a 12-byte end chunk:
    // 33 + 8 + 18 + 12 = 71. The "only 26 bytes" in the messages is those 30 following bytes less
    // 4 for the chunk's CRC. A claim of 14 therefore fits exactly: 14 data bytes plus 4 CRC bytes
    // make the 18.
    return head + be32(claimed) + QByteArray(type) + QByteArray("Comment\0\0x\x9c\x03\0\0\0\0\x01", 18) +
           chunk("IEND", {});
}

// Returns the TemplateError message, or "(no error)" when decoding succeeds, so each case can be
// checked by substring.
std::string decodeError(const QByteArray& data)
{
    try {
        decodePngMember(data, QStringLiteral("\"t.cvt\" member \"Layer.png\""));
    } catch (const TemplateError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

} // namespace

TEST(PngMember, OpaquePicturesAreWrittenWithoutAlpha)
{
    const Bitmap opaque = test::photoLike(37, 23, 3);
    Bitmap translucent = opaque;
    // Two pixels with alpha below 255 make the copy need an alpha channel.
    translucent.setPixel(36, 22, Pixel(1, 2, 3, 254));
    translucent.setPixel(0, 0, Pixel(0, 0, 0, 0));

    struct Case {
        const Bitmap* bitmap;
        char colourType;
    } cases[] = {{&opaque, 2}, {&translucent, 6}};
    for (const Case& c : cases) {
        const QByteArray png = encodePngMember(*c.bitmap);
        ASSERT_EQ(pngHeaderSize(png), QSize(37, 23));
        // Byte 24 is the header's bit depth and byte 25 its colour type: 8 signature bytes + 4
        // length + 4 type + 4 width + 4 height = 24.
        EXPECT_EQ(png[24], 8) << "bit depth";
        EXPECT_EQ(png[25], c.colourType) << "colour type";
        EXPECT_EQ(encodePngMember(*c.bitmap), png) << "same picture, same bytes";
        const Bitmap back = decodePngMember(png, QStringLiteral("member"));
        EXPECT_TRUE(back == *c.bitmap);
        // Whatever was encoded, the decoded image is ARGB32.
        EXPECT_EQ(back.image().format(), QImage::Format_ARGB32);
    }
    // Several at once give exactly the same bytes and pictures.
    const std::vector<QByteArray> pngs = encodePngMembers({&opaque, &translucent, &opaque});
    ASSERT_EQ(pngs.size(), 3u);
    EXPECT_EQ(pngs[0], encodePngMember(opaque));
    EXPECT_EQ(pngs[1], encodePngMember(translucent));
    // Each input pairs the PNG bytes with the description used in error messages.
    const std::vector<Bitmap> back = decodePngMembers({{pngs[0], "a"}, {pngs[1], "b"}});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(back[1] == translucent);

    EXPECT_THROW(encodePngMember(Bitmap()), TemplateError);
}

TEST(PngMember, RefusesWhatIsNotAReasonablePng)
{
    const QByteArray good = encodePngMember(Bitmap(4, 3, Pixel(9, 8, 7)));
    const QString what = QStringLiteral("\"t.cvt\" member \"Layer.png\"");
    // pngHeaderSize reports the claimed size without limits. The size is refused only when
    // decoding.
    EXPECT_EQ(pngHeaderSize(pngClaiming(100000, 100000)), QSize(100000, 100000));
    struct Case {
        const char* label;
        QByteArray data;
        std::string message;
    } cases[] = {
        {"empty", QByteArray(), "\"t.cvt\" member \"Layer.png\": not a PNG picture"},
        {"text", "<?xml version=\"1.0\"?><A/>", "\"t.cvt\" member \"Layer.png\": not a PNG picture"},
        {"bitmap file", QByteArray("BM") + QByteArray(60, '\0'), "\"t.cvt\" member \"Layer.png\": not a PNG picture"},
        {"signature only", good.left(8), "\"t.cvt\" member \"Layer.png\": not a PNG picture"},
        {"huge", pngClaiming(100000, 100000),
         "\"t.cvt\" member \"Layer.png\": the picture claims 100000 x 100000 pixels, which is empty or too large"},
        {"beyond 31 bits", pngClaiming(0xFFFFFFFF, 1),
         "\"t.cvt\" member \"Layer.png\": the picture claims 2147483647 x 1 pixels, which is empty or too large"},
        {"zero width", pngClaiming(0, 10),
         "\"t.cvt\" member \"Layer.png\": the picture claims 0 x 10 pixels, which is empty or too large"},
        // Chunks whose length field claims more than the member holds are refused
        // before the decoder allocates for them.
        {"zTXt bomb", pngWithLyingChunk("zTXt", 1800000000),
         "\"t.cvt\" member \"Layer.png\": the PNG chunk zTXt (number 1) claims 1800000000 bytes, but only 26 bytes "
         "of the picture are left"},
        {"tEXt bomb", pngWithLyingChunk("tEXt", 1800000000), "the PNG chunk tEXt (number 1) claims 1800000000 bytes"},
        {"iTXt bomb", pngWithLyingChunk("iTXt", 0x7FFFFFFF), "the PNG chunk iTXt (number 1) claims 2147483647 bytes"},
        {"one byte too long", pngWithLyingChunk("sPLT", 27), "the PNG chunk sPLT (number 1) claims 27 bytes, but only 26 bytes"},
        {"beyond PNG's limit", pngWithLyingChunk("tEXt", 0xFFFFFFF0), "claims 4294967280 bytes"},
        {"unnamed chunk", pngWithLyingChunk("\x01\x02\x03\x04", 99), "the PNG chunk 01020304 (number 1) claims 99"},
        {"cut short", good.left(good.size() - 20), "\"t.cvt\" member \"Layer.png\": the PNG chunk IDAT"},
        {"cut in a chunk header", good.left(good.size() - 5), "cut off in chunk number"},
    };
    // Messages are matched as substrings, so shorter entries check only the distinctive part.
    for (const Case& c : cases) {
        const std::string e = decodeError(c.data);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.label << ": " << e;
    }
    // Pins the helper's length, on which the 26-byte figures above depend.
    EXPECT_EQ(pngWithLyingChunk("zTXt", 1800000000).size(), 71);
    // The same chunk with an honest length is read.
    EXPECT_EQ(decodeError(pngWithLyingChunk("zTXt", 14)).find("claims"), std::string::npos);
    try {
        // Members are checked in list order, and the error names the first bad one ("second"), not
        // the later "third".
        decodePngMembers({{good, "first"}, {"junk", "second"}, {"junk", "third"}});
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message(), "second: not a PNG picture");
    }

    // An empty image: the decoder's own error, not a crash.
    for (const QByteArray& broken : {pngClaiming(2, 2)}) {
        const std::string e = decodeError(broken);
        // rfind with position 0 is a starts-with test: the prefix is fixed, and the rest is the
        // decoder's own error text.
        EXPECT_EQ(e.rfind("\"t.cvt\" member \"Layer.png\": the PNG picture cannot be read", 0), 0u) << e;
    }
}

// Members of other kinds (palette, grey, 16 bits) are read as Qt reads them.
TEST(PngMember, ReadsOtherKindsAsQtDoes)
{
    const Bitmap photo = test::photoLike(21, 13, 4, 180);
    for (QImage::Format format : {QImage::Format_Indexed8, QImage::Format_Grayscale8, QImage::Format_RGBA64}) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Qt writes the photo as a palette, greyscale or 16-bit PNG, kinds that encodePngMember
        // does not produce itself.
        ASSERT_TRUE(QImageWriter(&buffer, "png").write(photo.image().convertToFormat(format)));
        // The expected Bitmap is built from Qt's own decoding of the same bytes.
        EXPECT_TRUE(decodePngMember(png, "member") == Bitmap(QImage::fromData(png, "png"))) << format;
    }
}
