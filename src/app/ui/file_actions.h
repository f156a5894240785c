#pragma once

#include "app/ui/command_host.h"
#include "app/ui/wizard_box.h"
#include "imaging/profile_layout.h"

namespace corvane {

class TLayoutBox;

// The File menu: new documents (from the new-template dialog, a template or
// the wizard), "Open Recent", the exports and the template save, and exit.
class FileActions : public CommandUnit {
    Q_OBJECT
public:
    FileActions(CommandHost& host, QMenuBar* bar);

    QMenu* FileMenu = nullptr;
    QAction *NewImage = nullptr, *OpenTemplates = nullptr, *UseWizard = nullptr, *ExportCover = nullptr,
            *ExportAvatar = nullptr, *ExportTemplate = nullptr, *QuitItem = nullptr;
    // "Change Layout...": the document moved to another profile page, one step.
    QAction* ChangeLayout = nullptr;
    // "Export round avatar preview": the avatar as a round page shows it
    // (shown for the layouts with a round avatar, on with the avatar's commands).
    QAction* ExportRoundAvatar = nullptr;
    // The commands of the other menus the wizard's buttons run (the window
    // hands them over once every menu is made).
    WizardCommands WizardActions;
    // Made at its first use ("New using wizard", the first-run prompt's "Start Wizard").
    TWizard* Wizard = nullptr;
    // Made at its first use ("Change Layout...").
    TLayoutBox* LayoutBox = nullptr;

public slots:
    void NewImageClick();
    void OpenTemplatesClick();
    // Opens a template file (after the unsaved-changes question when
    // `askFirst`), as "New from template" does once a file is chosen.
    void openTemplateFile(const QString& file, bool askFirst);
    // Asks about unsaved changes: true when the document may be replaced.
    bool mayReplaceDocument();
    void UseWizardClick();
    void ExportCoverClick();
    void ExportAvatarClick();
    void ExportRoundAvatarClick();
    void ChangeLayoutClick();
    // Asks for a file and saves the template; true when a file was written.
    bool ExportTemplateClick();
    void QuitBtnClick();

private:
    // A new document from a cover picture (the work of "&New..." after its questions).
    void makeNewDocument(const Bitmap& picture, const ProfileLayout& layout);
    void exportPicture(const QString& kind);
};

} // namespace corvane
