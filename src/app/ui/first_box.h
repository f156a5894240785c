#pragma once

#include "designers/data_folders.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace corvane {

// Offered once after installation, while the marker file "First Run" is in
// the marker folder (markerFolder()): open the help, go on alone, or start
// the wizard. Any choice renames the marker to "First Run.old" (quietly; a
// failed rename leaves it, and the question comes again at the next start).
class TFirstBox : public QDialog {
    Q_OBJECT
public:
    explicit TFirstBox(QWidget* parent = nullptr);

    static QString markerName() { return kFirstRunMarker; }
    static QString renamedMarkerName() { return kFirstRunMarkerAnswered; }
    // Whether the marker is in `folder`.
    static bool markerIn(const QString& folder);
    // Where the program keeps its marker (see firstRunFolderFor): the
    // folder set at start-up, or the working folder when none was set.
    static QString markerFolder();
    static void setMarkerFolder(const QString& folder);

    // The folder of the marker (the working folder unless set).
    QString MarkerFolder;
    // What "Yope" and "Start Wizard" do besides renaming the marker.
    std::function<void()> OpenHelp;
    std::function<void()> StartWizard;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* OKBtn = nullptr;      // "Yope"
    QPushButton* CancelBtn = nullptr;  // "No,I am a genius"
    QPushButton* CancelBtn1 = nullptr; // "Start Wizard"

    // The information picture, drawn by our own code.
    static QPixmap infoPicture();

public slots:
    void OKBtnClick();
    void CancelBtnClick();
    void CancelBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // "First Run" becomes "First Run.old"; false when that failed.
    bool renameMarker() const;
};

} // namespace corvane
