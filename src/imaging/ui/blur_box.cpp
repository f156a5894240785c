/*
 * Implements the Blur dialog: a radius spin box and a style list set from kBlurRadius and
 * kBlurStyle, OK and Cancel buttons, and a hidden waiting banner. OK shows the banner, paints it
 * at once, runs the caller's work under a wait cursor, then closes with kModalOk. Both buttons
 * clear work, so the caller must set it again before each showing. Every showing hides the banner
 * again.
 */
#include "imaging/ui/blur_box.h"

#include "ui/prompts.h"
#include "imaging/filter_picture.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The waiting banner: a soft bar with an hourglass and a line of text.
QPixmap waitBanner(QSize size)
{
    QPixmap pm(size);
    // A transparent fill leaves the area outside the rounded corners see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient, lighter at the top.
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(255, 250, 225));
    g.setColorAt(1, QColor(240, 220, 160));
    p.setBrush(g);
    p.setPen(QPen(QColor(190, 160, 80), 1));
    // The half-pixel offset puts the 1-pixel pen on pixel centres, which gives a crisp edge.
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    const int h = size.height();
    // The hourglass corners sit at 20% and 80% of the height. The rims plus the two diagonals form
    // the hourglass.
    const QPolygonF glass{QPointF(14, h * 0.2), QPointF(30, h * 0.2), QPointF(14, h * 0.8), QPointF(30, h * 0.8)};
    p.setPen(QPen(QColor(120, 90, 30), 2));
    p.drawLine(glass[0], glass[1]); // the two rims
    p.drawLine(glass[2], glass[3]);
    p.drawLine(glass[0], glass[3]); // the two crossing sides
    p.drawLine(glass[1], glass[2]);
    p.setPen(QColor(70, 50, 10));
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    // The text starts at x 40, right of the hourglass, which ends at x 30.
    p.drawText(QRect(40, 0, size.width() - 44, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Blurring, please wait..."));
    return pm;
}

} // namespace

TBlurBox::TBlurBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BlurBox"));
    setWindowTitle(QStringLiteral("Blur"));
    setFixedSize(298, 187);

    BlurSize = new QSpinBox(this);
    BlurSize->setObjectName(QStringLiteral("BlurSize"));
    BlurSize->setRange(kBlurRadius.min, kBlurRadius.max);
    BlurSize->setValue(kBlurRadius.initial);
    StyleBox = new QComboBox(this);
    StyleBox->setObjectName(QStringLiteral("StyleBox"));
    StyleBox->addItems(kBlurStyle.captions());
    StyleBox->setCurrentIndex(kBlurStyle.initial);

    Okay = new QPushButton(QStringLiteral("OK"), this);
    Okay->setObjectName(QStringLiteral("Okay"));
    Okay->setDefault(true);
    IgnoreThis = new QPushButton(QStringLiteral("Cancel"), this);
    IgnoreThis->setObjectName(QStringLiteral("IgnoreThis"));

    WaitImage = new QLabel(this);
    WaitImage->setObjectName(QStringLiteral("WaitImage"));
    // The label gets the same fixed size as the banner pixmap.
    WaitImage->setPixmap(waitBanner(QSize(250, 34)));
    WaitImage->setFixedSize(250, 34);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Radius"), BlurSize);
    form->addRow(QStringLiteral("Style:"), StyleBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Okay);
    buttons->addWidget(IgnoreThis);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(WaitImage, 0, Qt::AlignHCenter);
    top->addStretch();
    top->addLayout(buttons);

    connect(Okay, &QPushButton::clicked, this, &TBlurBox::OkayClick);
    connect(IgnoreThis, &QPushButton::clicked, this, &TBlurBox::IgnoreThisClick);
    WaitImage->hide();
}

void TBlurBox::showEvent(QShowEvent* e)
{
    // The base handler runs first. FormShow then hides any banner left from the previous OK.
    QDialog::showEvent(e);
    FormShow();
}

void TBlurBox::FormShow()
{
    WaitImage->hide();
}

void TBlurBox::OkayClick()
{
    WaitImage->show();
    if (work) {
        // Paint the banner now: the work below keeps the event loop busy.
        WaitImage->repaint();
        // Work runs synchronously, so the wait cursor is set here and restored after it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        work();
        QApplication::restoreOverrideCursor();
    }
    // Cleared whether or not work ran, so it never runs again on a later showing.
    work = nullptr;
    done(kModalOk);
}

void TBlurBox::IgnoreThisClick()
{
    // Cancel drops the work without running it.
    work = nullptr;
    done(kModalCancel);
}

} // namespace corvane
