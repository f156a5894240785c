#pragma once

#include "app/document.h"
#include "app/document_history.h"
#include "app/filter_commands.h"
#include "app/layer_commands.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWidget;

namespace corvane {

class TDoubleG;
class TAvatarBox;
class TGradBox;
class TLayerBox;
class TMainForm;
class TNewBox;
class TTextBox;
class TQRBox;
class TSizeBox;
class TSocialBox;
class TUnsavedBox;
class TAboutBox;
class TFirstBox;
class TWizard;

// The preview surface: paints the composed preview and hands its mouse
// events to the main window.
class TZone : public QWidget {
    Q_OBJECT
public:
    TZone(TMainForm* form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMainForm* m_form;
};

// The main window: the profile preview, the layer list, the menus, toolbars
// and status bar, and every command that works on the document.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    // The same around a start-up document made beforehand (the program makes
    // it while the font configuration is still being read).
    explicit TMainForm(std::unique_ptr<Document> document, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The program sets this before making the window: the dialogs are then
    // made (in the same order) after the window's first paint, or at the
    // first input if that comes sooner, so the window appears sooner.
    // Otherwise (tests) they are made at once.
    static bool DeferDialogs;

    // ---- the document
    Document& document() { return *m_doc; }
    const Document& document() const { return *m_doc; }
    // Every change of the document goes through its history.
    DocumentHistory& history() { return m_doc->history(); }
    // The text designer's overlay stack, composed over the preview when set.
    const LayeredBitmap* TextOverlay = nullptr;

    // ---- file dialog filters (description|patterns pairs)
    static const QString OpenPicFilter;
    static const QString SaveDFilter;
    static const QString OpenSliceFilter;
    static const QString TemplateSaveFilter;
    // The same in the form Qt's file dialogs read.
    static QString qtFilter(const QString& filter);

    // ---- web addresses (settings with defaults)
    static QString facebookAddress();
    static QString twitterAddress();
    static QString qrGeneratorAddress();

    // The font of the layer list.
    static QFont layerListFont();

    // The program's own folder, where the help document and the QR generator
    // host are looked for.
    QString ProgramFolder;

    // The folder "Templates" the template dialogs start in (templatesFolderFor
    // with the user's data folder).
    static QString ensureTemplatesFolder(const QString& programFolder);
    QString templatesFolder() const { return m_templatesFolder; }
    // The QR generator host's file beside the program.
    static QString qrPortalPath(const QString& programFolder);

    // ---- enabling of the command groups
    void EnableLayerCommands(bool on);
    void EnableCoverCommands(bool on);
    void EnableAvatarCommands(bool on);
    void EnableDocumentCommands();
    void EnableInsertButtons();
    bool acceptsDroppedFiles() const { return m_acceptDrops; }

    // ---- the layer list and status bar, refreshed from the document
    // Rebuilds the list from the document's entries and selects `select`
    // (none when negative) without running the selection handler.
    void refreshLayerList(int select = -1);
    // Selects an entry (none when negative) and runs the selection handler.
    void selectEntry(int index);
    int selectedIndex() const;
    void setStatus(const StatusTexts& texts);
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;
    // Repaints the preview.
    void repaintZone();
    // The header window of the preview in global coordinates.
    QRect headerOnScreen() const;
    // Composes the preview into `surface` (the preview surface's paint work).
    void ZoneRedraw(Bitmap& surface);
    // The same into the window's own surface, kept between repaints.
    const Bitmap& redrawSurface();
    // Brings the window's surface up to date for a repaint of `exposed`: only
    // the area a drag changed when that is all that changed and it holds
    // `exposed`, otherwise the whole preview.
    const Bitmap& updateSurface(const QRect& exposed);
    // The rectangle the last update composed.
    QRect lastComposedArea() const { return m_composedArea; }
    // Window caption from the document.
    void refreshCaption();

    // ---- preview mouse (positions in preview pixels)
    void ZoneMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint p);
    void ZoneMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint p);
    // A drag ends with the button's release: it is one step of the history.
    void ZoneMouseUp();
    // Arrow keys on the preview move the selected layer 1 pixel, with Shift
    // 10; a run of presses within a second is one step. True when handled.
    bool ZoneKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // ---- closing: true when the window may close
    bool FormCloseQuery();
    // Files dropped on the window.
    void ApplicationProperties1DropFiles(const QStringList& files);
    // Keeps the preview surface in place for the window state.
    void FormWindowStateChange();
    QPoint zonePosition() const;

    // ---- controls (their object names are the same)
    QToolBar* BGRAWin7ToolBar1 = nullptr;
    QToolButton *NewBtn = nullptr, *SaveBtn = nullptr, *UndoBtn = nullptr, *RedoBtn = nullptr, *CoverBtn = nullptr, *ImageBtn = nullptr, *TextBtn = nullptr,
                *SocialBtn = nullptr, *QRCodeBtn = nullptr, *QuitBtn = nullptr;
    QScrollArea* Box = nullptr;
    TZone* Zone = nullptr;
    QLabel* LayersHeader1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* LayersHeader = nullptr;
    QListWidget* LayerList = nullptr;
    QToolBar* BGRAWin7ToolBar2 = nullptr;
    QToolButton *LDelete = nullptr, *LCopy = nullptr, *LUp = nullptr, *LDown = nullptr, *LProp = nullptr;

    QMenu *FileMenu = nullptr, *EditMenu = nullptr, *CoverMenu = nullptr, *RenderMenu = nullptr, *CoverFilters = nullptr,
          *AvatarMenu = nullptr, *AvatarFilters = nullptr, *LayersMenu = nullptr, *HelpMenu = nullptr;
    QAction *UndoItem = nullptr, *RedoItem = nullptr;
    QAction *NewImage = nullptr, *OpenTemplates = nullptr, *UseWizard = nullptr, *ExportCover = nullptr,
            *ExportAvatar = nullptr, *ExportTemplate = nullptr, *QuitItem = nullptr;
    QAction *LoadCover = nullptr, *MenuItem3 = nullptr, *MenuItem11 = nullptr, *MenuItem12 = nullptr,
            *MenuItem8 = nullptr, *MenuItem14 = nullptr, *ReloadCover = nullptr, *ClearCover = nullptr,
            *ResizeCover = nullptr, *ScaleCover = nullptr, *ResetPos = nullptr, *FlipVCover = nullptr,
            *FlipHCover = nullptr, *RotateCWCover = nullptr, *RotateCCWCover = nullptr;
    QAction *ASlice = nullptr, *ALoadFromFile = nullptr, *AClear = nullptr, *AFlipVertical = nullptr,
            *AFlipHorizontal = nullptr, *ARotateCW = nullptr, *ARotateCCW = nullptr, *ARestore = nullptr;
    QAction *ImportLayer = nullptr, *RemoveLayer = nullptr, *CopyLayer = nullptr, *ReloadLayer = nullptr,
            *VLayer = nullptr, *HLayer = nullptr, *RotateLayer = nullptr, *SizeLayer = nullptr, *LReset = nullptr,
            *LayerOptions = nullptr;
    QAction *MenuItem1 = nullptr, *AboutItem = nullptr, *MenuItem7 = nullptr, *MenuItem17 = nullptr;
    // The QR button's menu: "Insert QR Code..." (what the button does) and "Online QR Generator".
    QMenu* QRCodeMenu = nullptr;
    QAction *InsertQR = nullptr, *OnlineQR = nullptr;

    // ---- dialogs, created once
    TSizeBox* SizeBox = nullptr;
    TUnsavedBox* UnsavedBox = nullptr;
    TLayerBox* LayerBox = nullptr;
    TGradBox* GradBox = nullptr;
    TDoubleG* DoubleG = nullptr;
    TNewBox* NewBox = nullptr;
    TTextBox* TextBox = nullptr;
    TQRBox* QRBox = nullptr;
    TSocialBox* SocialBox = nullptr;
    TAvatarBox* AvatarBox = nullptr;
    // Made at their first use: the wizard ("New using wizard", the first-run
    // prompt's "Start Wizard"), the first-run prompt, the about box.
    TWizard* Wizard = nullptr;
    TFirstBox* FirstBox = nullptr;
    TAboutBox* AboutBox = nullptr;

    // "Help.html" in the program's data folder.
    QString helpFile() const;

public slots:
    // File
    void NewImageClick();
    void OpenTemplatesClick();
    // Opens a template file (after the unsaved-changes question when
    // `askFirst`), as "New from template" does once a file is chosen.
    void openTemplateFile(const QString& file, bool askFirst);
    bool mayReplaceDocument();
    void UseWizardClick();
    void ExportCoverClick();
    void ExportAvatarClick();
    // Asks for a file and saves the template; true when a file was written.
    bool ExportTemplateClick();
    void QuitBtnClick();
    // Edit
    void UndoItemClick();
    void RedoItemClick();
    // Cover photo
    void CoverBtnClick();
    void MenuItem3Click();
    void MenuItem11Click();
    void MenuItem12Click();
    void MenuItem8Click();
    void MenuItem14Click();
    void ReloadCoverClick();
    void ClearCoverClick();
    void ResizeCoverClick();
    void ScaleCoverClick();
    void ResetPosClick();
    void FlipVCoverClick();
    void FlipHCoverClick();
    void RotateCWCoverClick();
    void RotateCCWCoverClick();
    void CGrayscaleClick();
    void CNegativeClick();
    void CBlurClick();
    void CSharpenClick();
    void CSmoothClick();
    void CMedianClick();
    void CPixelateClick();
    void CEmbossClick();
    void CContourClick();
    // Avatar
    void ASliceClick();
    void ALoadFromFileClick();
    void AClearClick();
    void AFlipVerticalClick();
    void AFlipHorizontalClick();
    void ARotateCWClick();
    void ARotateCCWClick();
    void AGrayscaleClick();
    void ANegativeClick();
    void ABlurClick();
    void ASmoothClick();
    void ASharpenClick();
    void AMedianClick();
    void AEmbossClick();
    void APixelateClick();
    void AContourClick();
    void ARestoreClick();
    // Layers
    void ImportLayerClick();
    void LDeleteClick();
    void LCopyClick();
    void LUpClick();
    void LDownClick();
    void ReloadLayerClick();
    void VLayerClick();
    void HLayerClick();
    void RotateLayerClick();
    void SizeLayerClick();
    void LResetClick();
    void LPropClick();
    // Layer list
    void LayerListSelectItem();
    void LayerListItemChecked(QListWidgetItem* item);
    void LayerListDblClick();
    // Help and outside programs
    void MenuItem1Click();
    void AboutItemClick();
    void MenuItem7Click();
    void MenuItem17Click();
    // "Insert QR Code...": a QR layer from the QR dialog.
    void QRCodeBtnClick();
    // "Online QR Generator": starts the QR generator host beside the program.
    void OnlineQRClick();
    void TextBtnClick();
    void SocialBtnClick();
    void FormShow();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Makes the dialogs (once) and runs the first-start checks.
    void finishStart();

private:
    void FormCreate();
    void addFilterItems(QMenu* menu, FilterTarget target);
    void createActions();
    void createToolbar();
    void createCentral();
    void createStatus();
    void CreateDialogs();
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     void (TMainForm::*handler)(), bool withIcon = true);
    QToolButton* addButton(QToolBar* bar, const char* name, const QString& hint, void (TMainForm::*handler)(),
                           QSize size);
    // A new document from a cover picture (the work of "&New..." after its questions).
    void makeNewDocument(const Bitmap& picture);
    // The unsaved-changes question: kModalOk, kModalCancel or kModalThird.
    int askUnsaved();
    void exportPicture(const QString& kind);
    void showError(const QString& text);
    // "Layer Properties" of a text layer: the text designer edits it.
    void editTextLayer(int index);
    void layerChanged();
    // A filter of the cover or the avatar as one step.
    void runFilter(FilterTarget target, FilterKind kind);
    // The window follows the document: list, status, caption, undo and redo.
    void documentChanged();
    // The captions and enabling of undo and redo.
    void refreshHistoryActions();
    // What the window enables and selects, kept with each step of the history.
    QVariant captureView() const;
    void restoreView(const QVariant& view);

    std::unique_ptr<Document> m_doc;
    PreviewDrag m_drag;
    LayerNudge m_nudge;
    QElapsedTimer m_nudgeClock;
    Bitmap m_surface;
    bool m_surfaceStale = true; // anything but a drag changed since the surface was composed
    QRect m_dragArea;           // what the drag steps since then changed
    QRect m_composedArea;
    QLabel* m_panels[3] = {};
    QString m_templatesFolder;
    QString m_lastCoverFile;  // the picture the cover was last loaded from ("Reload")
    QString m_lastPictureDir; // where the picture open dialog starts
    bool m_acceptDrops = false;
    bool m_shownOnce = false;
    bool m_dialogsMade = false;
    bool m_startQueued = false; // the dialogs' creation queued after the first paint
    QVariant m_restoredView; // set by an undo or redo until the window has followed it
    std::vector<QObject*> m_viewObjects; // the actions, menus and buttons whose enabling a step keeps
    QPoint m_zonePos;
};

} // namespace corvane
