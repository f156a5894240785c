/*
 * Builds the layer properties dialog and ties its controls to a handed-in layer, so that edits
 * reach the document at once. handIn stores the document, the index and the change callback and
 * records the old opacity, caption and visibility; FormShow then loads those values into the
 * controls. While ready() holds, each control's handler writes its value into the document and
 * calls the callback, and restoreHandedIn writes the recorded values back. With a null document
 * handed in, every handler stops at ready(), so the controls can change without touching any
 * document.
 */
#include "app/ui/layer_box.h"

#include "app/document.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

TLayerBox::TLayerBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LayerBox"));
    setWindowTitle(QStringLiteral("Layer Properties"));
    setFixedSize(320, 240);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(220, 223, 227));
    setPalette(pal);

    GroupBox1 = new QGroupBox(QStringLiteral("Layer Properties"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = new QLabel(QStringLiteral("Name:"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    NameBox = new QLineEdit(GroupBox1);
    NameBox->setObjectName(QStringLiteral("NameBox"));
    Label1->setBuddy(NameBox);
    SeeMe = new QCheckBox(QStringLiteral("Visible"), GroupBox1);
    SeeMe->setObjectName(QStringLiteral("SeeMe"));
    Label2 = new QLabel(QStringLiteral("Opacity:"), GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    ASpin = new QSpinBox(GroupBox1);
    ASpin->setObjectName(QStringLiteral("ASpin"));
    // The spin box and the slider share the opacity range of 0 to 255.
    ASpin->setRange(0, 255);
    ABar = new QSlider(Qt::Horizontal, GroupBox1);
    ABar->setObjectName(QStringLiteral("ABar"));
    ABar->setRange(0, 255);
    // This is only a starting value; FormShow sets the layer's real opacity.
    ABar->setValue(0);
    Label2->setBuddy(ASpin);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Close the app..."));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Close the app..."));

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(NameBox, 0, 1, 1, 2);
    grid->addWidget(SeeMe, 1, 1, 1, 2);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(ASpin, 2, 1);
    grid->addWidget(ABar, 3, 1, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(GroupBox1);
    top->addLayout(buttons);

    connect(SeeMe, &QCheckBox::toggled, this, &TLayerBox::SeeMeChange);
    connect(ABar, &QSlider::valueChanged, this, &TLayerBox::ABarChange);
    // ASpin and ABar set each other, and since Qt emits valueChanged only when the value really
    // changes, the exchange stops after one round.
    connect(ASpin, &QSpinBox::valueChanged, this, &TLayerBox::ASpinChange);
    connect(NameBox, &QLineEdit::textChanged, this, &TLayerBox::NameBoxChange);
    connect(OKBtn, &QPushButton::clicked, this, &TLayerBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLayerBox::CancelBtnClick);
}

void TLayerBox::handIn(Document* document, int index, std::function<void()> changed)
{
    m_document = document;
    m_changed = std::move(changed);
    LayerIndex = index;
    // With no document, or an index outside the layers, nothing is read and the values from the
    // previous handIn stay.
    if (!ready())
        return;
    const LayerEntry& e = document->entry(index);
    OldOpacity = document->DocumentLayers.layerOpacity(index);
    OldCaption = e.caption;
    OldVisible = e.checked;
    // The cover's caption cannot be edited.
    NameBox->setEnabled(e.icon != CoverLayer);
}

bool TLayerBox::ready() const { return m_document && m_document->DocumentLayers.isValidIndex(LayerIndex); }

void TLayerBox::notify()
{
    if (m_changed)
        m_changed();
}

void TLayerBox::restoreHandedIn()
{
    if (!ready())
        return;
    m_document->setLayerVisible(LayerIndex, OldVisible);
    m_document->DocumentLayers.setLayerOpacity(LayerIndex, OldOpacity);
    m_document->setEntryCaption(LayerIndex, OldCaption);
    notify();
}

void TLayerBox::FormShow()
{
    // Setting ASpin first runs its handler, which moves ABar and writes the same opacity back into
    // the document.
    ASpin->setValue(OldOpacity);
    ABar->setValue(OldOpacity);
    NameBox->setText(OldCaption);
    SeeMe->setChecked(OldVisible);
    // The handlers above ran only for controls whose value changed; the name's
    // colour and the OK button must reflect this caption in any case.
    NameBoxChange();
}

void TLayerBox::SeeMeChange()
{
    if (!ready())
        return;
    // The list's check mark follows, so it always tells whether the layer shows.
    m_document->setLayerVisible(LayerIndex, SeeMe->isChecked());
    notify();
}

// The two opacity controls follow each other; the spin box's handler applies the value.
void TLayerBox::ABarChange() { ASpin->setValue(ABar->value()); }

void TLayerBox::ASpinChange()
{
    // The slider is moved before the ready check, so it follows the spin box even when no document
    // is handed in.
    ABar->setValue(ASpin->value());
    if (!ready())
        return;
    m_document->DocumentLayers.setLayerOpacity(LayerIndex, ASpin->value());
    notify();
}

void TLayerBox::NameBoxChange()
{
    if (!ready())
        return;
    // The caption is written even when it clashes; only OK is blocked, and Cancel puts the old
    // caption back.
    m_document->setEntryCaption(LayerIndex, NameBox->text());
    // Entry 0's caption is the reference: if entry 0 is captioned Sky, typing Sky into another
    // layer's box turns the box red and disables OK.
    if (LayerIndex != 0) {
        const bool clash = NameBox->text() == m_document->entry(0).caption;
        QPalette pal = NameBox->palette();
        pal.setColor(QPalette::Base, clash ? QColor(255, 0, 0) : QColor(255, 255, 255));
        NameBox->setPalette(pal);
        OKBtn->setEnabled(!clash);
    }
    notify();
}

// The caller checks runDialog's result against kModalOk and kModalCancel.
void TLayerBox::OKBtnClick() { done(kModalOk); }
void TLayerBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
