#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;

namespace corvane {

// A texture chosen by its look: the textures of a folder in a grid, each
// shown by a thumbnail of its picture and its file name, and "Other File..."
// for a texture elsewhere (the ordinary file dialog with the same filter).
// Texture files are PNG pictures whatever their extension.
class TTexturePicker : public QDialog {
    Q_OBJECT
public:
    TTexturePicker(QWidget* parent, const QString& title, const QString& filter, const QString& folder);

    // The file chosen once the picker was confirmed; empty otherwise.
    QString chosenFile() const { return m_chosen; }

    static constexpr int kThumbnailSize = 72;

    QListWidget* Grid = nullptr;
    QPushButton* OtherBtn = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void OKBtnClick();
    void OtherBtnClick();

private:
    void fill();

    QString m_title, m_filter, m_folder, m_chosen;
};

} // namespace corvane
