#include "app/layout_commands.h"

#include "app/qr_commands.h"
#include "designers/data_folders.h"
#include "designers/qr_code.h"
#include "designers/text_layer.h"
#include "imaging/texture.h"
#include "imaging/picture_ops.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace corvane {

namespace {

int scaled(int v, double f)
{
    return int(std::lround(v * f));
}

// A text layer drawn again on the new layout's text canvas from its settings
// scaled by f (font size, place, shadow offset and blur), so that its letters
// stay sharp and the designer opens it again as it shows; its picture then
// lies at the new canvas's corner. Nothing when the layer has no settings or
// its texture cannot be read (the layer is then resampled as any other).
std::optional<std::pair<Bitmap, TextLayerSettings>> redrawnText(const Document& doc, int i, const ProfileLayout& to,
                                                                double f)
{
    if (doc.entry(i).kind() != TextLayer)
        return std::nullopt;
    const XmlElement* element = doc.textSettings(doc.DocumentLayers.layerName(i));
    if (!element)
        return std::nullopt;
    const ProfileLayout& from = doc.layout();
    const QRect oldCanvas = textCanvas(from), newCanvas = textCanvas(to);
    TextDesign d;
    LoadTextSettings(d, *element, doc.DocumentLayers.layerOffset(i) - oldCanvas.topLeft(), oldCanvas.size());
    // The text's place from the old header's corner, scaled, on the new canvas.
    const QPoint onOldHeader = QPoint(d.TX, d.TY) + oldCanvas.topLeft() - from.exportedHeader.topLeft();
    const QPoint onNewCanvas = QPoint(scaled(onOldHeader.x(), f), scaled(onOldHeader.y(), f)) +
                               to.exportedHeader.topLeft() - newCanvas.topLeft();
    d.TX = textXRange(newCanvas.size()).clamp(onNewCanvas.x());
    d.TY = textYRange(newCanvas.size()).clamp(onNewCanvas.y());
    d.TexSize = kTexSizeRange.clamp(scaled(d.TexSize, f));
    d.SX = kShadowOffsetRange.clamp(scaled(d.SX, f));
    d.SY = kShadowOffsetRange.clamp(scaled(d.SY, f));
    d.BlurSize = kBlurRange.clamp(scaled(d.BlurSize, f));
    Bitmap fill;
    if (d.Fill == int(FillKind::Texture)) {
        const QString path = textureFilePath(QDir(dataFolder()).filePath(QStringLiteral("Textures")), d.Texture);
        fill = path.isEmpty() ? Bitmap() : LoadTextureAsPng(path);
        if (fill.isEmpty())
            return std::nullopt;
    } else {
        fill = MakeTextFill(d, newCanvas.size());
    }
    return std::pair{RenderTextPicture(d, fill, newCanvas.size(), textShownArea(to)), CommitTextSettings(d)};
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
    XmlDocument texts = doc.TextSettingsTree;
    reportProgress(progress, 0, n);
    for (int i = 0; i < n; ++i) {
        const Bitmap& picture = old.layerBitmap(i);
        const QSize size(std::max(1, scaled(picture.width(), f)), std::max(1, scaled(picture.height(), f)));
        const QPoint at = old.layerOffset(i) - oldOrigin;
        QPoint place = newOrigin + QPoint(scaled(at.x(), f), scaled(at.y(), f));
        Bitmap made;
        // A text layer and a QR code are drawn again (see redrawnText; a QR
        // code with its modules scaled, centred where the scaled picture
        // would be), so they stay sharp.
        if (auto text = redrawnText(doc, i, to, f)) {
            made = std::move(text->first);
            place = textCanvas(to).topLeft();
            StoreTextLayer(texts, old.layerName(i), text->second, true);
        } else if (const QrCodeSettings* qr = qrCodeOf(doc, i)) {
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
    state.TextSettingsTree = std::move(texts);
    doc.restoreState(state);
    return true;
}

} // namespace corvane
