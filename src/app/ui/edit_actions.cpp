/*
 * The Edit menu's two actions: each hands its click straight to the document history's undo or
 * redo, and both start disabled.
 */
#include "app/ui/edit_actions.h"

#include <QMenu>

namespace corvane {

EditActions::EditActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "EditActions")
{
    EditMenu = addMenu(bar, "EditMenu", QStringLiteral("Edit"));
    UndoItem = addItem(EditMenu, "UndoItem", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                       &EditActions::UndoItemClick);
    RedoItem = addItem(EditMenu, "RedoItem", QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                       &EditActions::RedoItemClick);
    // setShortcuts replaces the single shortcut given above, so Redo answers both Ctrl+Shift+Z and
    // Ctrl+Y.
    RedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    UndoItem->setEnabled(false);
    RedoItem->setEnabled(false);
}

// The history does the work; this unit only forwards the click.
void EditActions::UndoItemClick() { history().undo(); }
void EditActions::RedoItemClick() { history().redo(); }

} // namespace corvane
