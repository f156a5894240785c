/*
 * Shared pieces of the window's command units: file dialog filters written as
 * "description|patterns" and their conversion to Qt's syntax, and runCommand, which turns any
 * failure of a command into an error message. CommandUnit builds named menus and actions and
 * connects each action through runCommand. setOn enables or disables an action, widget or menu and
 * ignores null.
 */
#include "app/ui/command_host.h"

#include "app/ui/icons.h"
#include "imaging/progress.h"
#include "template/template_error.h"
#include "ui/prompts.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <new>

namespace corvane {

const QString CommandHost::OpenPicFilter = QStringLiteral(
    "All Supported Graphic Formats|*.bmp;*.pbm;*.pgm;*.ppm;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;|"
    "Bitmaps (*.bmp)|*.bmp|Portable PixMap (*.pbm;*.pgm;*.ppm)|*.pbm;*.pgm;*.ppm|"
    "Joint Picture Expert Group (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"
    "Graphics Interchange Format (*.gif)|*.gif|Portable Network Graphic (*.png)|*.png");
const QString CommandHost::SaveDFilter =
    QStringLiteral("Portable Network Graphics (*.png)|*.png|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");
const QString CommandHost::OpenSliceFilter =
    QStringLiteral("Corvane-T Files (*.cvt)|*.cvt|Corvane Files (*.cvl)|*.cvl");
const QString CommandHost::TemplateSaveFilter = QStringLiteral("Corvane-T File (*.cvt)|*.cvt");

QString CommandHost::qtFilter(const QString& filter)
{
    // "Description|*.a;*.b|..." becomes "Description (*.a *.b);;...": Qt reads
    // the patterns from the parentheses at the end of each entry.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs, and an odd part left over is dropped. Example: "Bitmaps
    // (*.bmp)|*.bmp" gives description "Bitmaps", patterns "*.bmp", result "Bitmaps (*.bmp)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const int paren = description.indexOf(QLatin1Char('('));
        // A description that already ends with its patterns in parentheses loses them, so they are
        // not listed twice; paren > 0 keeps a description beginning with "(" whole.
        if (paren > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(paren).trimmed();
        // Empty patterns, such as the one after the final ";" of OpenPicFilter's first entry, are
        // skipped.
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void CommandHost::showError(const QString& text)
{
    prompts().message(mainWindow(), QStringLiteral("Error"), text, Prompts::Icon::Error);
}

void runCommand(CommandHost& host, const QString& command, const std::function<void()>& handler)
{
    // Ampersands marking accelerators are removed from the caption, so "&Open" is named "Open" in
    // the message.
    const QString failed = QObject::tr("\"%1\" could not be completed").arg(QString(command).remove(QLatin1Char('&')));
    // WorkCancelled is silent and TemplateError shows its own message; bad_alloc comes before
    // std::exception, from which it derives, so it gets the memory text and not what().
    try {
        handler();
    } catch (const WorkCancelled&) {
        // The user stopped it; the work left everything as it was.
    } catch (const TemplateError& e) {
        host.showError(e.message());
    } catch (const std::bad_alloc&) {
        host.showError(failed + QObject::tr(": there is not enough memory."));
    } catch (const std::exception& e) {
        host.showError(failed + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        host.showError(failed + QLatin1Char('.'));
    }
}

CommandUnit::CommandUnit(CommandHost& host, const char* name) : QObject(host.mainWindow()), m_host(host)
{
    setObjectName(QString::fromLatin1(name));
}

namespace {

QMenu* named(QMenu* m, const char* name)
{
    m->setObjectName(QString::fromLatin1(name));
    // The menu's action is named after the menu with "Item" added, so the two can be told apart by
    // name.
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
    return m;
}

} // namespace

QString CommandUnit::askPictureFile()
{
    const QString file = prompts().openFile(window(), QStringLiteral("Open image from file"),
                                            CommandHost::qtFilter(CommandHost::OpenPicFilter), m_host.lastPictureDir);
    if (!file.isEmpty())
        m_host.lastPictureDir = QFileInfo(file).absolutePath();
    return file;
}

void CommandUnit::onTriggered(QAction* a, std::function<void()> command)
{
    // The caption is read when the action fires, so the error message names the caption the action
    // has at that moment.
    connect(a, &QAction::triggered, this,
            [this, a, command = std::move(command)] { runCommand(m_host, a->text(), command); });
}

QMenu* CommandUnit::addMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    return named(bar->addMenu(caption), name);
}

QMenu* CommandUnit::addMenu(QMenu* parent, const char* name, const QString& caption)
{
    return named(parent->addMenu(caption), name);
}

QAction* CommandUnit::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                              bool withIcon)
{
    // The action belongs to the unit, not to the menu, and its icon is looked up by its object
    // name.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (withIcon)
        a->setIcon(commandIcon(QString::fromLatin1(name)));
    if (menu)
        menu->addAction(a);
    return a;
}

void setOn(QAction* a, bool on)
{
    if (a)
        a->setEnabled(on);
}

void setOn(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

void setOn(QMenu* m, bool on)
{
    if (m) {
        m->setEnabled(on);
        // Disabling the menu's own action as well greys its entry in the parent menu or menu bar.
        m->menuAction()->setEnabled(on);
    }
}

} // namespace corvane
