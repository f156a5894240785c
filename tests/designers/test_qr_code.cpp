/*
 * Tests the QR code designer. EncodeQr picks a symbol for a text and error level, and RenderQr and
 * MakeQrCode draw it. writeQrCodes and readQrCodes store layer settings as the "qrcodes.xml"
 * template member, and the "qr" command writes a picture. Symbols are decoded again with readQr,
 * so an encoding case passes only if the text survives the round trip. The geometry tests derive
 * pixel positions from module size and quiet zone. The XML tests pin the exact bytes and the error
 * messages.
 */
#include "designers/qr_code.h"
#include "support/qr_reader.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readQr;
using corvane::test::runCli;

namespace {

// n bytes of lower-case letters: byte mode only, so the stated byte capacities apply.
QString letters(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

// Same order as the characters of Case::kinds, so kinds[li] is the expected kind at kLevels[li].
constexpr QrErrorLevel kLevels[] = {QrErrorLevel::L, QrErrorLevel::M, QrErrorLevel::Q, QrErrorLevel::H};

} // namespace

// Every text at every level, Micro QR on and off, is read back as it was typed
// from the symbol the smallest fitting kind gives. Expected kinds come from
// the byte capacities of the symbols: Micro QR M1 holds 5 digits (detection
// only), M2 10 digits at L, 8 at M, M3 9/7 bytes at L/M, M4 15/13/9 bytes at
// L/M/Q; a version-40 QR symbol 2953/2331/1663/1273 bytes at L/M/Q/H.
TEST(QrCode, EncodesWhatIsReadBack)
{
    struct Case {
        const char* label;
        QString text;
        // Per level L, M, Q, H with Micro QR on: 'm' Micro QR, 'q' QR, '-' too long.
        const char* kinds;
        const char* versionAtL; // the symbol chosen at level L with Micro QR on
    };
    // The kinds follow the capacities above. letters(15) fits M4 only at L (15 bytes, 13 at M),
    // hence "mqqq". letters(2953) exactly fills version 40 at L and exceeds 2331 at M, hence
    // "q---". No Micro QR capacity is listed for H, so every H column is 'q' or '-'.
    const Case cases[] = {
        {"digits", QStringLiteral("12345"), "mmmq", "Micro QR M1"},
        {"short", QStringLiteral("Corvane"), "mmmq", "Micro QR M3"},
        {"url", QStringLiteral("https://twitter.com/corvane_t?lang=en&ref=qr"), "qqqq", nullptr},
        {"utf8", QStringLiteral("Crème brûlée, Zürich — naïve café ✓"), "qqqq", nullptr},
        {"longest M4", letters(15), "mqqq", "Micro QR M4"},
        {"longest 40-L", letters(2953), "q---", "Version 40"},
    };
    for (const Case& c : cases) {
        for (int li = 0; li < 4; ++li) {
            // With Micro QR off, the symbol must be a full QR symbol even where kinds says 'm', as
            // the check on e.symbol.micro below states.
            for (const bool micro : {true, false}) {
                const QrErrorLevel level = kLevels[li];
                SCOPED_TRACE(testing::Message() << c.label << " level " << qrErrorLevelName(level).toStdString()
                                                << (micro ? " micro" : ""));
                const QrEncoding e = EncodeQr(c.text, level, micro);
                const char kind = c.kinds[li];
                // Too-long cases are not rendered. Their message prefix is the one the exact
                // messages after the loop start with.
                if (kind == '-') {
                    EXPECT_FALSE(e.ok());
                    EXPECT_TRUE(e.error.startsWith(QStringLiteral("The text is too long for a QR code")))
                        << e.error.toStdString();
                    continue;
                }
                ASSERT_TRUE(e.ok()) << e.error.toStdString();
                EXPECT_EQ(e.symbol.micro, micro && kind == 'm');
                // Only level L with Micro QR on has a named version in the table. Other
                // combinations check only the kind.
                if (li == 0 && micro && c.versionAtL) {
                    EXPECT_EQ(e.symbol.versionName(), QString::fromLatin1(c.versionAtL));
                }

                QrCodeSettings s;
                s.text = c.text;
                s.errorLevel = level;
                s.micro = micro;
                s.moduleSize = 3;
                // Rounded modules at M and H, and a coloured dark on transparent light at Q, so
                // readQr is tried on each drawing style.
                s.rounded = li % 2 == 1;
                if (li == 2) {
                    s.dark = Pixel(20, 40, 120);
                    s.light = Pixel::transparent();
                }
                const test::QrReading r = readQr(RenderQr(e.symbol, s));
                ASSERT_TRUE(r.found);
                EXPECT_EQ(r.micro, e.symbol.micro);
                // Both the raw UTF-8 bytes and the decoded text must match, so the "utf8" case
                // checks that the text is stored as UTF-8.
                EXPECT_EQ(r.bytes, c.text.toUtf8());
                EXPECT_EQ(r.text, c.text);
            }
        }
    }
    // One byte more than the largest symbol holds.
    const QrEncoding over = EncodeQr(letters(2954), QrErrorLevel::L, false);
    EXPECT_FALSE(over.ok());
    // At L there is no lower level to suggest. At H the message also asks to lower the error
    // correction, even with Micro QR allowed.
    EXPECT_EQ(over.error, QStringLiteral("The text is too long for a QR code: 2954 bytes with error correction L. "
                                         "Shorten the text."));
    EXPECT_EQ(EncodeQr(letters(9000), QrErrorLevel::H, true).error,
              QStringLiteral("The text is too long for a QR code: 9000 bytes with error correction H. "
                             "Shorten the text or lower the error correction."));
    // An empty text is refused with a message rather than giving a symbol.
    EXPECT_FALSE(EncodeQr(QString(), QrErrorLevel::M, true).ok());
    EXPECT_FALSE(EncodeQr(QString(), QrErrorLevel::M, true).error.isEmpty());
}

// Module size and quiet zone give the picture size exactly; the quiet zone is
// the light colour, and the centre of every module has its module's colour,
// rounded or not.
TEST(QrCode, ModuleGeometry)
{
    struct Case {
        bool micro;
        int moduleSize, quietZone;
        bool rounded;
        int side; // (modules + 2 x quiet zone) x module size
    };
    // "Corvane" at level M: QR version 1 (21 modules) or Micro QR M3 (15 modules).
    const Case cases[] = {
        {false, 1, kStandardQuietZone, false, (21 + 8) * 1},
        {false, 3, kStandardQuietZone, true, (21 + 8) * 3},
        {true, 5, kStandardQuietZone, true, (15 + 4) * 5},
        {true, 4, 0, false, 15 * 4},
        {false, 20, 16, true, (21 + 32) * 20},
        {false, 7, 1, true, (21 + 2) * 7},
    };
    const Pixel dark(10, 20, 30), light(250, 240, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "micro " << c.micro << " module " << c.moduleSize << " quiet "
                                        << c.quietZone << " rounded " << c.rounded);
        QrCodeSettings s;
        s.text = QStringLiteral("Corvane");
        s.micro = c.micro;
        s.moduleSize = c.moduleSize;
        s.quietZone = c.quietZone;
        s.rounded = c.rounded;
        s.dark = dark;
        s.light = light;
        QrSymbol symbol;
        // MakeQrCode also hands back the symbol it drew, whose size and dark modules the probes
        // below need.
        const Bitmap b = MakeQrCode(s, nullptr, &symbol);
        ASSERT_EQ(b.size(), QSize(c.side, c.side));
        // qrPictureSize must predict the drawn size exactly from the settings and the symbol.
        ASSERT_EQ(qrPictureSize(s, symbol), b.size());
        // q is the quiet zone in pixels. The standard zone counts 4 modules for QR and 2 for Micro
        // QR; otherwise the given count is used. For example, Micro QR at module 5 gives q = 10
        // and side (15 + 4) * 5 = 95.
        const int q = (c.quietZone == kStandardQuietZone ? (c.micro ? 2 : 4) : c.quietZone) * c.moduleSize;
        // Walks strips q pixels deep along all four edges at once: row j from the top and bottom,
        // column j from the left and right.
        for (int i = 0; i < c.side; ++i) {
            for (int j = 0; j < q; ++j) {
                ASSERT_EQ(b.pixel(i, j), light);
                ASSERT_EQ(b.pixel(j, i), light);
                ASSERT_EQ(b.pixel(i, c.side - 1 - j), light);
                ASSERT_EQ(b.pixel(c.side - 1 - j, i), light);
            }
        }
        // Probes each module's centre pixel, moduleSize / 2 into it, which rounding must not
        // change. With module size 1 that is the module's only pixel.
        for (int y = 0; y < symbol.size; ++y)
            for (int x = 0; x < symbol.size; ++x)
                ASSERT_EQ(b.pixel(q + x * c.moduleSize + c.moduleSize / 2, q + y * c.moduleSize + c.moduleSize / 2),
                          symbol.dark(x, y) ? dark : light)
                    << x << "," << y;
        // Square modules fill their whole square; the finder's corner module is dark.
        if (!c.rounded) {
            // (q, q) is the top-left pixel of module (0, 0), the finder pattern's outer corner.
            EXPECT_EQ(b.pixel(q, q), dark);
        } else if (c.moduleSize > 1) {
            EXPECT_NE(b.pixel(q, q), dark); // the finder's outer corner is rounded off
        }
    }
}

TEST(QrCode, TransparentLightAndAntialiasedCorners)
{
    QrCodeSettings s;
    s.text = QStringLiteral("https://example.com");
    s.moduleSize = 10;
    s.rounded = true;
    s.dark = Pixel(200, 0, 0);
    s.light = Pixel::transparent();
    const Bitmap b = MakeQrCode(s);
    ASSERT_FALSE(b.isEmpty());
    // Set once any pixel is partly covered. Rounded corners at module size 10 must leave at least
    // one, which shows their edges are antialiased.
    bool partial = false;
    for (int y = 0; y < b.height(); ++y) {
        for (int x = 0; x < b.width(); ++x) {
            const Pixel p = b.pixel(x, y);
            // Only the dark colour, more or less covering.
            ASSERT_TRUE(p.a == 0 ? p == Pixel::transparent() : (p.r == 200 && p.g == 0 && p.b == 0)) << x << "," << y;
            partial = partial || (p.a > 0 && p.a < 255);
        }
    }
    EXPECT_TRUE(partial);
}

// ------------------------------------------------------------ "qrcodes.xml"

TEST(QrCodesMember, ExactBytes)
{
    // Apart from its text, layer 0 keeps the default settings, so its lines pin the defaults: ECC
    // M, Micro QR off, module 4, quiet zone written as -1, black on opaque white, square modules.
    QrCodeLayers layers(2);
    layers[0].layerName = QStringLiteral("QR Code");
    layers[0].settings.text = QStringLiteral("https://x.org/?a=1&b=\"2\"");
    layers[1].layerName = QStringLiteral("QR Code 2");
    // Aggregate order: text, level, micro, module size, quiet zone, dark, light, rounded. This is
    // the order of the elements written below.
    layers[1].settings = {QStringLiteral("Zoë"), QrErrorLevel::H, true, 6, 2, Pixel(0x12, 0x34, 0x56),
                          Pixel(255, 255, 255, 0), true};
    // Booleans are written as 0 and -1, and colours as RRGGBBAA hex. Text bytes above 127 become
    // character references, so the UTF-8 bytes of "Zoë" appear as &#xC3;&#xAB; in a file declared
    // iso-8859-1.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<QRCodes>\r\n"
        "  <QRCode Layer=\"QR Code\">\r\n"
        "    <Text>https://x.org/?a=1&amp;b=&quot;2&quot;</Text>\r\n"
        "    <ECC>M</ECC>\r\n"
        "    <Micro>0</Micro>\r\n"
        "    <ModuleSize>4</ModuleSize>\r\n"
        "    <QuietZone>-1</QuietZone>\r\n"
        "    <Dark>000000FF</Dark>\r\n"
        "    <Light>FFFFFFFF</Light>\r\n"
        "    <Rounded>0</Rounded>\r\n"
        "  </QRCode>\r\n"
        "  <QRCode Layer=\"QR Code 2\">\r\n"
        "    <Text>Zo&#xC3;&#xAB;</Text>\r\n"
        "    <ECC>H</ECC>\r\n"
        "    <Micro>-1</Micro>\r\n"
        "    <ModuleSize>6</ModuleSize>\r\n"
        "    <QuietZone>2</QuietZone>\r\n"
        "    <Dark>123456FF</Dark>\r\n"
        "    <Light>FFFFFF00</Light>\r\n"
        "    <Rounded>-1</Rounded>\r\n"
        "  </QRCode>\r\n"
        "</QRCodes>\r\n";
    EXPECT_EQ(writeQrCodes(layers), expected);
    EXPECT_EQ(readQrCodes(expected, QStringLiteral("t")), layers);
    // The lookup ignores case and gives null for a name no layer has.
    EXPECT_EQ(findQrCodeLayer(layers, QStringLiteral("qr code 2")), &layers[1]);
    EXPECT_EQ(findQrCodeLayer(layers, QStringLiteral("QR Code 3")), nullptr);
}

TEST(QrCodesMember, TextKeptByteForByte)
{
    // Leading and trailing blanks, CR LF, a tab, markup characters, quotes and CJK text must all
    // come back unchanged. The layer name also tests attribute escaping.
    const QString texts[] = {QStringLiteral("  two\r\nlines\t "), QStringLiteral("<>&'\""), QStringLiteral("\u4e2d\u6587")};
    for (const QString& t : texts) {
        QrCodeLayers layers(1);
        layers[0].layerName = QStringLiteral("Lay\"er <1>");
        layers[0].settings.text = t;
        EXPECT_EQ(readQrCodes(writeQrCodes(layers), QStringLiteral("t")), layers) << t.toStdString();
    }
}

TEST(QrCodesMember, RefusesWhatItCannotRead)
{
    // A single layer "QR Code" with text "x" and otherwise default settings. Each case below swaps
    // one exact piece of these bytes.
    const QByteArray good = writeQrCodes({{QStringLiteral("QR Code"), QrCodeSettings{QStringLiteral("x")}}});
    struct Case {
        QByteArray from, to;
        const char* message;
    };
    // 7089 digits is the largest symbol's capacity, so kMaxQrTextBytes + 1 gives 7090. A text of
    // 10 << 20 = 10485760 bytes must be refused with its size stated as well.
    const Case cases[] = {
        {"QRCodes>", "Other>", "the root element is not \"QRCodes\""},
        {"</QRCodes>", "", "is not closed"},
        {" Layer=\"QR Code\"", "", "a \"QRCode\" element names no layer"},
        {"    <ECC>M</ECC>\r\n", "", "the QR code of the layer \"QR Code\" has no \"ECC\""},
        {"<ECC>M</ECC>", "<ECC>X</ECC>", "has an invalid \"ECC\""},
        {"<ModuleSize>4</ModuleSize>", "<ModuleSize>21</ModuleSize>", "has an invalid \"ModuleSize\""},
        {"<ModuleSize>4</ModuleSize>", "<ModuleSize>0</ModuleSize>", "has an invalid \"ModuleSize\""},
        {"<QuietZone>-1</QuietZone>", "<QuietZone>-2</QuietZone>", "has an invalid \"QuietZone\""},
        {"<QuietZone>-1</QuietZone>", "<QuietZone>99999999999</QuietZone>", "has an invalid \"QuietZone\""},
        {"<Dark>000000FF</Dark>", "<Dark>black</Dark>", "has an invalid \"Dark\""},
        {"<Text>x</Text>", "<Text>" + QByteArray(kMaxQrTextBytes + 1, '7') + "</Text>",
         "has a text of 7090 bytes, more than any QR symbol holds (at most 7089 digits)"},
        {"<Text>x</Text>", "<Text>" + QByteArray(10 << 20, 'x') + "</Text>", "has a text of 10485760 bytes"},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        ASSERT_TRUE(bad.contains(c.from)) << c.from.toStdString();
        bad.replace(c.from, c.to);
        try {
            readQrCodes(bad, QStringLiteral("t.cvt - member \"qrcodes.xml\""));
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const TemplateError& e) {
            // Every message starts with the source name passed to readQrCodes, so the user sees
            // which file and member failed.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("t.cvt - member \"qrcodes.xml\""))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
    // The longest text a symbol holds is read.
    QByteArray longest = good;
    // Exactly kMaxQrTextBytes is accepted; only one byte more is refused.
    longest.replace("<Text>x</Text>", "<Text>" + QByteArray(kMaxQrTextBytes, '7') + "</Text>");
    EXPECT_EQ(readQrCodes(longest, QStringLiteral("t")).at(0).settings.text.size(), kMaxQrTextBytes);
    // Unknown elements are left for later versions.
    QByteArray extended = good;
    extended.replace("    <Rounded>", "    <Logo>x</Logo>\r\n    <Rounded>");
    extended.replace("</QRCodes>", "  <Other/>\r\n</QRCodes>");
    // An unknown element inside a QRCode and an unknown sibling of the QRCode elements are
    // skipped, leaving the same layers as the plain member.
    EXPECT_EQ(readQrCodes(extended, QStringLiteral("t")), readQrCodes(good, QStringLiteral("t")));
}

// ------------------------------------------------------------ corvane-cli qr

TEST(CliQr, WritesTheCode)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("qr.png");
    // "--margin" sets the quiet zone, and "transparent" is accepted as the light colour.
    auto r = runCli({"qr", out, "Hi 42", "--ecc", "q", "--micro", "--module", "3", "--margin", "1", "--dark",
                     "112233", "--light", "transparent", "--rounded"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The chosen symbol kind is reported on standard output.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Micro QR M"))) << r.out.toStdString();
    QrCodeSettings s{QStringLiteral("Hi 42"), QrErrorLevel::Q, true, 3, 1, Pixel(0x11, 0x22, 0x33),
                     Pixel::transparent(), true};
    EXPECT_EQ(Bitmap::load(out), MakeQrCode(s));

    r = runCli({"qr", out, "plain"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With no options, the picture equals default QrCodeSettings with only the text set.
    EXPECT_EQ(Bitmap::load(out), MakeQrCode(QrCodeSettings{QStringLiteral("plain")}));
    EXPECT_EQ(readQr(Bitmap::load(out)).bytes, QByteArray("plain"));

    // 3000 letters exceed the 2953 bytes version 40 holds at L, so encoding fails with exit code
    // 1.
    r = runCli({"qr", out, letters(3000), "--ecc", "L"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("too long"))) << r.err.toStdString();

    // Argument errors give 2: an unknown level, no text, module size 0, and a colour name where
    // hex is expected.
    for (const QStringList& bad : {QStringList{"qr", out, "x", "--ecc", "Z"}, QStringList{"qr", out},
                                   QStringList{"qr", out, "x", "--module", "0"},
                                   QStringList{"qr", out, "x", "--light", "white"}}) {
        r = runCli(bad);
        EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString();
    }
}
