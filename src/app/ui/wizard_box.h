#pragma once

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

namespace corvane {

// The main window's commands the wizard runs, each by its own action, so that
// a wizard button does exactly what choosing the command does (questions,
// enabling, the modified flag); a disabled command does nothing.
struct WizardCommands {
    QAction* LoadCover = nullptr;      // "&Load  From File"
    QAction* NewImage = nullptr;       // "&New..."
    QAction* ScaleCover = nullptr;     // "Scale To Fit"
    QAction* ResizeCover = nullptr;    // "Resize..."
    QAction* ReloadCover = nullptr;    // "Reload"
    QAction* ASlice = nullptr;         // "Slice From Cover Photo"
    QAction* ExportAvatar = nullptr;   // "Export avatar image"
    QAction* ExportCover = nullptr;    // "Export cover photo"
    QAction* ExportTemplate = nullptr; // "Export as template"
    QMenu* CoverMenu = nullptr;        // "Cover Photo": page 2's "Next" follows its enabling
    QAction* OpenTemplates = nullptr;  // "New from template" (page 2's "Open a template")
};

// Walks a new user through making a header in five pages. Shown without
// blocking the main window and above it; each showing starts at page 1.
class TWizard : public QDialog {
    Q_OBJECT
public:
    explicit TWizard(const WizardCommands& commands, QWidget* parent = nullptr);

    // The page shown, 0 to 4.
    int pageIndex() const;

    QStackedWidget* MyTabs = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr, *TabSheet4 = nullptr,
            *TabSheet5 = nullptr;
    QLabel* Image1 = nullptr; // the picture on the left
    QPushButton* OKBtn = nullptr;   // page 1: "Next"
    QPushButton* OKBtn2 = nullptr;  // page 2: "Load Picture"
    QPushButton* OKBtn3 = nullptr;  // page 2: "Use gradients or solid color"
    QPushButton* TemplateBtn = nullptr; // page 2: "Open a template"
    // Page 2: the profile page a new cover is made for (the choice "&New..."
    // starts at, remembered).
    QComboBox* LayoutBox = nullptr;
    QPushButton* MoveBtn = nullptr; // page 2: "Next"
    QPushButton* OKBtn5 = nullptr;  // page 3: "Fit Image"
    QPushButton* OKBtn6 = nullptr;  // page 3: "Resize"
    QPushButton* OKBtn7 = nullptr;  // page 3: "Reload"
    QPushButton* OKBtn4 = nullptr;  // page 3: "Next"
    QPushButton* MoveBtn1 = nullptr; // page 4: "Last Step"
    QPushButton* MoveBtn2 = nullptr; // page 5: "Slice and save profile image"
    QPushButton* MoveBtn3 = nullptr; // page 5: "Export header image"
    QPushButton* MoveBtn4 = nullptr; // page 5: "Save template"
    QPushButton* MoveBtn5 = nullptr; // page 5: "Close"

    // The pictures, drawn by our own code.
    static QPixmap sidePicture();
    static QPixmap spicePicture(int which); // the two of page 4

public slots:
    void FormShow();
    void OKBtnClick();
    void MoveBtnClick();
    void OKBtn4Click();
    void MoveBtn1Click();
    void OKBtn2Click();
    void OKBtn3Click();
    void TemplateBtnClick();
    void OKBtn5Click();
    void OKBtn6Click();
    void OKBtn7Click();
    void MoveBtn2Click();
    void MoveBtn3Click();
    void MoveBtn4Click();
    void MoveBtn5Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    // Page 2's "Next": on exactly while the "Cover Photo" menu is.
    void followCoverMenu();
    static void run(QAction* command);

    WizardCommands m_commands;
};

} // namespace corvane
