#include "main_form_fixture.h"

// The QR button inserts a code made in the QR dialog as one step; Layer
// Properties on it opens the dialog again with its settings; a template keeps
// them.
TEST_F(MainForm, QrCodeLayers)
{
    newDocument();
    QStringList items;
    for (QAction* a : form.QRCodeMenu->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Insert QR Code...", "Online QR Generator"}));
    EXPECT_EQ(form.QRCodeMenu->defaultAction(), form.Insert->InsertQR);
    EXPECT_EQ(form.QRCodeBtn->menu(), form.QRCodeMenu);

    const auto typeAndConfirm = [](const QString& text, int moduleSize = 4) {
        return [text, moduleSize](QDialog* d) {
            auto* box = static_cast<TQRBox*>(d);
            box->TextEdit->setPlainText(text);
            box->ModuleSpin->setValue(moduleSize);
            box->OKBtn->click(); // does nothing while OK is disabled
            return d->result() == kModalOk ? kModalOk : kModalCancel;
        };
    };
    // Too long: told in the dialog, OK stays off, nothing is added.
    const int fresh = form.history().count();
    p.dialogs.push_back(typeAndConfirm(QString(3000, QLatin1Char('x'))));
    form.QRCodeBtn->click();
    EXPECT_EQ(doc().layerCount(), 1);
    EXPECT_EQ(form.history().count(), fresh);
    EXPECT_TRUE(p.messages.empty());

    p.dialogs.push_back(typeAndConfirm(QStringLiteral("https://twitter.com/corvane")));
    form.QRCodeBtn->click();
    ASSERT_EQ(doc().layerCount(), 2);
    EXPECT_EQ(list()->item(1)->text(), "QR Code");
    EXPECT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(panels(), QStringList({"QR Code", "Size: 148x148", "344,77"}));
    EXPECT_EQ(form.history().undoText(), "Insert QR Code");
    EXPECT_TRUE(doc().DocumentModified());

    form.Insert->InsertQR->trigger(); // cancelled
    EXPECT_EQ(doc().layerCount(), 2);
    p.dialogs.push_back(typeAndConfirm(QStringLiteral("second"))); // a second layer, "QR Code 2"
    form.Insert->InsertQR->trigger();
    ASSERT_EQ(doc().layerCount(), 3);
    EXPECT_EQ(doc().DocumentLayers.layerName(2), "QR Code 2");
    // Layer Properties: the dialog shows the layer's settings; OK draws it anew.
    form.selectEntry(1);
    QString shown;
    p.dialogs.push_back([&](QDialog* d) {
        auto* box = static_cast<TQRBox*>(d);
        shown = box->TextEdit->toPlainText();
        box->ModuleSpin->setValue(2);
        box->OKBtn->click();
        return d->result();
    });
    form.Layers->LPropClick();
    EXPECT_EQ(shown, "https://twitter.com/corvane");
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1).size(), QSize(74, 74));
    EXPECT_EQ(form.history().undoText(), "Edit QR Code");
    EXPECT_EQ(form.statusPanel(1), "Size: 74x74");
    // Cancel, or OK without a change, makes no step.
    const int steps = form.history().count();
    p.dialogs.push_back(answer(kModalCancel));
    form.Layers->LPropClick();
    p.dialogs.push_back([](QDialog* d) {
        static_cast<TQRBox*>(d)->OKBtn->click();
        return d->result();
    });
    form.Layers->LPropClick();
    EXPECT_EQ(form.history().count(), steps);

    // Saved and opened again, the layer still opens in the QR dialog.
    const QString file = dir.filePath("qr.cvt");
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.File->ExportTemplateClick());
    newDocument();
    p.openFiles.push_back(file);
    form.File->OpenTemplatesClick();
    ASSERT_EQ(doc().layerCount(), 3);
    form.selectEntry(1);
    p.dialogs.push_back([&](QDialog* d) {
        shown = static_cast<TQRBox*>(d)->TextEdit->toPlainText();
        return kModalCancel;
    });
    form.LayerListDblClick();
    EXPECT_EQ(shown, "https://twitter.com/corvane");
    EXPECT_EQ(p.dialogsShown.count("QRBox"), 8);
    EXPECT_FALSE(p.dialogsShown.contains("LayerBox"));
    EXPECT_TRUE(p.messages.empty());
}
