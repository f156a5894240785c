#pragma once

// What a command unit of the main window (one per menu: file_actions,
// edit_actions, cover_actions, avatar_actions, layer_actions, insert_actions,
// help_actions) reaches of the window: the document and its history, the
// dialogs made once, the layer list, the status bar, the preview and the
// enabling of the commands. The window (TMainForm) provides it; a unit knows
// no other unit and no widget of the window.

#include "app/document.h"
#include "app/document_history.h"

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

namespace corvane {

class TAvatarBox;
class TDoubleG;
class TGradBox;
class TLayerBox;
class TNewBox;
class TQRBox;
class TSizeBox;
class TSocialBox;
class TTextBox;
class TUnsavedBox;

// Single commands that a group other than their own switches on or off.
enum class Command {
    Slice,          // "Slice From Cover Photo"
    ExportCover,    // "Export cover photo"
    ExportTemplate, // "Export as template"
    ResetPos,       // the cover's "Reset Position"
    ScaleCover,     // "Scale To Fit"
};

// What the View menu asks of the preview's scale.
enum class PreviewZoom {
    Fit,    // the whole mock-up in the window, at most pixel for pixel
    Actual, // pixel for pixel
    In,     // one step larger
    Out,    // one step smaller
};

class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The window, parent of every prompt and dialog a command shows.
    virtual QWidget* mainWindow() = 0;
    virtual Document& document() = 0;
    // Every change of the document goes through its history.
    DocumentHistory& history() { return document().history(); }
    // The program's own folder (help document, QR generator host, data).
    virtual QString programFolder() const = 0;
    // The folder "Templates" the template dialogs start in.
    virtual QString templatesFolder() const = 0;
    // Where the picture open dialogs start: the folder of the last picture opened.
    QString lastPictureDir;

    // ---- file dialog filters (description|patterns pairs)
    static const QString OpenPicFilter;
    static const QString SaveDFilter;
    static const QString OpenSliceFilter;
    static const QString TemplateSaveFilter;
    // The same in the form Qt's file dialogs read.
    static QString qtFilter(const QString& filter);

    // ---- the dialogs, made once by the window and kept between uses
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
    // The unsaved-changes question: kModalOk, kModalCancel or kModalThird.
    virtual int askUnsaved() = 0;

    // ---- the layer list
    virtual int selectedIndex() const = 0;
    // Selects an entry (none when negative) and runs the selection handler.
    virtual void selectEntry(int index) = 0;
    // Rebuilds the list and selects `select` without the selection handler.
    virtual void refreshLayerList(int select = -1) = 0;
    // The selection handler: enabling and status for the selected entry.
    virtual void LayerListSelectItem() = 0;

    // ---- status bar, caption, preview
    virtual void setStatus(const StatusTexts& texts) = 0;
    virtual void setStatusPanel(int panel, const QString& text) = 0;
    virtual void refreshCaption() = 0;
    virtual void repaintZone() = 0;
    // The header window of the preview in global coordinates.
    virtual QRect headerOnScreen() const = 0;
    // The layer list in global coordinates.
    virtual QRect layerListOnScreen() const = 0;
    // The hint about dragging with CTRL under the preview.
    virtual void hideDragHint() = 0;
    // The preview's scale, and the layout's safe areas drawn over it.
    virtual void zoomPreview(PreviewZoom zoom) = 0;
    virtual void showSafeAreas(bool on) = 0;

    // ---- enabling of the command groups
    virtual void EnableCoverCommands(bool on) = 0;
    virtual void EnableAvatarCommands(bool on) = 0;
    virtual void EnableLayerCommands(bool on) = 0;
    virtual void EnableDocumentCommands() = 0;
    virtual void EnableCommand(Command command, bool on) = 0;

    void showError(const QString& text);
};

// Runs a command the user started (a menu entry, a button) as the error
// policy of docs/ARCHITECTURE.md has it: whatever the command throws ends
// here. Cancelled work shows nothing, a TemplateError its message, anything
// else a message that names the command; the window goes on.
void runCommand(CommandHost& host, const QString& command, const std::function<void()>& handler);

// A group of commands: owns its actions (children of the unit, named as
// their handlers' controls) and their handlers.
class CommandUnit : public QObject {
    Q_OBJECT
public:
    CommandUnit(CommandHost& host, const char* name);

protected:
    Document& doc() { return m_host.document(); }
    DocumentHistory& history() { return m_host.history(); }
    QWidget* window() { return m_host.mainWindow(); }
    // Asks for a picture file to open, starting in the folder of the last
    // picture opened, which then becomes the chosen file's folder. Empty when
    // the user cancels.
    QString askPictureFile();

    // A menu on the menu bar or in `parent`; its own action is named `name` + "Item".
    static QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption);
    static QMenu* addMenu(QMenu* parent, const char* name, const QString& caption);
    // An action named `name` (with its icon unless `withIcon` is false),
    // added to `menu` when there is one, running `handler`.
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     bool withIcon = true);
    template <class Unit>
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                     void (Unit::*handler)(), bool withIcon = true)
    {
        QAction* a = addItem(menu, name, caption, shortcut, withIcon);
        onTriggered(a, [unit = static_cast<Unit*>(this), handler] { (unit->*handler)(); });
        return a;
    }
    // Runs `command` (through runCommand) when `a` is triggered.
    void onTriggered(QAction* a, std::function<void()> command);

    CommandHost& m_host;
};

// Enables or disables an action, a widget or a whole menu (with its item).
void setOn(QAction* a, bool on);
void setOn(QWidget* w, bool on);
void setOn(QMenu* m, bool on);

} // namespace corvane
