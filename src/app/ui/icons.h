#pragma once

#include <QIcon>
#include <QString>

namespace corvane {

// Small pictures of the program's commands, drawn by our own code when first
// shown, at the size shown. `name` is the command's object name ("NewBtn",
// "LoadCover", ...); unknown names give a null icon.
QIcon commandIcon(const QString& name);

// The picture of a layer list entry by its kind number (0 deleted, 1 text,
// 2 image, 3 and 4 spare, 5 cover photo).
QIcon layerKindIcon(int kind);

// The program's window icon.
QIcon appIcon();

// The button that opens the items a menu bar or toolbar has no room for:
// chevrons pointing along the bar.
QIcon extensionIcon(Qt::Orientation orientation);

} // namespace corvane
