#pragma once

#include "app/ui/command_host.h"

namespace corvane {

class TAboutBox;

// The Help menu (the help document, about, the web pages) and the QR
// generator host beside the program.
class HelpActions : public CommandUnit {
    Q_OBJECT
public:
    HelpActions(CommandHost& host, QMenuBar* bar);

    // ---- web addresses (settings with defaults)
    static QString facebookAddress();
    static QString twitterAddress();
    static QString qrGeneratorAddress();
    // The QR generator host's file beside the program.
    static QString qrPortalPath(const QString& programFolder);
    // "Help.html" in the program's data folder.
    QString helpFile() const;

    QMenu* HelpMenu = nullptr;
    QAction *MenuItem1 = nullptr, *AboutItem = nullptr, *MenuItem7 = nullptr, *MenuItem17 = nullptr;
    // "Online QR Generator", in the QR button's menu.
    QAction* OnlineQR = nullptr;
    // Made at its first use.
    TAboutBox* AboutBox = nullptr;

public slots:
    void MenuItem1Click(); // "Help Index"
    void AboutItemClick();
    void MenuItem7Click(); // "Facebook"
    void MenuItem17Click(); // "Twitter"
    // "Online QR Generator": starts the QR generator host beside the program.
    void OnlineQRClick();
};

} // namespace corvane
