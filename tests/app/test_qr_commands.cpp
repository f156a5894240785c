#include "app/qr_commands.h"

#include "app/layer_commands.h"
#include "app/template_io.h"
#include "support/history_step.h"
#include "support/qr_reader.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// "https://twitter.com/corvane" at level M: a version-3 symbol, 29 modules.
QrCodeSettings address(int moduleSize = 4)
{
    QrCodeSettings s;
    s.text = QStringLiteral("https://twitter.com/corvane");
    s.moduleSize = moduleSize;
    return s;
}

} // namespace

TEST(QrCommands, InsertCentresAUniquelyNamedImageLayer)
{
    Document d;
    d.addLayer(Bitmap(4, 4), {}, 255, QStringLiteral("qr code"), QStringLiteral("Imported"), ImageLayer);
    const int a = test::step(d, [&] { return insertQrLayer(d, address(), nullptr); });
    ASSERT_EQ(a, 2);
    EXPECT_EQ(d.DocumentLayers.layerName(a), "QR Code 2"); // "qr code" is taken, letter case aside
    EXPECT_EQ(d.entry(a), (LayerEntry{QStringLiteral("QR Code 2"), ImageLayer, true}));
    // (29 + 2 x 4) x 4 = 148 pixels, centred in the header right of the
    // avatar frame: (309, 29) to (527, 272), 219 x 244 pixels.
    const Bitmap& picture = d.DocumentLayers.layerBitmap(a);
    EXPECT_EQ(picture.size(), QSize(148, 148));
    EXPECT_EQ(d.DocumentLayers.layerOffset(a), QPoint(309 + 35, 29 + 48));
    EXPECT_EQ(test::readQr(picture).bytes, QByteArray("https://twitter.com/corvane"));
    ASSERT_NE(qrCodeOf(d, a), nullptr);
    EXPECT_EQ(*qrCodeOf(d, a), address());
    EXPECT_EQ(qrCodeOf(d, 1), nullptr); // the imported layer is no QR code

    const int b = insertQrLayer(d, address(), nullptr);
    EXPECT_EQ(d.DocumentLayers.layerName(b), "QR Code 3");

    // Undo takes layer and settings away; redo brings both back.
    d.history().undo();
    d.history().undo();
    EXPECT_EQ(d.layerCount(), 2);
    EXPECT_TRUE(d.QrCodes.empty());
    d.history().redo();
    EXPECT_EQ(*qrCodeOf(d, a), address());
}

TEST(QrCommands, TooLongTextChangesNothing)
{
    Document d;
    const int a = insertQrLayer(d, address(), nullptr);
    const DocumentState before = d.state();
    QrCodeSettings tooLong = address();
    tooLong.text = QString(3000, QLatin1Char('x'));
    QString error;
    EXPECT_EQ(test::step(d, [&] { return insertQrLayer(d, tooLong, &error); }), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The text is too long"))) << error.toStdString();
    error.clear();
    EXPECT_FALSE(test::step(d, [&] { return editQrLayer(d, a, tooLong, &error); }));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(d.state().sameAs(before));
    EXPECT_FALSE(d.history().canUndo());
}

// Editing again draws the new code around the same centre and keeps the
// settings; undo brings back picture, place and settings.
TEST(QrCommands, EditKeepsTheCentre)
{
    Document d;
    const int a = insertQrLayer(d, address(4), nullptr);
    d.DocumentLayers.setLayerOffset(a, QPoint(300, 10)); // moved by the user: 148 x 148 centred at (374, 84)
    QrCodeSettings s = address(2);
    s.text = QStringLiteral("HELLO 42");
    s.micro = true;
    ASSERT_TRUE(test::step(d, [&] { return editQrLayer(d, a, s, nullptr); }));
    // Eight alphanumeric characters at M: Micro QR M3, (15 + 2 x 2) x 2 = 38 pixels.
    EXPECT_EQ(d.DocumentLayers.layerBitmap(a).size(), QSize(38, 38));
    EXPECT_EQ(d.DocumentLayers.layerOffset(a), QPoint(300 + 55, 10 + 55));
    EXPECT_EQ(*qrCodeOf(d, a), s);
    const test::QrReading r = test::readQr(d.DocumentLayers.layerBitmap(a));
    EXPECT_TRUE(r.micro);
    EXPECT_EQ(r.bytes, QByteArray("HELLO 42"));
    EXPECT_EQ(d.QrCodes.size(), 1u);

    d.history().undo();
    EXPECT_EQ(*qrCodeOf(d, a), address(4));
    EXPECT_EQ(d.DocumentLayers.layerOffset(a), QPoint(300, 10));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(a).size(), QSize(148, 148));
}

// Deleted once, a QR layer comes back as one; removed, its settings go, so a
// later layer of that name is a plain picture.
TEST(QrCommands, DeletingAndRestoring)
{
    Document d;
    const int a = insertQrLayer(d, address(), nullptr);
    deleteLayer(d, a);
    EXPECT_EQ(qrCodeOf(d, a), nullptr); // a deleted entry has no properties
    EXPECT_EQ(restoreLayer(d, a), ImageLayer);
    EXPECT_NE(qrCodeOf(d, a), nullptr);
    deleteLayer(d, a);
    deleteLayer(d, a);
    EXPECT_TRUE(d.QrCodes.empty());
    const int b = d.addLayer(Bitmap(4, 4), {}, 255, kQrLayerName, kQrLayerName, ImageLayer);
    EXPECT_EQ(qrCodeOf(d, b), nullptr);
}

// ---------------------------------------------------------------- templates

TEST(QrCommands, TemplateKeepsQrLayersAndNothingElseChanges)
{
    QTemporaryDir dir;
    Document d;
    d.addLayer(test::photoLike(40, 30, 2), {5, 6}, 200, QStringLiteral("Photo"), QStringLiteral("Photo"), ImageLayer);
    const QByteArray plain = templateBytes(d);

    // A QR layer put in and removed again leaves the file as it was.
    const int a = insertQrLayer(d, address(), nullptr);
    deleteLayer(d, a);
    deleteLayer(d, a);
    EXPECT_EQ(templateBytes(d), plain);

    QrCodeSettings second{QStringLiteral("Zo\u00eb & \"co\"\nline two"), QrErrorLevel::H, true, 3, 0,
                          Pixel(10, 20, 30), Pixel(0, 0, 0, 0), true};
    const int q1 = insertQrLayer(d, address(), nullptr);
    const int q2 = insertQrLayer(d, second, nullptr);
    d.setEntryCaption(q2, QStringLiteral("Renamed")); // the caption only; the layer keeps its name
    const QString path = dir.filePath("qr.cvt");
    SaveTemplate(d, path);
    const TemplatePackage p = TemplatePackage::load(path);
    ASSERT_EQ(p.memberCount(), 7);
    EXPECT_EQ(p.entry(2).name, "QR Code.png");
    EXPECT_EQ(p.entry(3).name, "QR Code 2.png");
    EXPECT_EQ(p.entry(6).name, "qrcodes.xml");
    EXPECT_EQ(readQrCodes(p.memberAt(6), "t"),
              (QrCodeLayers{{QStringLiteral("QR Code"), address()}, {QStringLiteral("QR Code 2"), second}}));

    // Opened, the layers are QR layers again and edit as such.
    Document e;
    OpenTemplate(e, path);
    ASSERT_EQ(e.layerCount(), 4);
    EXPECT_EQ(*qrCodeOf(e, q1), address());
    EXPECT_EQ(*qrCodeOf(e, q2), second);
    EXPECT_EQ(e.entry(q2).caption, "Renamed");
    EXPECT_EQ(qrCodeOf(e, 1), nullptr);
    const test::CliResult info = test::runCli({"info", path});
    EXPECT_TRUE(info.out.endsWith("qr code of QR Code:\n"
                                  "  text=https://twitter.com/corvane\n"
                                  "  ecc=M micro=no module=4 quiet zone=standard dark=000000FF light=FFFFFFFF rounded=no\n"
                                  "qr code of QR Code 2:\n"
                                  "  text=Zo\u00eb & \"co\"\\nline two\n"
                                  "  ecc=H micro=yes module=3 quiet zone=0 dark=0A141EFF light=00000000 rounded=yes\n"))
        << info.out.toStdString();
    QrCodeSettings edited = second;
    edited.text = QStringLiteral("edited");
    ASSERT_TRUE(editQrLayer(e, q2, edited, nullptr));
    EXPECT_EQ(test::readQr(e.DocumentLayers.layerBitmap(q2)).bytes, QByteArray("edited"));
    EXPECT_EQ(e.QrCodes.size(), 2u);

    // A template whose QR settings cannot be read is refused; the document stays.
    TemplatePackage bad;
    for (int i = 0; i < p.memberCount(); ++i)
        bad.addMember(p.entry(i).name, i == 6 ? QByteArray("<QRCodes><QRCode Layer=\"QR Code\"><Text>x</Text></QRCode></QRCodes>")
                                              : p.memberAt(i));
    const QString badPath = dir.filePath("bad.cvt");
    test::writeFile(badPath, bad.toBytes());
    const DocumentState before = e.state();
    try {
        OpenTemplate(e, badPath);
        ADD_FAILURE() << "opened";
    } catch (const TemplateError& err) {
        EXPECT_TRUE(err.message().contains(QStringLiteral("qrcodes.xml"))) << err.message().toStdString();
        EXPECT_TRUE(err.message().contains(QStringLiteral("has no \"ECC\""))) << err.message().toStdString();
    }
    EXPECT_TRUE(e.state().sameAs(before));
}
