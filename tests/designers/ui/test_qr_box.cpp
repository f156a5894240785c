#include "designers/ui/qr_box.h"

#include "ui/prompts.h"
#include "ui/color_button.h"
#include "support/qr_reader.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace corvane;

// Typing updates the code at once: preview, version, module count; the
// preview shows the picture pixel for pixel and the checkerboard through
// transparent parts.
TEST(QRBox, LivePreview)
{
    TQRBox box;
    EXPECT_EQ(box.windowTitle(), "Insert QR Code");
    EXPECT_FALSE(box.OKBtn->isEnabled()); // nothing typed yet: a hint, not an error
    EXPECT_EQ(box.InfoLabel->text(), "Type the text or the address to encode.");
    EXPECT_TRUE(box.ErrorLabel->text().isEmpty());
    EXPECT_TRUE(box.picture().isEmpty());

    box.TextEdit->setPlainText(QStringLiteral("https://twitter.com/corvane"));
    EXPECT_TRUE(box.OKBtn->isEnabled());
    EXPECT_TRUE(box.ErrorLabel->text().isEmpty());
    EXPECT_EQ(box.InfoLabel->text(), "Version 3: 29 × 29 modules\nPicture: 148 × 148 pixels");
    EXPECT_EQ(test::readQr(box.picture()).bytes, QByteArray("https://twitter.com/corvane"));

    box.ModuleSpin->setValue(2);
    box.QuietSpin->setValue(1);
    EXPECT_EQ(box.picture().size(), QSize(62, 62));
    EXPECT_EQ(box.InfoLabel->text(), "Version 3: 29 × 29 modules\nPicture: 62 × 62 pixels");

    box.MicroBox->setChecked(true);
    box.TextEdit->setPlainText(QStringLiteral("HI")); // letters and digits of the alphanumeric set fit M2
    EXPECT_EQ(box.symbol().versionName(), "Micro QR M2");
    EXPECT_TRUE(box.InfoLabel->text().startsWith("Micro QR M2: 13 × 13 modules"));

    // Transparent light: the checkerboard shows through the quiet zone; a dark
    // module is drawn 1:1 in its colour.
    box.ModuleSpin->setValue(6);
    box.DarkBtn->setColor(QColor(200, 0, 0));
    box.TransparentBox->setChecked(true);
    EXPECT_FALSE(box.LightBtn->isEnabled());
    EXPECT_EQ(box.settings().light.a, 0);
    const QImage zone = box.Zone->grab().toImage();
    const QPoint origin((zone.width() - box.picture().width()) / 2, (zone.height() - box.picture().height()) / 2);
    // Two points of the quiet zone one checker square apart: white and grey.
    const QColor a = zone.pixelColor(origin + QPoint(1, 1)), b = zone.pixelColor(origin + QPoint(9, 1));
    EXPECT_NE(a, b);
    for (const QColor& c : {a, b}) {
        EXPECT_TRUE(c == QColor(Qt::white) || c == QColor(204, 204, 204)) << c.name().toStdString();
    }
    // The finder's corner module, and the picture pixel for pixel.
    EXPECT_EQ(zone.pixelColor(origin + QPoint(6 + 3, 6 + 3)), QColor(200, 0, 0));
    for (int y = 0; y < box.picture().height(); ++y)
        for (int x = 0; x < box.picture().width(); ++x)
            if (box.picture().pixel(x, y).a == 255) {
                ASSERT_EQ(zone.pixelColor(origin + QPoint(x, y)), QColor(200, 0, 0)) << x << "," << y;
            }
}

// A text too long for the chosen symbol: a clear message, OK disabled; a
// lower level that holds it makes OK work again.
TEST(QRBox, TooLongText)
{
    TQRBox box;
    box.TextEdit->setPlainText(QString(2400, QLatin1Char('x')));
    box.EccBox->setCurrentIndex(int(QrErrorLevel::H));
    EXPECT_FALSE(box.OKBtn->isEnabled());
    EXPECT_EQ(box.ErrorLabel->text(), "The text is too long for a QR code: 2400 bytes with error correction H. "
                                      "Shorten the text or lower the error correction.");
    EXPECT_TRUE(box.InfoLabel->text().isEmpty());

    ScopedScriptedPrompts p;
    p.dialogs.push_back([](QDialog* d) {
        auto* b = static_cast<TQRBox*>(d);
        b->OKBtn->click(); // disabled: nothing happens
        return b->result() == kModalOk ? kModalOk : kModalCancel;
    });
    EXPECT_FALSE(box.run().has_value());

    box.EccBox->setCurrentIndex(int(QrErrorLevel::L));
    EXPECT_TRUE(box.OKBtn->isEnabled());
    EXPECT_EQ(box.symbol().versionName(), "Version 36");
}

// Loading settings sets every control without running the reactions twice;
// OK hands back the settings as the controls hold them.
TEST(QRBox, LoadAndRun)
{
    TQRBox box;
    const QrCodeSettings s{QStringLiteral("Zoë\nline two"), QrErrorLevel::Q, true, 7, 3, Pixel(1, 2, 3),
                           Pixel(250, 240, 230, 0), true};
    box.setSettings(s);
    EXPECT_EQ(box.settings(), s);
    EXPECT_TRUE(box.TransparentBox->isChecked());
    EXPECT_EQ(box.QuietSpin->value(), 3);
    EXPECT_EQ(box.picture(), MakeQrCode(s));

    ScopedScriptedPrompts p;
    p.dialogs.push_back([](QDialog* d) {
        auto* b = static_cast<TQRBox*>(d);
        b->TransparentBox->setChecked(false);
        b->QuietSpin->setValue(kStandardQuietZone);
        b->OKBtn->click();
        return d->result();
    });
    const auto got = box.run(QrCodeSettings{QStringLiteral("first")});
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->text, "first");
    EXPECT_EQ(got->quietZone, kStandardQuietZone);
    EXPECT_EQ(got->light, Pixel(255, 255, 255));
    EXPECT_EQ(box.QuietSpin->text(), "Standard (4, Micro QR 2)");

    // Cancel gives nothing; the controls keep what was set.
    p.dialogs.push_back([](QDialog* d) {
        static_cast<TQRBox*>(d)->CancelBtn->click();
        return d->result();
    });
    EXPECT_FALSE(box.run().has_value());
    EXPECT_EQ(box.settings().text, "first");
    EXPECT_EQ(p.dialogsShown, QStringList({"QRBox", "QRBox"}));
}

