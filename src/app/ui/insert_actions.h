#pragma once

#include "app/ui/command_host.h"

namespace corvane {

// Inserting layers: a picture from a file, text, social buttons and QR codes.
// The window puts the actions in the Layers menu and the QR button's menu
// and the toolbar's buttons run the handlers.
class InsertActions : public CommandUnit {
    Q_OBJECT
public:
    explicit InsertActions(CommandHost& host);

    // "Import From File", first in the Layers menu.
    QAction* ImportLayer = nullptr;
    // "Insert QR Code...", the QR button's default action.
    QAction* InsertQR = nullptr;

public slots:
    void ImportLayerClick();
    void TextBtnClick();
    void SocialBtnClick();
    // "Insert QR Code...": a QR layer from the QR dialog.
    void QRCodeBtnClick();
};

} // namespace corvane
