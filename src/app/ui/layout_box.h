#pragma once

#include "imaging/profile_layout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

// "Change Layout": the profile page a document is moved to. Shows the
// layouts by name with their header and avatar sizes; OK hands the chosen
// one to the caller (chosen()).
class TLayoutBox : public QDialog {
    Q_OBJECT
public:
    explicit TLayoutBox(QWidget* parent = nullptr);

    // Starts the choice at the document's layout.
    void prepare(const ProfileLayout& current);
    const ProfileLayout& chosen() const;
    // "1500 x 500 header, 400 x 400 avatar (round)": what a layout asks for.
    static QString describe(const ProfileLayout& layout);

    QLabel* Label1 = nullptr;
    QComboBox* LayoutBox = nullptr; // one entry per profile layout, in their order
    QLabel* Sizes = nullptr;        // describe() of the entry chosen
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

private:
    void showSizes();
};

} // namespace corvane
