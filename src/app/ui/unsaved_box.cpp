/*
 * Builds the unsaved-changes dialog: a word-wrapped label naming the document and three stacked
 * buttons. Save ends it with kModalOk, close without saving with kModalThird, and Cancel with
 * kModalCancel. The caller sets DocumentTitle before showing it, and showEvent refreshes the
 * label, so the question names the title current at that moment.
 */
#include "app/ui/unsaved_box.h"

#include "ui/prompts.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TUnsavedBox::TUnsavedBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UnsavedBox"));
    setWindowTitle(QStringLiteral("Unsaved Changes"));
    setFixedSize(337, 275);
    // The dark background applies only to the object named UnsavedBox, so it depends on the object
    // name set above. Labels are made white to stay readable on it.
    setStyleSheet(QStringLiteral("QDialog#UnsavedBox { background-color: #1F1F1F; }"
                                 "QLabel { color: white; }"
                                 "QPushButton { min-height: 44px; font-size: 14px; }"));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    SaveBtn = new QPushButton(QStringLiteral("Yeah, lets save it!"), this);
    SaveBtn->setObjectName(QStringLiteral("SaveBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Nope, close without Saving it"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SaveBtn->setDefault(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(16, 16, 16, 16);
    lay->setSpacing(10);
    lay->addWidget(Label1);
    lay->addStretch();
    lay->addWidget(SaveBtn);
    lay->addWidget(CloseBtn);
    lay->addWidget(CancelBtn);

    connect(SaveBtn, &QPushButton::clicked, this, &TUnsavedBox::SaveBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TUnsavedBox::CloseBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TUnsavedBox::CancelBtnClick);
    FormShow();
}

QString TUnsavedBox::questionFor(const QString& title)
{
    // For example, "Untitled" gives: The "Untitled" was modified., then a line break, then the
    // question.
    return QStringLiteral("The \"") + title + QStringLiteral("\" was modified. \nWould you like to save changes?");
}

void TUnsavedBox::FormShow() { Label1->setText(questionFor(DocumentTitle)); }

void TUnsavedBox::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TUnsavedBox::SaveBtnClick() { done(kModalOk); }
void TUnsavedBox::CloseBtnClick() { done(kModalThird); }
void TUnsavedBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
