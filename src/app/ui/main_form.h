#pragma once

#include "app/document.h"
#include "app/layer_commands.h"
#include "app/preview.h"
#include "app/ui/command_host.h"

#include <QElapsedTimer>
#include <QFont>
#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPainter;
class QScrollArea;
class QToolBar;
class QToolButton;
class QWidget;

namespace corvane {

class AvatarActions;
class CoverActions;
class EditActions;
class FileActions;
class HelpActions;
class InsertActions;
class LayerActions;
class TFirstBox;
class TMainForm;
class ViewActions;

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
    void wheelEvent(QWheelEvent* e) override;

private:
    TMainForm* m_form;
};

// What the window shows beside the document, kept with each step of the
// history so that undo and redo show the window as it was.
struct WindowView {
    // The actions, menus and buttons with their enabling (undo and redo
    // follow the history itself).
    std::vector<std::pair<QObject*, bool>> enabled;
    bool acceptDrops = false;
    bool dragHintHidden = false;
    int selected = -1; // the selected entry of the layer list, none when negative
    StatusTexts status;
};

// The main window: the profile preview and its drag, the layer list, the
// status bar, the toolbars and the enabling of the commands. The commands
// themselves live in one unit per menu (file, edit, cover, avatar, layers,
// insert, help), which reach the window through CommandHost.
class TMainForm : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    // The same around a start-up document made beforehand (the program makes
    // it while the font configuration is still being read).
    explicit TMainForm(std::unique_ptr<Document> document, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The program sets this before making the window: the dialogs (and the
    // window's icon) are then made (in the same order) after the window's
    // first paint, or at the first input if that comes sooner, so the window
    // appears sooner. Otherwise (tests) they are made at once.
    static bool DeferDialogs;

    // ---- the document
    Document& document() override { return *m_doc; }
    const Document& document() const { return *m_doc; }
    // The text designer's overlay stack, composed over the preview when set.
    const LayeredBitmap* TextOverlay = nullptr;

    // The font of the layer list.
    static QFont layerListFont();

    // The program's own folder, where the help document and the QR generator
    // host are looked for.
    QString ProgramFolder;

    // The folder "Templates" the template dialogs start in (templatesFolderFor
    // with the user's data folder).
    static QString ensureTemplatesFolder(const QString& programFolder);
    QString templatesFolder() const override { return m_templatesFolder; }
    QString programFolder() const override { return ProgramFolder; }
    QWidget* mainWindow() override { return this; }

    // ---- the command units, one per menu
    FileActions* File = nullptr;
    EditActions* Edit = nullptr;
    CoverActions* Cover = nullptr;
    AvatarActions* Avatar = nullptr;
    InsertActions* Insert = nullptr;
    LayerActions* Layers = nullptr;
    ViewActions* View = nullptr;
    HelpActions* Help = nullptr;

    // ---- enabling of the command groups
    void EnableLayerCommands(bool on) override;
    void EnableCoverCommands(bool on) override;
    void EnableAvatarCommands(bool on) override;
    void EnableDocumentCommands() override;
    void EnableCommand(Command command, bool on) override;
    void EnableInsertButtons();
    bool acceptsDroppedFiles() const { return m_acceptDrops; }

    // ---- the layer list and status bar, refreshed from the document
    // Rebuilds the list from the document's entries and selects `select`
    // (none when negative) without running the selection handler.
    void refreshLayerList(int select = -1) override;
    // Selects an entry (none when negative) and runs the selection handler.
    void selectEntry(int index) override;
    int selectedIndex() const override;
    void setStatus(const StatusTexts& texts) override;
    void setStatusPanel(int panel, const QString& text) override;
    QString statusPanel(int panel) const;
    void hideDragHint() override;
    // Repaints the preview.
    void repaintZone() override;
    // The header window of the preview in global coordinates.
    QRect headerOnScreen() const override;
    QRect layerListOnScreen() const override;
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
    // Window caption from the document: for a layout other than the classic
    // one the layout's name follows in brackets.
    void refreshCaption() override;
    // The status bar's last panel: the document's layout and header size.
    QString layoutPanel() const;

    // ---- the preview's scale. The surface is composed at the scale below 1
    // (from the layers' reduced copies) and at the layout's pixels from 1 up
    // (shown enlarged); the preview's mouse, the status bar and the layers
    // speak the layout's pixels at every scale.
    void zoomPreview(PreviewZoom zoom) override;
    // A scale of its own (no longer following the window).
    void setPreviewScale(double scale);
    double previewScale() const { return m_scale; }
    // Whether the scale follows the window's size ("Fit").
    bool previewFits() const { return m_fit; }
    // A point of the preview widget in layout pixels, and a rectangle in
    // layout pixels on the preview widget.
    QPoint zoneToLayout(QPointF p) const;
    QRect layoutToZone(const QRect& r) const;
    // The surface's pixels on the preview widget, and the surface pixels a
    // rectangle of the widget needs.
    QRect surfaceToZone(const QRect& r) const;
    QRect zoneToSurface(const QRect& r) const;
    // Ctrl + wheel on the preview (`at` on the preview widget): a step in
    // or out for each notch, keeping the point under the mouse in place.
    // False for a wheel without Ctrl.
    bool wheelZoom(QWheelEvent* e, QPointF at);
    const ScaledPreview& scaledPreview() const { return m_scaled; }
    void showSafeAreas(bool on) override;
    bool safeAreasShown() const { return m_safeAreas; }
    // Draws the layout's safe areas on the preview widget.
    void paintSafeAreas(QPainter& p) const;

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
    // The unsaved-changes question: kModalOk, kModalCancel or kModalThird.
    int askUnsaved() override;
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
    // The QR button's menu: "Insert QR Code..." (what the button does) and "Online QR Generator".
    QMenu* QRCodeMenu = nullptr;

    // Made at its first use: the first-run prompt.
    TFirstBox* FirstBox = nullptr;

public slots:
    // Layer list
    void LayerListSelectItem() override;
    void LayerListItemChecked(QListWidgetItem* item);
    void LayerListDblClick();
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
    void createToolbar();
    void createCentral();
    void createStatus();
    void createZoom();
    // The view of a document whose layout differs from the one shown: the
    // classic layout pixel for pixel, another fitted to the window.
    void showLayoutScaled();
    double fitScale() const;
    void applyScale(double scale);
    QSize surfaceSize() const;
    void composeSurface(const QRect& clip);
    // The scroll box's events for the preview: Ctrl + wheel zooms, a new
    // size refits. True when the event was used up.
    bool previewEvent(QObject* watched, QEvent* e);
    void CreateDialogs();
    template <class Unit>
    QToolButton* addButton(QToolBar* bar, const char* name, const QString& hint, Unit* unit,
                           void (Unit::*handler)(), QSize size);
    QToolButton* makeButton(QToolBar* bar, const char* name, const QString& hint, QSize size);
    // The window follows the document: list, status, caption, undo and redo.
    void documentChanged();
    // The captions and enabling of undo and redo.
    void refreshHistoryActions();
    // Keeps the drag's step (when it moved anything) and closes it.
    void endDragStep();
    // What depends on the document's layout: the text designer's canvas, the
    // round avatar export and the layout panel.
    void followLayout();
    // What the window enables and selects, kept with each step of the history.
    WindowView captureView() const;
    void restoreView(const WindowView& view);

    std::unique_ptr<Document> m_doc;
    PreviewDrag m_drag;
    LayerNudge m_nudge;
    QElapsedTimer m_nudgeClock;
    Bitmap m_surface;
    bool m_surfaceStale = true; // anything but a drag changed since the surface was composed
    QRect m_dragArea;           // what the drag steps since then changed
    QRect m_composedArea;
    QLabel* m_panels[3] = {};
    QLabel* m_layoutPanel = nullptr;
    QString m_templatesFolder;
    bool m_acceptDrops = false;
    bool m_shownOnce = false;
    bool m_dialogsMade = false;
    bool m_startQueued = false; // the dialogs' creation queued after the first paint
    std::optional<WindowView> m_restoredView; // set by an undo or redo until the window has followed it
    std::vector<QObject*> m_viewObjects; // the actions, menus and buttons whose enabling a step keeps
    QPoint m_zonePos;
    double m_scale = 1;
    bool m_fit = false;
    bool m_safeAreas = false;
    const ProfileLayout* m_shownLayout = nullptr;
    ScaledPreview m_scaled;
    QLabel* m_zoomPanel = nullptr;
    int m_wheelRest = 0; // wheel turns short of a whole step
    // The drag's step from its first move to the release. Last, so that a
    // step still open when the window goes closes while the window is whole.
    std::optional<ScopedStep> m_dragStep;
};

} // namespace corvane

Q_DECLARE_METATYPE(corvane::WindowView)
