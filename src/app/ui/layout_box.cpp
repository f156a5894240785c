/*
 * Dialog that lists every layout from profileLayouts() in order, with each layout's idName as item
 * data, and shows the chosen layout's sizes in a label. prepare selects the document's layout by
 * finding it in that list, and chosen maps the combo index back into the same list.
 */
#include "app/ui/layout_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

TLayoutBox::TLayoutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TLayoutBox"));
    setWindowTitle(QStringLiteral("Change Layout"));
    setModal(true);
    setMinimumWidth(340);
    Label1 = new QLabel(QStringLiteral("Move the design to the profile page of:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    LayoutBox = new QComboBox(this);
    LayoutBox->setObjectName(QStringLiteral("LayoutBox"));
    // The item order matches profileLayouts(), so a combo index is also an index into that list.
    for (const ProfileLayout* l : profileLayouts())
        LayoutBox->addItem(l->displayName(), l->idName());
    Sizes = new QLabel(this);
    Sizes->setObjectName(QStringLiteral("Sizes"));
    OKBtn = button("OKBtn", QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(LayoutBox);
    layout->addWidget(Sizes);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(LayoutBox, &QComboBox::currentIndexChanged, this, &TLayoutBox::showSizes);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kModalCancel); });
    // Fills the label for the first entry before prepare is called.
    showSizes();
}

void TLayoutBox::prepare(const ProfileLayout& current)
{
    const auto all = profileLayouts();
    const auto at = std::find(all.begin(), all.end(), &current);
    // A layout that is not in the list falls back to entry 0.
    LayoutBox->setCurrentIndex(at == all.end() ? 0 : int(at - all.begin()));
    showSizes();
}

const ProfileLayout& TLayoutBox::chosen() const
{
    const int i = LayoutBox->currentIndex();
    // An index of -1 (an empty combo) or one out of range gives kTwitterLayout.
    return i >= 0 && i < int(profileLayouts().size()) ? *profileLayouts()[size_t(i)] : kTwitterLayout;
}

QString TLayoutBox::describe(const ProfileLayout& l)
{
    // The fifth argument is empty for square avatars, so the text then ends with the avatar size.
    return QStringLiteral("%1 x %2 header, %3 x %4 avatar%5")
        .arg(l.headerSize().width())
        .arg(l.headerSize().height())
        .arg(l.avatarSize().width())
        .arg(l.avatarSize().height())
        .arg(l.roundAvatar ? QStringLiteral(" (round)") : QString());
}

void TLayoutBox::showSizes() { Sizes->setText(describe(chosen())); }

} // namespace corvane
