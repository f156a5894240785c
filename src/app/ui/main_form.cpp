/*
 * Runs the program's main window: it builds the per-menu command units, the toolbars, the preview,
 * the status bar and the zoom controls, then switches command groups on and off as the document
 * and the layer selection change. The layer list is rebuilt from the document's entries, and the
 * document history calls back into the window. With each history step it records a WindowView
 * (which commands are enabled, whether drops are accepted, the drag hint, the selected entry and
 * the status texts). On undo or redo, restoreView puts those back and documentChanged finishes the
 * job once the history reports the change. The dialogs are made either in the constructor or, when
 * DeferDialogs is set, after the first paint or the first input, through an application-wide event
 * filter. Closing a modified document asks whether to save it as a template, discard it or stay
 * open.
 */
#include "app/ui/main_form.h"

#include "app/ui/avatar_actions.h"
#include "app/ui/cover_actions.h"
#include "app/ui/edit_actions.h"
#include "app/ui/file_actions.h"
#include "app/ui/first_box.h"
#include "app/ui/help_actions.h"
#include "app/ui/icons.h"
#include "app/ui/insert_actions.h"
#include "app/ui/layer_actions.h"
#include "app/ui/layer_box.h"
#include "app/ui/recent_files.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "app/ui/view_actions.h"
#include "designers/data_folders.h"
#include "designers/ui/avatar_box.h"
#include "designers/ui/qr_box.h"
#include "designers/ui/social_box.h"
#include "designers/ui/text_box.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"
#include "imaging/ui/new_box.h"
#include "ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

namespace corvane {

namespace {

// The fill of the window's palette Window role, set in FormCreate.
const QColor kWindowColor(220, 223, 227);

} // namespace

// ================================================================ TMainForm: creation

QString TMainForm::ensureTemplatesFolder(const QString& folder)
{
    // Passes the program folder and Qt's writable per-application data location to
    // templatesFolderFor and returns what that gives.
    return templatesFolderFor(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// Read only while a window is constructed (constructor and FormCreate), so it must be set before
// the window is made; changing it later has no effect on an existing window.
bool TMainForm::DeferDialogs = false;

QFont TMainForm::layerListFont()
{
    // Set in pixels rather than points, so the size does not follow the screen's DPI setting.
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    return font;
}

TMainForm::TMainForm(QWidget* parent) : TMainForm(std::make_unique<Document>(), parent) {}

// A null document is replaced by a fresh one, so m_doc is never null; document() and every refresh
// dereference it without checks.
TMainForm::TMainForm(std::unique_ptr<Document> document, QWidget* parent)
    : QMainWindow(parent), m_doc(document ? std::move(document) : std::make_unique<Document>())
{
    // FormCreate must run first: CreateDialogs reads ProgramFolder and the document's layout,
    // which FormCreate prepares.
    FormCreate();
    if (!DeferDialogs)
        CreateDialogs();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    // Drawn at four sizes for the window manager (some 2 M instructions): with
    // the dialogs, after the window's first paint at start-up.
    if (!DeferDialogs)
        setWindowIcon(appIcon());
    // The widget always takes drops at Qt's level; dragEnterEvent still refuses them while
    // m_acceptDrops is false, which lasts until EnableDocumentCommands.
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);

    // The menus in the order of the menu bar; the insert commands sit in the
    // Layers menu and the toolbars.
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    File = new FileActions(*this, bar);
    Edit = new EditActions(*this, bar);
    Cover = new CoverActions(*this, bar);
    Avatar = new AvatarActions(*this, bar);
    Insert = new InsertActions(*this);
    // Insert is built before Layers because the layers unit is handed Insert's ImportLayer action.
    Layers = new LayerActions(*this, bar, Insert->ImportLayer);
    View = new ViewActions(*this, bar);
    Help = new HelpActions(*this, bar);
    // Gathers actions from the File, Cover and Avatar units, so it can only be built after all of
    // them exist.
    File->WizardActions = WizardCommands{Cover->LoadCover,   File->NewImage,     Cover->ScaleCover,
                                         Cover->ResizeCover, Cover->ReloadCover, Avatar->ASlice,
                                         File->ExportAvatar, File->ExportCover,  File->ExportTemplate,
                                         Cover->CoverMenu,   File->OpenTemplates};
    // These menus stay off until EnableDocumentCommands turns all three on.
    setOn(Cover->CoverMenu, false);
    setOn(Avatar->AvatarMenu, false);
    setOn(Layers->LayersMenu, false);

    // The refresh and enabling calls below use LayerList, the layer buttons and the status panels,
    // so the controls have to exist before them.
    createToolbar();
    createCentral();
    createStatus();
    createZoom();

    // Set before CreateDialogs, which builds the textures and data paths from it.
    ProgramFolder = QCoreApplication::applicationDirPath();
    m_templatesFolder = ensureTemplatesFolder(ProgramFolder);

    // The design states first, then the groups that wait for a document go off.
    EnableCoverCommands(false);
    EnableAvatarCommands(false);
    EnableLayerCommands(false);
    m_doc->DocumentTitle = kUntitled;
    // TextBox is still null here when dialogs are deferred or not yet made, so refreshCaption's
    // followLayout skips the canvas; it also creates the layout panel on this first call.
    refreshLayerList();
    refreshCaption();

    // The actions, menus and buttons whose enabling is kept with every step
    // (undo and redo follow the history itself).
    for (QAction* a : findChildren<QAction*>())
        if (a != Edit->UndoItem && a != Edit->RedoItem)
            m_viewObjects.push_back(a);
    for (QMenu* m : findChildren<QMenu*>())
        m_viewObjects.push_back(m);
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b != UndoBtn && b != RedoBtn)
            m_viewObjects.push_back(b);
    // The view travels as a QVariant, which needs the Q_DECLARE_METATYPE for WindowView in the
    // header.
    history().setViewState([this] { return QVariant::fromValue(captureView()); },
                           [this](const QVariant& v) { restoreView(v.value<WindowView>()); });
    connect(&history(), &DocumentHistory::changed, this, &TMainForm::documentChanged);
    refreshHistoryActions();

    resize(800, 500);
    // Without a primary screen the window keeps the position the platform gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TMainForm::CreateDialogs()
{
    // The guard lets askUnsaved and finishStart call this freely; whichever runs first makes the
    // dialogs.
    if (m_dialogsMade)
        return;
    m_dialogsMade = true;
    // Created once, in the order the program has always made them; each keeps
    // its settings between uses.
    SizeBox = new TSizeBox(this);
    UnsavedBox = new TUnsavedBox(this);
    LayerBox = new TLayerBox(this);
    GradBox = new TGradBox(this);
    DoubleG = new TDoubleG(this);
    // NewBox shares GradBox and DoubleG, so both must be made before it.
    NewBox = new TNewBox(GradBox, DoubleG, this);
    NewBox->TexturesFolder = QDir(dataFolderFor(ProgramFolder)).filePath(QStringLiteral("Textures"));
    // The text designer draws on its overlay, which the preview composes last.
    TextBox = new TTextBox(GradBox, DoubleG, textCanvas(m_doc->layout()).size(), this);
    TextBox->TexturesFolder = QDir(dataFolderFor(ProgramFolder)).filePath(QStringLiteral("Textures"));
    TextBox->repaintPreview = [this] { repaintZone(); };
    TextBox->ShownArea = textShownArea(m_doc->layout());
    // Points into the TextBox object, so it stays valid while that child dialog lives.
    TextOverlay = &TextBox->TextOverlay;
    QRBox = new TQRBox(this);
    SocialBox = new TSocialBox(GradBox, this, dataFolderFor(ProgramFolder));
    AvatarBox = new TAvatarBox(this);
}

// ================================================================ enabling

void TMainForm::EnableLayerCommands(bool on)
{
    // Turns on the whole layer group; LayerListSelectItem then switches parts back off by the kind
    // of entry selected.
    for (QToolButton* b : {LDelete, LCopy, LUp, LDown, LProp})
        setOn(b, on);
    for (QAction* a : {Layers->RemoveLayer, Layers->CopyLayer, Layers->VLayer, Layers->HLayer, Layers->RotateLayer,
                       Layers->SizeLayer, Layers->LayerOptions, Layers->ReloadLayer, Layers->LReset})
        setOn(a, on);
}

void TMainForm::EnableCoverCommands(bool on)
{
    // Switching on also enables the insert buttons and Save, but switching off leaves them as they
    // are.
    for (QAction* a : {Cover->ClearCover, Cover->ReloadCover, Cover->ResizeCover, Cover->FlipVCover,
                       Cover->FlipHCover, Cover->ScaleCover, Cover->RotateCWCover, Cover->RotateCCWCover,
                       File->ExportCover, File->ExportTemplate, Cover->ResetPos})
        setOn(a, on);
    setOn(Cover->CoverFilters, on);
    if (on)
        EnableInsertButtons();
}

void TMainForm::EnableAvatarCommands(bool on)
{
    // Avatar->ASlice is not in this group; EnableCommand(Command::Slice, ...) controls it on its
    // own.
    for (QAction* a : {Avatar->AClear, Avatar->AFlipVertical, Avatar->AFlipHorizontal, Avatar->ARotateCW,
                       Avatar->ARotateCCW, Avatar->ARestore, File->ExportAvatar, File->ExportRoundAvatar})
        setOn(a, on);
    setOn(Avatar->AvatarFilters, on);
}

void TMainForm::EnableInsertButtons()
{
    // Only ever switches on; no member here switches these buttons off.
    for (QToolButton* b : {QRCodeBtn, SocialBtn, TextBtn, ImageBtn, SaveBtn})
        setOn(b, true);
}

void TMainForm::EnableDocumentCommands()
{
    // One-way: nothing here reverses it, and it also opens the window to dropped files.
    setOn(Layers->LayersMenu, true);
    setOn(Avatar->AvatarMenu, true);
    setOn(Cover->CoverMenu, true);
    for (QToolButton* b : {ImageBtn, TextBtn, SocialBtn, QRCodeBtn})
        setOn(b, true);
    setOn(File->ChangeLayout, true);
    m_acceptDrops = true;
}

void TMainForm::EnableCommand(Command command, bool on)
{
    // Each command maps to a single action; a value with no case changes nothing.
    switch (command) {
    case Command::Slice: setOn(Avatar->ASlice, on); break;
    case Command::ExportCover: setOn(File->ExportCover, on); break;
    case Command::ExportTemplate: setOn(File->ExportTemplate, on); break;
    case Command::ResetPos: setOn(Cover->ResetPos, on); break;
    case Command::ScaleCover: setOn(Cover->ScaleCover, on); break;
    }
}

// ================================================================ list, status

void TMainForm::refreshLayerList(int select)
{
    // Blocks the list's signals while items are rewritten, so check and selection handlers do not
    // react to the rebuild itself.
    const QSignalBlocker block(LayerList);
    const auto& entries = m_doc->entries();
    // Items are reused by row: with 5 items and 3 entries, rows 4 and 3 are taken and deleted;
    // with 2 items and 3 entries, one new item is appended.
    while (LayerList->count() > int(entries.size()))
        delete LayerList->takeItem(LayerList->count() - 1);
    while (LayerList->count() < int(entries.size())) {
        auto* item = new QListWidgetItem(LayerList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    for (int i = 0; i < int(entries.size()); ++i) {
        QListWidgetItem* item = LayerList->item(i);
        const LayerEntry& e = entries[size_t(i)];
        if (item->text() != e.caption)
            item->setText(e.caption);
        // The kind is cached in Qt::UserRole. A new item reads 0 there, which could equal e.icon,
        // so a null icon also forces the icon to be set.
        if (item->data(Qt::UserRole).toInt() != e.icon || item->icon().isNull()) {
            item->setData(Qt::UserRole, e.icon);
            item->setIcon(layerKindIcon(e.icon));
        }
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        // With select at -1 every item ends up deselected.
        item->setSelected(i == select);
    }
    // Also moves the current item, which is the focus mark; otherwise the current item is cleared
    // as well as the selection.
    if (select >= 0 && select < LayerList->count()) {
        LayerList->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    } else {
        // No entry keeps the focus mark either.
        LayerList->clearSelection();
        LayerList->setCurrentItem(nullptr);
    }
}

void TMainForm::selectEntry(int index)
{
    {
        // The selection is set with signals blocked, then the handler is called directly, so it
        // runs exactly once even when the selection did not change.
        const QSignalBlocker block(LayerList);
        if (index >= 0 && index < LayerList->count())
            LayerList->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        else
            LayerList->clearSelection();
    }
    LayerListSelectItem();
}

int TMainForm::selectedIndex() const
{
    const QList<QListWidgetItem*> items = LayerList->selectedItems();
    if (items.isEmpty())
        return -1;
    // Only the first selected item counts; a row the document does not know (list and document out
    // of step) gives -1.
    const int row = LayerList->row(items.first());
    return m_doc->DocumentLayers.isValidIndex(row) ? row : -1;
}

void TMainForm::setStatus(const StatusTexts& texts)
{
    m_panels[0]->setText(texts.name);
    m_panels[1]->setText(texts.size);
    m_panels[2]->setText(texts.position);
}

void TMainForm::setStatusPanel(int panel, const QString& text)
{
    // Panels outside 0 to 2 are ignored, and statusPanel returns an empty string for them.
    if (panel >= 0 && panel < 3)
        m_panels[panel]->setText(text);
}

QString TMainForm::statusPanel(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TMainForm::hideDragHint() { LayersHeader1->hide(); }

void TMainForm::refreshCaption()
{
    // The platform's modified mark in front of the caption (none while saved).
    const ProfileLayout& layout = m_doc->layout();
    // Compared by address: only the kTwitterLayout object itself shows no suffix; a layout named N
    // adds " (N)".
    const QString page = &layout == &kTwitterLayout ? QString() : QStringLiteral(" (%1)").arg(layout.displayName());
    setWindowTitle(QStringLiteral("[*]") + m_doc->Caption + page);
    setWindowModified(m_doc->DocumentModified());
    // Every caption refresh also brings the text canvas, the round-avatar export and the layout
    // panel in line with the layout.
    followLayout();
}

void TMainForm::followLayout()
{
    const ProfileLayout& layout = m_doc->layout();
    if (TextBox)
        TextBox->setCanvas(textCanvas(layout).size(), textShownArea(layout));
    // Shown for a round avatar, and then on with the avatar's export (a
    // hidden action reads as off, so a kept view cannot tell).
    File->ExportRoundAvatar->setVisible(layout.roundAvatar);
    File->ExportRoundAvatar->setEnabled(File->ExportAvatar->isEnabled());
    // Made on the first call and added as a permanent widget, so later calls only change its text.
    if (!m_layoutPanel) {
        m_layoutPanel = new QLabel(statusBar());
        m_layoutPanel->setObjectName(QStringLiteral("LayoutPanel"));
        statusBar()->addPermanentWidget(m_layoutPanel);
    }
    // A layout named N with a 1500 by 500 header shows "N  1500 x 500".
    m_layoutPanel->setText(QStringLiteral("%1  %2 x %3")
                               .arg(layout.displayName())
                               .arg(layout.headerSize().width())
                               .arg(layout.headerSize().height()));
}

QString TMainForm::layoutPanel() const { return m_layoutPanel ? m_layoutPanel->text() : QString(); }

void TMainForm::documentChanged()
{
    // Set by restoreView during an undo or redo; it is consumed here, so a later ordinary change
    // takes the other branch.
    if (m_restoredView) {
        // An undo or redo: the window as it was at that step.
        const WindowView v = std::move(*m_restoredView);
        m_restoredView.reset();
        // The saved selection is checked against the document, since the restored step may have
        // fewer layers.
        refreshLayerList(m_doc->DocumentLayers.isValidIndex(v.selected) ? v.selected : -1);
        setStatus(v.status);
    } else {
        // The current row is kept only when something is still selected and the document still has
        // that row; otherwise nothing is selected.
        const int selected = LayerList->currentRow();
        refreshLayerList(m_doc->DocumentLayers.isValidIndex(selected) && !LayerList->selectedItems().isEmpty()
                             ? selected
                             : -1);
        // With no selection and no layers, the status bar keeps its texts.
        if (selectedIndex() >= 0)
            setStatus(m_doc->layerStatus(selectedIndex()));
        else if (m_doc->layerCount() > 0)
            setStatus(m_doc->coverStatus());
    }
    refreshCaption();
    refreshHistoryActions();
    repaintZone();
}

void TMainForm::refreshHistoryActions()
{
    const DocumentHistory& h = history();
    // With something to undo named X, the caption becomes "Undo X"; with nothing to undo it is
    // plain "Undo" and disabled.
    const QString undo = h.canUndo() ? tr("Undo %1").arg(h.undoText()) : tr("Undo");
    const QString redo = h.canRedo() ? tr("Redo %1").arg(h.redoText()) : tr("Redo");
    Edit->UndoItem->setText(undo);
    Edit->RedoItem->setText(redo);
    Edit->UndoItem->setEnabled(h.canUndo());
    Edit->RedoItem->setEnabled(h.canRedo());
    UndoBtn->setEnabled(h.canUndo());
    RedoBtn->setEnabled(h.canRedo());
    UndoBtn->setToolTip(undo);
    RedoBtn->setToolTip(redo);
}

WindowView TMainForm::captureView() const
{
    WindowView v;
    v.enabled.reserve(m_viewObjects.size());
    for (QObject* o : m_viewObjects) {
        const auto* a = qobject_cast<QAction*>(o);
        // m_viewObjects holds only actions, menus and tool buttons, so anything that is not an
        // action is a QWidget.
        v.enabled.emplace_back(o, a ? a->isEnabled() : static_cast<QWidget*>(o)->isEnabled());
    }
    v.acceptDrops = m_acceptDrops;
    v.dragHintHidden = LayersHeader1->isHidden();
    v.selected = selectedIndex();
    v.status = {statusPanel(0), statusPanel(1), statusPanel(2)};
    return v;
}

void TMainForm::restoreView(const WindowView& view)
{
    // A view with no entries (for example a default one) changes nothing and leaves m_restoredView
    // unset, so documentChanged takes its ordinary path.
    if (view.enabled.empty())
        return; // nothing taken
    for (const auto& [o, on] : view.enabled) {
        if (auto* a = qobject_cast<QAction*>(o))
            a->setEnabled(on);
        else
            static_cast<QWidget*>(o)->setEnabled(on);
    }
    m_acceptDrops = view.acceptDrops;
    LayersHeader1->setHidden(view.dragHintHidden);
    // Kept for documentChanged, which restores the selection and status once the document has
    // changed.
    m_restoredView = view;
}

// ================================================================ window events

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only the first show counts; later shows, such as after minimising, do nothing here.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_dialogsMade) {
            FormShow();
        } else {
            // The dialogs are made once the window's first paint has reached
            // the screen, or at once when input comes first (so every command
            // finds its dialog): see eventFilter.
            qApp->installEventFilter(this);
        }
    }
}

void TMainForm::finishStart()
{
    // Runs at most once; a call queued after the first paint finds the dialogs already made when
    // input got there first.
    if (m_dialogsMade)
        return;
    qApp->removeEventFilter(this);
    setWindowIcon(appIcon());
    CreateDialogs();
    FormShow();
}

void TMainForm::FormShow()
{
    const QString here = TFirstBox::markerFolder();
    // The first-run prompt appears only when TFirstBox::markerIn accepts the marker folder.
    if (!TFirstBox::markerIn(here))
        return;
    // Made once; the help and wizard callbacks are attached at creation.
    if (!FirstBox) {
        FirstBox = new TFirstBox(this);
        FirstBox->OpenHelp = [this] { Help->MenuItem1Click(); }; // the help, or where to find it
        FirstBox->StartWizard = [this] { File->UseWizard->trigger(); };
    }
    FirstBox->MarkerFolder = here;
    prompts().runDialog(FirstBox);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

int TMainForm::askUnsaved()
{
    CreateDialogs(); // closing may come before the queued creation ran
    UnsavedBox->DocumentTitle = m_doc->DocumentTitle;
    UnsavedBox->FormShow();
    return prompts().runDialog(UnsavedBox);
}

bool TMainForm::FormCloseQuery()
{
    if (!m_doc->DocumentModified())
        return true;
    switch (askUnsaved()) {
    // Ok saves as a template, and the window closes only if that save succeeds; the third choice
    // discards changes; any other answer keeps the window open.
    case kModalOk: return File->ExportTemplateClick();
    case kModalThird: return true;
    default: return false;
    }
}

void TMainForm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        FormWindowStateChange();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    // The preview's own handling goes first; an event it uses up goes no further.
    if (previewEvent(watched, e))
        return true;
    // The filter is application-wide, so the watched object can be anything; only exposure of this
    // window's own handle counts as the first paint.
    if (!m_dialogsMade && m_shownOnce) {
        switch (e->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            // The window paints while it handles this; what is queued now
            // runs after the paint has been handed to the screen.
            if (watched == windowHandle() && !m_startQueued) {
                // Makes sure only one start is queued, however many exposures arrive before it
                // runs.
                m_startQueued = true;
                QTimer::singleShot(0, this, [this] { finishStart(); });
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
            // Input starts things at once, before the input is handled, so any command it triggers
            // finds its dialog.
            finishStart();
            break;
        default: break;
        }
    }
    // A resize of the scroll box's viewport repositions the preview, just as a window state change
    // does.
    if (e->type() == QEvent::Resize && Box && watched == Box->widget())
        FormWindowStateChange();
    // Delete in the layer list deletes the selected layer as the list's own
    // delete button does; elsewhere, and on the cover, it clears the cover.
    if (watched == LayerList && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(e);
        // Row 0 never qualifies, and neither does a state where the delete button is off (for
        // example a deleted entry).
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && selectedIndex() > 0 &&
            LDelete->isEnabled()) {
            // Accepting the ShortcutOverride stops a window shortcut for Delete from taking the
            // key; the layer is deleted only on the KeyPress, so it happens once.
            e->accept();
            if (e->type() == QEvent::KeyPress)
                Layers->LDeleteClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag without URLs, or arriving before a document exists, is refused.
    if (m_acceptDrops && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e)
{
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // When every URL is remote, the drop is not accepted and nothing runs.
    if (!files.isEmpty()) {
        e->acceptProposedAction();
        runCommand(*this, tr("Drop Pictures"), [&] { ApplicationProperties1DropFiles(files); });
    }
}

void TMainForm::ApplicationProperties1DropFiles(const QStringList& files)
{
    // Checked again because this method can be called directly, not only from dropEvent.
    if (!m_acceptDrops)
        return;
    // The first template among the files opens on its own and the other files are ignored.
    if (const QString file = templateFileAmong(files); !file.isEmpty())
        return File->openTemplateFile(file, true);
    QString error;
    try {
        // What was added before a picture that cannot be read stays, as one step.
        LongWork work(this, tr("Reading the pictures..."), true);
        history().apply(tr("Drop Pictures"), [&] { return dropFiles(*m_doc, files, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        // A cancelled read returns without showing any error collected so far.
        return;
    }
    if (!error.isEmpty())
        showError(error);
}

// ================================================================ layer list

void TMainForm::LayerListSelectItem()
{
    const int index = selectedIndex();
    // With no selection the status bar shows the cover's texts and the layer group goes off.
    if (index < 0) {
        setStatus(m_doc->coverStatus());
        EnableLayerCommands(false);
        return;
    }
    EnableLayerCommands(true);
    switch (m_doc->entry(index).kind()) {
    case CoverLayer:
        // The cover entry can't be reloaded, removed, deleted or moved.
        for (QAction* a : {Layers->ReloadLayer, Layers->RemoveLayer})
            setOn(a, false);
        for (QToolButton* b : {LDelete, LUp, LDown})
            setOn(b, false);
        break;
    case DeletedLayer:
        // A deleted entry can be restored through reload but can't be copied, moved, transformed
        // or edited.
        setOn(Layers->ReloadLayer, true);
        for (QToolButton* b : {LCopy, LUp, LDown, LProp})
            setOn(b, false);
        for (QAction* a : {Layers->CopyLayer, Layers->VLayer, Layers->HLayer, Layers->SizeLayer, Layers->LayerOptions,
                           Layers->RotateLayer})
            setOn(a, false);
        break;
    case TextLayer: setOn(Layers->ReloadLayer, false); break;
    default: break;
    }
    setStatus(m_doc->layerStatus(index));
}

void TMainForm::LayerListItemChecked(QListWidgetItem* item)
{
    const int index = LayerList->row(item);
    // Rows the document does not know are ignored.
    if (!m_doc->DocumentLayers.isValidIndex(index))
        return;
    const bool checked = item->checkState() == Qt::Checked;
    if (m_doc->entry(index).icon == DeletedLayer) {
        // A deleted layer stays hidden until it is restored.
        const QSignalBlocker block(LayerList);
        // Reverted with signals blocked, so this handler does not run again for its own change.
        item->setCheckState(Qt::Unchecked);
        return;
    }
    // An unchanged state records no history step.
    if (m_doc->entry(index).checked == checked)
        return;
    // Each toggle is one undoable step, named by its direction.
    history().apply(checked ? tr("Show Layer") : tr("Hide Layer"), [&] { m_doc->setLayerVisible(index, checked); });
}

void TMainForm::LayerListDblClick()
{
    if (selectedIndex() >= 0)
        Layers->LPropClick();
}

// The list's top-left corner mapped to global coordinates, with the list's size.
QRect TMainForm::layerListOnScreen() const { return QRect(LayerList->mapToGlobal(QPoint(0, 0)), LayerList->size()); }

} // namespace corvane
