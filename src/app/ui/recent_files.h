#pragma once

// "Open Recent" in the File menu: the templates last opened or saved, newest
// first, kept in the settings under "Recent/Templates".

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace corvane {

constexpr int kRecentTemplateCount = 8;

// The list as stored (at most kRecentTemplateCount absolute file names).
QStringList recentTemplates();
// Puts the file first (once), keeping the newest kRecentTemplateCount.
void addRecentTemplate(const QString& path);
void removeRecentTemplate(const QString& path);

// The first template (".cvt", or ".cvl" made for Facebook) among dropped
// files, or an empty string: a dropped template opens as a template instead
// of being read as a picture.
QString templateFileAmong(const QStringList& files);

// Adds the "Open Recent" submenu to `fileMenu` before `before`, filled from
// the list each time it opens. Choosing an entry calls `open` with its file;
// an entry whose file is gone is dropped from the list with a message
// instead. Returns the submenu.
QMenu* addRecentTemplatesMenu(QMenu* fileMenu, QAction* before, QWidget* parent,
                              std::function<void(const QString&)> open);

} // namespace corvane
