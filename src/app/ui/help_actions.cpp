/*
 * Builds the Help menu and the QR generator command and carries out their actions. The constructor
 * registers each action with a click slot on the host. The slots read web addresses from
 * QSettings, with built-in defaults, and find the help file and the QR host from the program
 * folder the host reports. Any failure is reported to the user through prompts(). The about box is
 * made on first use and reused afterwards.
 */
#include "app/ui/help_actions.h"

#include "app/ui/about_box.h"
#include "designers/data_folders.h"
#include "ui/prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QUrl>

namespace corvane {

HelpActions::HelpActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "HelpActions")
{
    const QKeySequence none;
    HelpMenu = addMenu(bar, "HelpMenu", QStringLiteral("Help"));
    // F1 opens the help; the other entries have no shortcut.
    MenuItem1 = addItem(HelpMenu, "MenuItem1", QStringLiteral("Help Index"), QKeySequence(Qt::Key_F1),
                        &HelpActions::MenuItem1Click);
    HelpMenu->addSeparator();
    AboutItem = addItem(HelpMenu, "AboutItem", QStringLiteral("About..."), none, &HelpActions::AboutItemClick);
    HelpMenu->addSeparator();
    MenuItem7 = addItem(HelpMenu, "MenuItem7", QStringLiteral("Facebook"), none, &HelpActions::MenuItem7Click);
    MenuItem17 = addItem(HelpMenu, "MenuItem17", QStringLiteral("Twitter"), none, &HelpActions::MenuItem17Click);
    // Registered with no menu, so it does not appear in the Help menu.
    OnlineQR = addItem(nullptr, "OnlineQR", QStringLiteral("Online QR Generator"), none, &HelpActions::OnlineQRClick,
                       false);
}

QString HelpActions::facebookAddress()
{
    // A value stored under this settings key replaces the built-in address; the other two
    // addresses work the same way.
    return QSettings().value(QStringLiteral("Web/Facebook"), QStringLiteral("https://www.facebook.com/corvanet"))
        .toString();
}

QString HelpActions::twitterAddress()
{
    return QSettings().value(QStringLiteral("Web/Twitter"), QStringLiteral("https://twitter.com/corvanet")).toString();
}

QString HelpActions::qrGeneratorAddress()
{
    // The same page QrPortal opens by default, so the advice matches the program.
    return QSettings()
        .value(QStringLiteral("Web/QrGenerator"), QStringLiteral("https://zxing.appspot.com/generator/"))
        .toString();
}

QString HelpActions::qrPortalPath(const QString& folder)
{
#ifdef Q_OS_WIN
    // Only Windows adds the .exe suffix to the file name.
    return QDir(folder).filePath(QStringLiteral("QrPortal.exe"));
#else
    return QDir(folder).filePath(QStringLiteral("QrPortal"));
#endif
}

QString HelpActions::helpFile() const
{
    // Resolved on each call from the folder the host reports.
    return QDir(dataFolderFor(m_host.programFolder())).filePath(QStringLiteral("Help.html"));
}

void HelpActions::MenuItem1Click()
{
    const QString help = helpFile();
    // Checked first, so a missing file gets the reinstall message rather than a failed browser
    // start.
    if (QFileInfo::exists(help)) {
        // Without a browser to start, the user gets the path to open by hand.
        if (!prompts().openUrl(QUrl::fromLocalFile(help)))
            prompts().message(window(), QStringLiteral("Help"),
                              QStringLiteral("No web browser could be started to show the help.\n"
                                             "Open this file by hand:\n%1")
                                  .arg(QDir::toNativeSeparators(QFileInfo(help).absoluteFilePath())));
    } else
        prompts().message(window(), QStringLiteral("Help"),
                          QStringLiteral("Sorry can't find the \"Help.html\"\nPlease reinstall the application."));
}

void HelpActions::AboutItemClick()
{
    // Made once with the window as parent and kept, so later clicks reuse the same box.
    if (!AboutBox)
        AboutBox = new TAboutBox(window());
    prompts().runDialog(AboutBox);
}

void HelpActions::MenuItem7Click() { openWebAddress(window(), facebookAddress()); }

void HelpActions::MenuItem17Click() { openWebAddress(window(), twitterAddress()); }

void HelpActions::OnlineQRClick()
{
    // Looked up on each click, so a host added or removed while the program runs is noticed.
    const QString path = qrPortalPath(m_host.programFolder());
    if (QFileInfo::exists(path)) {
        // A host that cannot run (its web engine refuses, say) ends at once:
        // the user gets the online generator instead of nothing.
        const QPointer<QWidget> self(window());
        prompts().startProgram(path, {}, [self, path](const QString& what) {
            // `what` is the failure text that the start-up hands to the callback.
            if (self)
                prompts().message(self, QStringLiteral("QR code"),
                                  QStringLiteral("The QR generator app - %1 could not run (%2).\nVisit %3 to generate "
                                                 "code online.")
                                      .arg(QFileInfo(path).fileName(), what, qrGeneratorAddress()));
        });
        // Returns so the missing-file message below is not shown as well.
        return;
    }
    // Only the file name appears in the message, not the full path.
    prompts().message(window(), QStringLiteral("QR code"),
                      QStringLiteral("Can't find the QR generator app - ") + QFileInfo(path).fileName() +
                          QStringLiteral(".\nVisit ") + qrGeneratorAddress() +
                          QStringLiteral(" to generate code online."));
}

} // namespace corvane
