/*
 * The File menu: new documents, templates opened and saved, pictures exported, the layout changed
 * and the program left. Before a command replaces the document it asks about unsaved changes, and
 * answering Ok runs ExportTemplateClick, whose bool result tells whether the save happened. A new
 * or opened document is set up as one step through history().applyFresh, and then the host's
 * command groups and status are set from what was loaded. Long reads and writes run under
 * LongWork, and a WorkCancelled or TemplateError ends the handler after at most a message.
 */
#include "app/ui/file_actions.h"

#include "app/export.h"
#include "app/layout_commands.h"
#include "app/template_io.h"
#include "app/ui/layout_box.h"
#include "app/ui/recent_files.h"
#include "imaging/ui/new_box.h"
#include "ui/placement.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>

namespace corvane {

namespace {
// Opening a package of this many bytes, or saving pictures of this many bytes,
// takes about a second or more (measured on 6000x4000 photos): its progress
// dialog is shown at once.
constexpr qint64 kLargePackageBytes = qint64(16) << 20;
// 16 << 20 is 16,777,216 bytes and 48 << 20 is 50,331,648; the picture estimate counts 4 bytes per
// pixel, so one 6000x4000 layer (96,000,000 bytes) is over it.
constexpr qint64 kLargePictureBytes = qint64(48) << 20;
} // namespace

FileActions::FileActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "FileActions")
{
    const QKeySequence none;
    FileMenu = addMenu(bar, "FileMenu", QStringLiteral("File"));
    NewImage = addItem(FileMenu, "NewImage", QStringLiteral("&New..."), QKeySequence(Qt::CTRL | Qt::Key_N),
                       &FileActions::NewImageClick);
    OpenTemplates = addItem(FileMenu, "OpenTemplates", QStringLiteral("New from template"), none,
                            &FileActions::OpenTemplatesClick);
    UseWizard = addItem(FileMenu, "UseWizard", QStringLiteral("New using wizard"), none, &FileActions::UseWizardClick);
    // A recent template opens with askFirst true, so unsaved changes are asked about first.
    addRecentTemplatesMenu(FileMenu, nullptr, window(), [this](const QString& file) { openTemplateFile(file, true); });
    ChangeLayout = addItem(FileMenu, "ChangeLayout", QStringLiteral("Change Layout..."), none,
                           &FileActions::ChangeLayoutClick, false);
    FileMenu->addSeparator();
    ExportCover = addItem(FileMenu, "ExportCover", QStringLiteral("Export cover photo"),
                          QKeySequence(Qt::CTRL | Qt::Key_P), &FileActions::ExportCoverClick);
    ExportAvatar = addItem(FileMenu, "ExportAvatar", QStringLiteral("Export avatar image"),
                           QKeySequence(Qt::CTRL | Qt::Key_I), &FileActions::ExportAvatarClick);
    ExportRoundAvatar = addItem(FileMenu, "ExportRoundAvatar", QStringLiteral("Export round avatar preview"), none,
                                &FileActions::ExportRoundAvatarClick, false);
    // ExportTemplateClick returns bool, which the member-pointer addItem (void handlers) cannot
    // take; it is connected directly and its result dropped.
    ExportTemplate = addItem(FileMenu, "ExportTemplate", QStringLiteral("Export as template"),
                             QKeySequence(Qt::CTRL | Qt::Key_T));
    connect(ExportTemplate, &QAction::triggered, this, [this] { ExportTemplateClick(); });
    FileMenu->addSeparator();
    QuitItem = addItem(FileMenu, "QuitItem", QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                       &FileActions::QuitBtnClick);
    // The export and layout commands start disabled until a document exists; the round avatar
    // export is also hidden.
    ExportCover->setEnabled(false);
    ExportAvatar->setEnabled(false);
    ExportTemplate->setEnabled(false);
    ChangeLayout->setEnabled(false);
    ExportRoundAvatar->setEnabled(false);
    ExportRoundAvatar->setVisible(false);
}

void FileActions::NewImageClick()
{
    if (doc().DocumentModified()) {
        // Cancel stops here, Ok saves first, and kModalThird goes on without saving.
        const int answer = m_host.askUnsaved();
        if (answer == kModalCancel)
            return;
        // Work is never thrown away when the save did not happen.
        if (answer == kModalOk && !ExportTemplateClick())
            return;
    }
    // The dialog offers the profile layout here only; its other use fills
    // the cover of the document's own layout.
    TNewBox* box = m_host.NewBox;
    box->offerLayout(true);
    const int answer = prompts().runDialog(box);
    // Switched back at once, so the "Fill With.." command finds the dialog without the layout
    // choice.
    box->offerLayout(false);
    if (answer != kModalOk)
        return;
    // The chosen layout is remembered for the dialog's later uses.
    TNewBox::rememberLayout(box->layout());
    // The cover takes the dialog's picture, repeated from (0,0) when smaller.
    makeNewDocument(box->workingImage(), box->layout());
}

void FileActions::makeNewDocument(const Bitmap& picture, const ProfileLayout& layout)
{
    // Cover commands go off before the step and come back one by one below, as the new document
    // allows.
    m_host.EnableCoverCommands(false);
    history().applyFresh(tr("New Document"), [&] {
        doc().setLayout(layout);
        doc().newDocument(picture);
    });
    m_host.EnableAvatarCommands(false);
    m_host.hideDragHint();
    m_host.EnableCommand(Command::Slice, true);
    // A new cover has no file and starts at position 0,0.
    m_host.setStatus(StatusTexts{kUntitledCoverImage, sizeText(doc().cover().size()), QStringLiteral("0,0")});
    m_host.EnableCommand(Command::ResetPos, true);
    m_host.EnableDocumentCommands();
    setOn(ExportCover, true);
    setOn(ExportTemplate, true);
    m_host.EnableLayerCommands(false);
}

void FileActions::OpenTemplatesClick()
{
    if (doc().DocumentModified()) {
        // Ok saves and then stops: the open dialog is not shown even after a successful save. Only
        // kModalThird goes on.
        switch (m_host.askUnsaved()) {
        case kModalOk: ExportTemplateClick(); return;
        case kModalThird: break;
        default: return;
        }
    }
    const QString file = prompts().openFile(window(), QStringLiteral("Open template"),
                                            CommandHost::qtFilter(CommandHost::OpenSliceFilter),
                                            m_host.templatesFolder());
    if (!file.isEmpty())
        openTemplateFile(file, false);
}

void FileActions::openTemplateFile(const QString& file, bool askFirst)
{
    // Only callers with askFirst ask here; OpenTemplatesClick has already asked.
    if (askFirst && !mayReplaceDocument())
        return;
    TemplateOpened opened;
    try {
        TemplateFile read;
        {
            // The wait cursor covers only the read; the scope guard restores it even when
            // readTemplateFile throws.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            read = readTemplateFile(file);
        }
        // The question comes before the long work, so no progress covers it.
        bool convert = false;
        // The question's line breaks are written with \r and are turned into \n before showing.
        if (read.facebook)
            convert = prompts().askYesNo(window(), kConvertTitle, QString(kConvertQuestion).replace(u'\r', u'\n'),
                                         Prompts::Icon::Information);
        // A large package has large pictures, each one step that may take a second or more.
        LongWork work(window(), tr("Opening the template..."), true, QFileInfo(file).size() >= kLargePackageBytes);
        opened = history().applyFresh(tr("Open Template"), [&] {
            return OpenTemplate(
                doc(), std::move(read.package), file, [convert](const QString&, const QString&) { return convert; },
                templatePictureBudget(), work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    } catch (const TemplateError& e) {
        m_host.showError(e.message());
        return;
    }
    if (opened.layersRead || opened.converted)
        m_host.EnableDocumentCommands();
    if (opened.avatarRead)
        m_host.EnableAvatarCommands(true);
    // Whatever the bottom layer is named, the reopened document can be saved
    // and exported as before it was saved.
    if (opened.bottomLayerRead) {
        m_host.EnableCoverCommands(true);
        m_host.EnableCommand(Command::Slice, true);
    }
    // A template that fits the header has Scale To Fit switched off.
    if (opened.fitsHeader)
        m_host.EnableCommand(Command::ScaleCover, false);
    if (opened.converted && opened.coverRead) {
        // The converted cover is the top layer: shown selected with its
        // commands, the status describing it under the template's cover name.
        m_host.selectEntry(doc().layerCount() - 1);
        m_host.setStatusPanel(0, doc().CoverFileName);
        addRecentTemplate(file);
        return;
    }
    // -1 selects no entry.
    m_host.selectEntry(-1);
    // Without a bottom layer the status holds only the cover's name, with size and position empty.
    m_host.setStatus(opened.bottomLayerRead ? doc().coverStatus()
                                            : StatusTexts{doc().CoverFileName, QString(), QString()});
    // Added to the recent templates only after a successful open.
    addRecentTemplate(file);
}

bool FileActions::mayReplaceDocument()
{
    if (!doc().DocumentModified())
        return true;
    const int answer = m_host.askUnsaved();
    // True for "don't save" or a save that succeeded; Ok with the save dialog cancelled gives
    // false and keeps the document.
    return answer == kModalThird || (answer == kModalOk && ExportTemplateClick());
}

void FileActions::UseWizardClick()
{
    // Made at its first use; each button runs the command of the window it names.
    if (!Wizard)
        Wizard = new TWizard(WizardActions, window());
    // The frame is fixed before each showing, not only when the wizard is made.
    fixFrameOfFixedSize(Wizard);
    Wizard->show();
    Wizard->raise();
    Wizard->activateWindow();
}

bool FileActions::ExportTemplateClick()
{
    // A document saved or opened before starts at its own file, others in "Templates".
    const QString current = doc().Package.FileName();
    // The own file is offered only when its name equals the document's title, e.g. a package
    // "/t/a.xyz" with title "a.xyz"; otherwise the dialog opens in "Templates".
    const bool hasFile = !current.isEmpty() && QFileInfo(current).fileName() == doc().DocumentTitle;
    const QString chosen =
        prompts().saveFile(window(), QStringLiteral("Export as template"),
                           CommandHost::qtFilter(CommandHost::TemplateSaveFilter),
                           hasFile ? current : m_host.templatesFolder(), kTemplateExtension);
    // Returns false when the user cancels, which callers read as "not saved".
    if (chosen.isEmpty())
        return false;
    try {
        // Raw size of all layers at 4 bytes per pixel, used only to decide whether progress shows
        // at once.
        qint64 bytes = 0;
        for (int i = 0; i < doc().layerCount(); ++i) {
            const Bitmap& b = doc().DocumentLayers.layerBitmap(i);
            bytes += qint64(b.width()) * b.height() * 4;
        }
        LongWork work(window(), tr("Saving the template..."), true, bytes >= kLargePictureBytes);
        SaveTemplate(doc(), templateFileName(chosen), work.progress());
        // The recent entry uses the same name, from templateFileName, that was written.
        addRecentTemplate(templateFileName(chosen));
    } catch (const WorkCancelled&) {
        return false;
    } catch (const TemplateError& e) {
        m_host.showError(e.message());
        return false;
    }
    // Caption and status change only after a save that completed; only this path returns true.
    m_host.refreshCaption();
    m_host.setStatusPanel(0, doc().DocumentTitle + QStringLiteral("/Cover Photo.png"));
    return true;
}

void FileActions::exportPicture(const QString& kind)
{
    // The dialog has no start folder and defaults to png.
    const QString chosen = prompts().saveFile(window(), QStringLiteral("Export ") + kind,
                                              CommandHost::qtFilter(CommandHost::SaveDFilter), QString(),
                                              QStringLiteral("png"));
    if (chosen.isEmpty())
        return;
    QString error;
    LimitedWrite report;
    bool written = false;
    {
        LongWork work(window(), tr("Exporting..."), false);
        // Written when exportDocument returns a non-empty path; otherwise `error` and `report` say
        // why.
        written = !exportDocument(doc(), kind, chosen, &error, &report).isEmpty();
    }
    if (written)
        return;
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    // The JPEG offer is made only when the picture went over the limit and was not already a JPEG;
    // any other failure just shows the error.
    if (!report.overLimit || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        m_host.showError(error);
        return;
    }
    // Too large for the page: the user may take a JPEG of the highest
    // quality that keeps within the limit instead.
    const QString jpeg = QFileInfo(chosen).path() + u'/' + QFileInfo(chosen).completeBaseName() +
                         QStringLiteral(".jpg");
    // The question warns when a file of that name already exists.
    const QString replaces = QFileInfo::exists(jpeg) ? QStringLiteral(", replacing the file of that name") : QString();
    if (!prompts().askYesNo(window(), QStringLiteral("Export ") + kind,
                            error + QStringLiteral("\n\nSave it as \"%1\"%2 instead?")
                                        .arg(QFileInfo(jpeg).fileName(), replaces),
                            Prompts::Icon::Warning))
        return;
    {
        LongWork work(window(), tr("Exporting..."), false);
        // The same report and error are reused for the second attempt.
        written = !exportDocument(doc(), kind, jpeg, &error, &report).isEmpty();
    }
    if (!written)
        m_host.showError(error);
}

void FileActions::ExportCoverClick() { exportPicture(kExportCover); }
void FileActions::ExportAvatarClick() { exportPicture(kExportAvatar); }
void FileActions::ExportRoundAvatarClick() { exportPicture(kExportRoundAvatar); }

void FileActions::ChangeLayoutClick()
{
    // Made at first use and kept for later ones.
    if (!LayoutBox)
        LayoutBox = new TLayoutBox(window());
    LayoutBox->prepare(doc().layout());
    if (prompts().runDialog(LayoutBox) != kModalOk)
        return;
    const ProfileLayout& to = LayoutBox->chosen();
    // Compared by address: choosing the layout object the document already uses leaves nothing to
    // do.
    if (&to == &doc().layout())
        return;
    try {
        LongWork work(window(), tr("Changing the layout..."), true);
        history().apply(kChangeLayoutStep, [&] { return changeLayout(doc(), to, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    // No entry is selected after the layout changes.
    m_host.selectEntry(-1);
}

// close() sends the window a close event, so leaving goes through the window's own close handling.
void FileActions::QuitBtnClick() { window()->close(); }

} // namespace corvane
