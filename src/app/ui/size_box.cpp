/*
 * Builds a fixed-size resize dialog with width and height spin boxes, a keep-aspect check box and
 * OK and Cancel buttons; its widgets are public so the caller reads them after it closes. prepare
 * runs before showing it: it widens the ranges to the picture, loads its size and shows the
 * cover-size information button only for the cover photo. OK and Cancel end the dialog with
 * kModalOk and kModalCancel. The information button only shows a message and leaves the dialog
 * open.
 */
#include "app/ui/size_box.h"

#include "app/ui/icons.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TSizeBox::TSizeBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SizeBox"));
    setWindowTitle(QStringLiteral("Resize..."));
    setFixedSize(320, 205);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(220, 223, 227));
    setPalette(pal);

    auto* wLabel = new QLabel(QStringLiteral("Width:"), this);
    WSpin = new QSpinBox(this);
    WSpin->setObjectName(QStringLiteral("WSpin"));
    // prepare may widen this range; until it does, no side above kMaxSide can be entered.
    WSpin->setRange(1, kMaxSide);
    auto* hLabel = new QLabel(QStringLiteral("Height:"), this);
    HSpin = new QSpinBox(this);
    HSpin->setObjectName(QStringLiteral("HSpin"));
    HSpin->setRange(1, kMaxSide);
    wLabel->setBuddy(WSpin);
    hLabel->setBuddy(HSpin);

    // The check box's own text is its label, so clicking the text toggles it.
    Prop = new QCheckBox(QStringLiteral("Keep Aspect Ratio"), this);
    Prop->setObjectName(QStringLiteral("Prop"));

    OKBtn1 = new QToolButton(this);
    OKBtn1->setObjectName(QStringLiteral("OKBtn1"));
    OKBtn1->setIcon(commandIcon(QStringLiteral("AboutItem")));
    OKBtn1->setIconSize(QSize(24, 24));
    OKBtn1->setAutoRaise(true);
    OKBtn1->setToolTip(QStringLiteral("Usual cover sizes"));

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* grid = new QGridLayout;
    grid->addWidget(wLabel, 0, 0);
    grid->addWidget(WSpin, 0, 1);
    grid->addWidget(hLabel, 1, 0);
    grid->addWidget(HSpin, 1, 1);
    // The information button spans both spin-box rows in the third column, and the check box spans
    // all three columns below them.
    grid->addWidget(OKBtn1, 0, 2, 2, 1, Qt::AlignCenter);
    grid->addWidget(Prop, 2, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addStretch();
    top->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TSizeBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSizeBox::CancelBtnClick);
    connect(OKBtn1, &QToolButton::clicked, this, &TSizeBox::OKBtn1Click);
}

void TSizeBox::prepare(int width, int height, bool forCover)
{
    // The boxes admit the picture's own size, so OK without a change keeps it.
    WSpin->setRange(1, std::max(kMaxSide, width));
    HSpin->setRange(1, std::max(kMaxSide, height));
    WSpin->setValue(width);
    HSpin->setValue(height);
    OKBtn1->setVisible(forCover);
}

QString TSizeBox::coverSizeHint()
{
    return QStringLiteral("Original Facebook cover photo size is:\n851x315\n"
                          "Recommended size for having nice profile photo from cover:\n851x400");
}

void TSizeBox::OKBtnClick() { done(kModalOk); }
void TSizeBox::CancelBtnClick() { done(kModalCancel); }
void TSizeBox::OKBtn1Click() { prompts().message(this, windowTitle(), coverSizeHint()); }

} // namespace corvane
