/*
 * Keeps the recent-templates list in QSettings and builds the "Open Recent" submenu from it. The
 * read, add and remove functions rewrite the stored list through store. The submenu rereads that
 * list each time it is about to show, so a change made anywhere appears the next time it opens.
 */
#include "app/ui/recent_files.h"

#include "ui/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace corvane {

namespace {

const QString kKey = QStringLiteral("Recent/Templates");

void store(const QStringList& list)
{
    QSettings().setValue(kKey, list);
}

// Two names of the same file compare equal.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so this fallback still gives one
    // absolute form; with working directory /w, "x/../t.cvt" becomes "/w/t.cvt".
    return real.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : real;
}

} // namespace

QStringList recentTemplates()
{
    QStringList list;
    // Skips empty and repeated entries and stops at kRecentTemplateCount, so a hand-edited or
    // stale setting still yields a list within the rules.
    for (const QString& path : QSettings().value(kKey).toStringList())
        if (!path.isEmpty() && !list.contains(path) && list.size() < kRecentTemplateCount)
            list << path;
    return list;
}

void addRecentTemplate(const QString& path)
{
    const QString file = canonical(path);
    QStringList list = recentTemplates();
    list.removeAll(file);
    // recentTemplates returns at most kRecentTemplateCount entries, so the prepend can make one
    // more; mid then drops the oldest. For example, 8 stored entries plus a new file keep the new
    // file and the first 7.
    list.prepend(file);
    store(list.mid(0, kRecentTemplateCount));
}

void removeRecentTemplate(const QString& path)
{
    QStringList list = recentTemplates();
    // Matches the text as given, without canonical; entries passed from the menu are already the
    // stored names.
    list.removeAll(path);
    store(list);
}

QString templateFileAmong(const QStringList& files)
{
    for (const QString& file : files) {
        const QString ext = QFileInfo(file).suffix();
        if (ext.compare(QLatin1String("cvt"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String("cvl"), Qt::CaseInsensitive) == 0)
            return file;
    }
    return {};
}

QMenu* addRecentTemplatesMenu(QMenu* fileMenu, QAction* before, QWidget* parent,
                              std::function<void(const QString&)> open)
{
    auto* menu = new QMenu(QStringLiteral("Open Recent"), fileMenu);
    menu->setObjectName(QStringLiteral("OpenRecent"));
    menu->menuAction()->setObjectName(QStringLiteral("OpenRecentItem"));
    fileMenu->insertMenu(before, menu);
    const auto fill = [menu, parent, open] {
        menu->clear();
        const QStringList list = recentTemplates();
        int number = 0;
        for (const QString& file : list) {
            ++number;
            QString caption = QFileInfo(file).fileName();
            // A single & would become a mnemonic marker, so it is doubled to show as text.
            caption.replace(QLatin1Char('&'), QLatin1String("&&"));
            QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(number).arg(caption));
            a->setStatusTip(QDir::toNativeSeparators(file));
            a->setToolTip(QDir::toNativeSeparators(file));
            QObject::connect(a, &QAction::triggered, parent, [parent, open, file] {
                if (!QFileInfo(file).isFile()) {
                    removeRecentTemplate(file);
                    prompts().message(parent, QStringLiteral("Open Recent"),
                                      QStringLiteral("\"%1\" no longer exists; it has been taken off the list.")
                                          .arg(QDir::toNativeSeparators(file)),
                                      Prompts::Icon::Warning);
                    return;
                }
                open(file);
            });
        }
        if (list.isEmpty())
            menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    };
    // Filled only when it opens: the window keeps the actions it has when it
    // is made, and these come and go.
    QObject::connect(menu, &QMenu::aboutToShow, menu, fill);
    return menu;
}

} // namespace corvane
