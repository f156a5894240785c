/*
 * Builds the modal Pixelate dialog: a spin box for the block size and a combo box of quality
 * captions, with their ranges, captions and starting values taken from kPixelSize and
 * kPixelQuality, beside a column holding OK and Cancel. Each button ends the dialog with kModalOk
 * or kModalCancel, and callers read PxSize and QBox afterwards.
 */
#include "imaging/ui/pixel_box.h"

#include "ui/prompts.h"
#include "imaging/filter_picture.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

TPixelBox::TPixelBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PixelBox"));
    setWindowTitle(QStringLiteral("Pixelate"));
    // A fixed size, so the layouts below cannot grow or shrink the dialog.
    setFixedSize(323, 122);

    PxSize = new QSpinBox(this);
    PxSize->setObjectName(QStringLiteral("PxSize"));
    PxSize->setRange(kPixelSize.min, kPixelSize.max);
    PxSize->setValue(kPixelSize.initial);
    QBox = new QComboBox(this);
    QBox->setObjectName(QStringLiteral("QBox"));
    QBox->addItems(kPixelQuality.captions());
    QBox->setCurrentIndex(kPixelQuality.initial);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // As the default button, OK is pressed by Enter, even while the spin box has focus.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Pixel Size:"), PxSize);
    form->addRow(QStringLiteral("Quality:"), QBox);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    // The stretch keeps both buttons at the top of their column.
    buttons->addStretch();
    auto* top = new QHBoxLayout(this);
    // Stretch factor 1 gives any spare width to the form rather than to the buttons.
    top->addLayout(form, 1);
    top->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TPixelBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPixelBox::CancelBtnClick);
}

void TPixelBox::OKBtnClick() { done(kModalOk); }

void TPixelBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
