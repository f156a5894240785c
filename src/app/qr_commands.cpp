/*
 * Keeps the QR code settings that the document stores, matched to layer names while ignoring ASCII
 * case, in step with its image layers. Inserting draws the code and adds an image layer under a
 * free name, then stores the settings under that name or overwrites settings found there. Editing
 * redraws a layer that has stored settings. Dropping forgets settings whose name no layer still
 * has.
 */
#include "app/qr_commands.h"

#include "app/layer_commands.h"

#include "template/member_names.h"

#include <QCoreApplication>

namespace corvane {

namespace {

bool hasLayerNamed(const DocumentState& doc, const QString& name)
{
    const QByteArray n = name.toUtf8();
    for (int i = 0; i < doc.DocumentLayers.layerCount(); ++i)
        if (sameNameIgnoringCase(doc.DocumentLayers.layerName(i).toUtf8(), n))
            return true;
    return false;
}

QrCodeLayer* storedQrCode(DocumentState& doc, const QString& layerName)
{
    return const_cast<QrCodeLayer*>(findQrCodeLayer(doc.QrCodes, layerName));
}

} // namespace

QString uniqueLayerName(const DocumentState& doc, const QString& base)
{
    QString name = base;
    // Numbers start at 2 and are always added to `base`, not to the last name tried: with "QR
    // Code" and "QR Code 2" taken, the result is "QR Code 3".
    for (int n = 2; hasLayerNamed(doc, name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    return name;
}

const QrCodeSettings* qrCodeOf(const DocumentState& doc, int index)
{
    // Only an image entry counts, even when settings are stored under its name.
    if (!doc.DocumentLayers.isValidIndex(index) || doc.LayerEntries.at(size_t(index)).kind() != ImageLayer)
        return nullptr;
    const QrCodeLayer* l = findQrCodeLayer(doc.QrCodes, doc.DocumentLayers.layerName(index));
    return l ? &l->settings : nullptr;
}

int insertQrLayer(Document& doc, const QrCodeSettings& settings, QString* error)
{
    const Bitmap picture = MakeQrCode(settings, error);
    // MakeQrCode has already written the reason; nothing was added, so the document is unchanged.
    if (picture.isEmpty())
        return -1;
    const QString name = uniqueLayerName(doc, kQrLayerName);
    const int index = doc.addLayer(picture, landingOffset(doc.layout(), picture), 255, name, name, ImageLayer);
    // Settings left by a layer of that name that is gone give way.
    if (QrCodeLayer* stale = storedQrCode(doc, name))
        stale->settings = settings;
    else
        doc.QrCodes.push_back(QrCodeLayer{name, settings});
    return index;
}

bool editQrLayer(Document& doc, int index, const QrCodeSettings& settings, QString* error)
{
    if (!qrCodeOf(doc, index)) {
        if (error)
            *error = QCoreApplication::translate("QrCode", "The layer is no QR code.");
        return false;
    }
    const Bitmap picture = MakeQrCode(settings, error);
    if (picture.isEmpty())
        return false;
    LayeredBitmap& layers = doc.DocumentLayers;
    const QSize old = layers.layerBitmap(index).size();
    const QPoint at = layers.layerOffset(index);
    layers.replaceBitmap(index, picture);
    // Same centre (to the pixel when both sizes are odd or both even).
    layers.setLayerOffset(index, at + QPoint((old.width() - picture.width()) / 2, (old.height() - picture.height()) / 2));
    // qrCodeOf found settings under this same name above, so the lookup cannot be null here.
    storedQrCode(doc, layers.layerName(index))->settings = settings;
    return true;
}

void dropUnusedQrCodes(DocumentState& doc)
{
    std::erase_if(doc.QrCodes, [&](const QrCodeLayer& l) { return !hasLayerNamed(doc, l.layerName); });
}

} // namespace corvane
