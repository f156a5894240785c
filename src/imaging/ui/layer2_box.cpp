/*
 * Builds the "Layer Properties" dialog and keeps one layer of a LayeredBitmap, and its QListWidget
 * entry, in step with the controls. EditSelected reads the selected layer into the Old fields,
 * FormShow copies those into the controls, and the dialog then runs through the prompts. While it
 * runs, each control slot writes to the layer or its list entry and calls the repaint callback,
 * guarded by ready(). Afterwards EditSelected either reapplies the control values or restores the
 * Old ones. It then sets LayerIndex to -1, so later control signals do nothing.
 */
#include "imaging/ui/layer2_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"
#include "imaging/layered_bitmap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace corvane {

TLayer2Box::TLayer2Box(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TLayer2Box"));
    setWindowTitle(QStringLiteral("Layer Properties"));
    setModal(true);

    GroupBox1 = named(new QGroupBox(QStringLiteral("General"), this), "GroupBox1");
    Label1 = named(new QLabel(QStringLiteral("Name:"), GroupBox1), "Label1");
    NameBox = named(new QLineEdit(GroupBox1), "NameBox");
    Label4 = named(new QLabel(QStringLiteral("Blend Mode:"), GroupBox1), "Label4");
    BlendBox = named(new QComboBox(GroupBox1), "BlendBox");
    // blendIndexFor and blendOperationFor treat each row of this list as the BlendOperation with
    // that number.
    BlendBox->addItems(blendOperationCaptions());
    BlendBox->setCurrentIndex(0);
    VisBox = named(new QCheckBox(QStringLiteral("Visible"), GroupBox1), "VisBox");
    VisBox->setChecked(true);
    Label3 = named(new QLabel(QStringLiteral("Position:"), GroupBox1), "Label3");
    UpdatePreview2 = named(new QLabel(QStringLiteral("X"), GroupBox1), "UpdatePreview2");
    UpdatePreview2->setToolTip(QStringLiteral("Repaint the preview window"));
    LX = named(new QSpinBox(GroupBox1), "LX");
    // The spin boxes clamp positions to -2000..3000.
    LX->setRange(-2000, 3000);
    UpdatePreview3 = named(new QLabel(QStringLiteral("Y"), GroupBox1), "UpdatePreview3");
    UpdatePreview3->setToolTip(QStringLiteral("Repaint the preview window"));
    LY = named(new QSpinBox(GroupBox1), "LY");
    LY->setRange(-2000, 3000);
    Label2 = named(new QLabel(QStringLiteral("Opacity:"), GroupBox1), "Label2");
    ASpin = named(new QSpinBox(GroupBox1), "ASpin");
    // The spin box and the slider share the 0..255 range, so each can mirror the other without
    // clamping.
    ASpin->setRange(0, 255);
    ASpin->setValue(255);
    AlphaBar = named(new QSlider(Qt::Horizontal, GroupBox1), "AlphaBar");
    AlphaBar->setRange(0, 255);
    AlphaBar->setValue(255);
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OKBtn->setDefault(true);

    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(NameBox, 0, 1, 1, 4);
    grid->addWidget(Label4, 1, 0);
    grid->addWidget(BlendBox, 1, 1, 1, 3);
    grid->addWidget(VisBox, 1, 4);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(UpdatePreview2, 2, 1, Qt::AlignRight);
    grid->addWidget(LX, 2, 2);
    grid->addWidget(UpdatePreview3, 2, 3, Qt::AlignRight);
    grid->addWidget(LY, 2, 4);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(AlphaBar, 3, 1, 1, 3);
    grid->addWidget(ASpin, 3, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(GroupBox1);
    main->addStretch();
    main->addLayout(buttons);
    setFixedSize(374, 326);

    connect(VisBox, &QCheckBox::toggled, this, &TLayer2Box::VisBoxChange);
    connect(LX, &QSpinBox::valueChanged, this, &TLayer2Box::LXChange);
    // LY shares LXChange, because that slot writes both coordinates at once.
    connect(LY, &QSpinBox::valueChanged, this, &TLayer2Box::LXChange);
    connect(NameBox, &QLineEdit::textChanged, this, &TLayer2Box::NameBoxChange);
    connect(AlphaBar, &QSlider::valueChanged, this, &TLayer2Box::AlphaBarChange);
    connect(ASpin, &QSpinBox::valueChanged, this, &TLayer2Box::ASpinChange);
    connect(BlendBox, &QComboBox::currentIndexChanged, this, &TLayer2Box::BlendBoxChange);
    connect(OKBtn, &QPushButton::clicked, this, &TLayer2Box::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TLayer2Box::CancelBtnClick);
}

void TLayer2Box::setTarget(LayeredBitmap* stack, QListWidget* list, std::function<void()> repaint)
{
    m_stack = stack;
    m_list = list;
    m_repaint = std::move(repaint);
}

int TLayer2Box::blendIndexFor(BlendOperation op)
{
    // Normal and Transparent both select the Transparent row, so the Normal row is never selected
    // by this mapping.
    if (op == BlendOperation::Normal || op == BlendOperation::Transparent)
        return int(BlendOperation::Transparent);
    return int(op);
}

BlendOperation TLayer2Box::blendOperationFor(int index)
{
    // Returns Normal for -1 (no selection), for out-of-range rows and for the Transparent row.
    if (index < 0 || index >= kBlendOperationCount || index == int(BlendOperation::Transparent))
        return BlendOperation::Normal;
    return BlendOperation(index);
}

bool TLayer2Box::ready() const
{
    // False outside EditSelected, since LayerIndex is -1 there, and false before setTarget. The
    // list row must also exist, because NameBoxChange dereferences it.
    return m_stack && m_list && m_stack->isValidIndex(LayerIndex) && LayerIndex < m_list->count();
}

void TLayer2Box::repaint()
{
    if (m_repaint)
        m_repaint();
}

void TLayer2Box::FormShow()
{
    // These setters fire the control slots. EditSelected has already set LayerIndex, so the slots
    // write the values just read back into the layer and repaint.
    NameBox->setText(OldCaption);
    ASpin->setValue(OldOpacity);
    AlphaBar->setValue(OldOpacity);
    VisBox->setChecked(OldVisible);
    LX->setValue(OldX);
    LY->setValue(OldY);
    // The blocker keeps BlendBoxChange from running. Without it, an old operation of Transparent
    // would be turned into Normal through blendOperationFor, instead of staying as EditSelected
    // set it.
    const QSignalBlocker quiet(BlendBox);
    BlendBox->setCurrentIndex(blendIndexFor(OldBlendOperation));
}

void TLayer2Box::VisBoxChange()
{
    if (!ready())
        return;
    m_stack->setLayerVisible(LayerIndex, VisBox->isChecked());
    repaint();
}

void TLayer2Box::LXChange()
{
    if (!ready())
        return;
    m_stack->setLayerOffset(LayerIndex, QPoint(LX->value(), LY->value()));
    repaint();
}

void TLayer2Box::NameBoxChange()
{
    if (!ready())
        return;
    m_list->item(LayerIndex)->setText(NameBox->text());
}

void TLayer2Box::AlphaBarChange()
{
    // Setting ASpin runs ASpinChange, which sets the slider to the value it already has. No
    // further signal follows, so the mirroring stops there.
    ASpin->setValue(AlphaBar->value());
    if (!ready())
        return;
    m_stack->setLayerOpacity(LayerIndex, AlphaBar->value());
    repaint();
}

void TLayer2Box::ASpinChange()
{
    // Same mirroring in the other direction, ended the same way.
    AlphaBar->setValue(ASpin->value());
    if (!ready())
        return;
    m_stack->setLayerOpacity(LayerIndex, ASpin->value());
    repaint();
}

void TLayer2Box::BlendBoxChange()
{
    // With no entry selected the last chosen operation is applied again.
    if (BlendBox->currentIndex() >= 0)
        ChosenBlendOperation = blendOperationFor(BlendBox->currentIndex());
    // With no entry selected, ChosenBlendOperation is applied again even when ready() fails, as it
    // holds the last choice.
    if (!ready())
        return;
    m_stack->setBlendOperation(LayerIndex, ChosenBlendOperation);
    repaint();
}

void TLayer2Box::OKBtnClick() { done(kModalOk); }

void TLayer2Box::CancelBtnClick() { done(kModalCancel); }

int TLayer2Box::EditSelected()
{
    // Without a target there is nothing to edit and the dialog is not shown.
    if (!m_stack || !m_list)
        return 0;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // No selection, or more than one, returns 0 without showing the dialog.
    if (selected.size() != 1)
        return 0;
    const int i = m_list->row(selected.first());
    if (!m_stack->isValidIndex(i))
        return 0;
    QListWidgetItem* item = selected.first();

    LayerIndex = i;
    OldOpacity = m_stack->layerOpacity(i);
    OldCaption = item->text();
    OldX = m_stack->layerOffset(i).x();
    OldY = m_stack->layerOffset(i).y();
    // Visibility is taken from the entry's check box, not from the stack.
    OldVisible = item->checkState() == Qt::Checked;
    OldBlendOperation = m_stack->blendOperation(i);
    // ChosenBlendOperation starts at the old value, so OK without touching the list keeps the
    // layer's operation unchanged.
    ChosenBlendOperation = OldBlendOperation;
    FormShow();

    const int result = prompts().runDialog(this);
    if (result == kModalOk) {
        // On OK every value is written again, and only here does the entry's check box follow the
        // Visible box.
        item->setText(NameBox->text());
        m_stack->setLayerVisible(i, VisBox->isChecked());
        item->setCheckState(VisBox->isChecked() ? Qt::Checked : Qt::Unchecked);
        m_stack->setLayerOpacity(i, ASpin->value());
        m_stack->setLayerOffset(i, QPoint(LX->value(), LY->value()));
        m_stack->setBlendOperation(i, ChosenBlendOperation);
    } else {
        // Any result other than OK restores the Old values on both the list entry and the layer.
        item->setText(OldCaption);
        item->setCheckState(OldVisible ? Qt::Checked : Qt::Unchecked);
        m_stack->setLayerOffset(i, QPoint(OldX, OldY));
        m_stack->setLayerVisible(i, OldVisible);
        m_stack->setLayerOpacity(i, OldOpacity);
        m_stack->setBlendOperation(i, OldBlendOperation);
    }
    LayerIndex = -1; // the controls no longer reach the layer
    // One repaint shows the final state after all the setters.
    repaint();
    return result;
}

} // namespace corvane
