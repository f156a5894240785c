#include "app/layout_commands.h"

#include "app/qr_commands.h"
#include "designers/qr_code.h"
#include "imaging/picture_ops.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

int scaled(int v, double f)
{
    return int(std::lround(v * f));
}

} // namespace

bool changeLayout(Document& doc, const ProfileLayout& to, const Progress& progress)
{
    const ProfileLayout& from = doc.layout();
    if (&from == &to)
        return false;
    const double f = double(to.exportedHeader.width()) / from.exportedHeader.width();
    const QPoint oldOrigin = from.exportedHeader.topLeft(), newOrigin = to.exportedHeader.topLeft();

    // Everything is made first, so a stop or a failure leaves the document alone.
    const LayeredBitmap& old = doc.DocumentLayers;
    const int n = old.layerCount();
    LayeredBitmap layers(to.preview.width(), to.preview.height());
    QrCodeLayers qrCodes = doc.QrCodes;
    reportProgress(progress, 0, n);
    for (int i = 0; i < n; ++i) {
        const Bitmap& picture = old.layerBitmap(i);
        const QSize size(std::max(1, scaled(picture.width(), f)), std::max(1, scaled(picture.height(), f)));
        const QPoint at = old.layerOffset(i) - oldOrigin;
        QPoint place = newOrigin + QPoint(scaled(at.x(), f), scaled(at.y(), f));
        Bitmap made;
        // A QR code is drawn again with its modules scaled, so it stays sharp,
        // centred where the scaled picture would be.
        if (const QrCodeSettings* qr = qrCodeOf(doc, i)) {
            QrCodeSettings settings = *qr;
            settings.moduleSize = std::clamp(scaled(qr->moduleSize, f), kMinQrModuleSize, kMaxQrModuleSize);
            made = MakeQrCode(settings);
            if (!made.isEmpty()) {
                place += QPoint((size.width() - made.width()) / 2, (size.height() - made.height()) / 2);
                const QrCodeLayer* stored = findQrCodeLayer(doc.QrCodes, old.layerName(i));
                qrCodes[size_t(stored - doc.QrCodes.data())].settings = settings;
            }
        }
        if (made.isEmpty())
            made = picture.isEmpty() ? picture : resampleFine(picture, size);
        const int index = layers.addLayer(made, place, old.layerOpacity(i), old.layerRawName(i));
        layers.setLayerVisible(index, old.layerVisible(i));
        layers.setBlendOperation(index, old.blendOperation(i));
        reportProgress(progress, i + 1, n);
    }
    const auto avatar = [&](const Bitmap& picture) {
        if (picture.isEmpty() || picture.size() == to.avatarSize())
            return picture;
        return resampleFine(picture, to.avatarSize());
    };
    const Bitmap shown = avatar(doc.AvatarImage);
    const Bitmap unfiltered = doc.AvatarImage == doc.AvatarUnfiltered ? shown : avatar(doc.AvatarUnfiltered);

    DocumentState state = doc.state();
    state.Layout = &to;
    state.DocumentLayers = std::move(layers);
    state.AvatarImage = shown;
    state.AvatarUnfiltered = unfiltered;
    state.QrCodes = std::move(qrCodes);
    doc.restoreState(state);
    return true;
}

} // namespace corvane
