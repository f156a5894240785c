#pragma once

#include "app/ui/command_host.h"

namespace corvane {

// The Edit menu: undo and redo of the document's history. The window keeps
// their captions and enabling with the history.
class EditActions : public CommandUnit {
    Q_OBJECT
public:
    EditActions(CommandHost& host, QMenuBar* bar);

    QMenu* EditMenu = nullptr;
    QAction *UndoItem = nullptr, *RedoItem = nullptr;

public slots:
    void UndoItemClick();
    void RedoItemClick();
};

} // namespace corvane
