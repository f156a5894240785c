#include "app/ui/insert_actions.h"

#include "app/layer_commands.h"
#include "app/qr_commands.h"
#include "app/text_commands.h"
#include "designers/ui/qr_box.h"
#include "designers/ui/social_box.h"
#include "designers/ui/text_box.h"
#include "ui/placement.h"
#include "ui/prompts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace corvane {

InsertActions::InsertActions(CommandHost& host) : CommandUnit(host, "InsertActions")
{
    ImportLayer = addItem(nullptr, "ImportLayer", QStringLiteral("Import From File"), QKeySequence(),
                          &InsertActions::ImportLayerClick);
    InsertQR = addItem(nullptr, "InsertQR", QStringLiteral("Insert QR Code..."), QKeySequence(),
                       &InsertActions::QRCodeBtnClick, false);
}

void InsertActions::ImportLayerClick()
{
    const QString file = askPictureFile();
    if (file.isEmpty())
        return;
    QString error;
    int index = -1;
    try {
        LongWork work(window(), tr("Reading the picture..."), true);
        index = history().apply(tr("Import Layer"), [&] { return importLayer(doc(), file, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    if (index < 0) {
        m_host.showError(error);
        return;
    }
    m_host.selectEntry(index);
}

void InsertActions::QRCodeBtnClick()
{
    std::optional<QrCodeSettings> settings = m_host.QRBox->run();
    if (!settings)
        return;
    // The dialog's module size is the classic header's: a larger header gets
    // a code of the same share, drawn sharp (the layer keeps the size drawn).
    if (const double f = headerScale(doc().layout()); f != 1)
        settings->moduleSize = std::clamp(int(std::lround(settings->moduleSize * f)), kMinQrModuleSize, kMaxQrModuleSize);
    QString error;
    const int index = history().apply(tr("Insert QR Code"), [&] { return insertQrLayer(doc(), *settings, &error); });
    if (index < 0) {
        m_host.showError(error);
        return;
    }
    m_host.selectEntry(index);
}

void InsertActions::TextBtnClick()
{
    // The designer shows its text over the preview while it is open; OK adds
    // it as a new text layer.
    TTextBox* box = m_host.TextBox;
    placeClearOf(box, m_host.headerOnScreen());
    if (prompts().runDialog(box) == kModalOk) {
        const Bitmap picture = box->flattenedOverlay();
        const int index = history().apply(
            tr("Insert Text"), [&] { return addTextLayer(doc(), picture, box->CurrentTextSettings); });
        m_host.selectEntry(index);
    }
    box->TextOverlay.setLayerVisible(0, false);
    m_host.repaintZone();
}

void InsertActions::SocialBtnClick()
{
    if (prompts().runDialog(m_host.SocialBox) != kModalOk)
        return;
    // Drawn at the header's scale, so the button keeps its share of the header.
    const Bitmap button = m_host.SocialBox->button().renderedAt(headerScale(doc().layout()));
    const int index = history().apply(tr("Insert Social Button"), [&] {
        return insertDesignedLayer(doc(), button, QStringLiteral("Social Button"));
    });
    m_host.selectEntry(index);
}

} // namespace corvane
