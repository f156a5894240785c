#include "app/document.h"

#include "app/document_history.h"

#include "imaging/mapped_bitmap.h"
#include "imaging/round_avatar.h"
#include "imaging/texture.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace corvane {

QString sizeText(QSize size)
{
    return QStringLiteral("Size: %1x%2").arg(size.width()).arg(size.height());
}

QString positionText(QPoint position)
{
    return QStringLiteral("%1,%2").arg(position.x()).arg(position.y());
}

QString templateCaption(const QString& title)
{
    return title + QStringLiteral(" - ") + kProgramCaption;
}

namespace {

void clearRect(Bitmap& b, const QRect& r)
{
    const QRect c = r & b.rect();
    for (int y = c.top(); y <= c.bottom(); ++y)
        std::memset(static_cast<void*>(b.row(y) + c.left()), 0, size_t(c.width()) * sizeof(Pixel));
}

QColor qcolor(Pixel p)
{
    return QColor(p.r, p.g, p.b, p.a);
}

QPainterPath roundedRect(const QRectF& r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// Paints antialiased rounded rectangles with corners of at most `radius`
// within `bounds` on a bitmap that holds only fully transparent or opaque
// pixels (the same in straight and premultiplied form). On straight ARGB32,
// and for translucent colours even on premultiplied pixels without a clip, Qt
// hands the spans of a shape this tall to helper threads, which costs far more
// than the painting itself (threads started, the caller waiting for them). So
// the pixels are painted premultiplied, clipped to the shapes' area, and then
// the partly covered ones, which lie along the outline, are made straight in
// place. Premultiplying a pixel made straight this way gives the painted one
// back exactly.
template <class Paint>
void paintRoundedRects(Bitmap& b, const QRectF& bounds, int radius, Paint&& paint)
{
    // A 1-pixel outline centred on the bounds reaches half a pixel beyond them.
    const QRect area = bounds.toAlignedRect().adjusted(-1, -1, 1, 1) & b.rect();
    QImage& image = b.image();
    {
        QImage premultiplied(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                             QImage::Format_ARGB32_Premultiplied);
        QPainter p(&premultiplied);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(area);
        paint(p);
    }
    const int edge = radius + 3;
    const auto straighten = [](QRgb* row, int from, int to) {
        for (int x = from; x < to; ++x)
            if (const uint alpha = qAlpha(row[x]); alpha != 0 && alpha != 255)
                row[x] = qUnpremultiply(row[x]);
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(b.row(y));
        if (y < area.top() + edge || y > area.bottom() - edge || area.width() <= 2 * edge) {
            straighten(row, area.left(), area.right() + 1);
        } else {
            straighten(row, area.left(), area.left() + edge);
            straighten(row, area.right() + 1 - edge, area.right() + 1);
        }
    }
}

} // namespace

Document::Document(const ProfileLayout& layout)
    : PreviewOverlay(layout.preview.width(), layout.preview.height())
{
    Layout = &layout;
    DocumentLayers = LayeredBitmap(layout.preview.width(), layout.preview.height());
    TextSettingsTree.root = XmlElement("Corvane");
    LayersInfoTree.root = XmlElement("LayersInfo");
    makeOverlay();

    Bitmap cover = zeroedBitmap(layout.coverSize, true);
    cover.fill(layout.startCoverColor);
    DocumentLayers.addLayer(cover, layout.coverPosition, 255, kCoverCaption);
    LayerEntries.push_back(LayerEntry{kCoverCaption, CoverLayer, true});
}

Document::~Document() = default;

DocumentHistory& Document::history()
{
    if (!m_history)
        m_history = std::make_unique<DocumentHistory>(*this);
    return *m_history;
}

bool Document::DocumentModified() const
{
    return m_history && m_history->isModified();
}

void Document::restoreState(const DocumentState& state)
{
    static_cast<DocumentState&>(*this) = state;
    if (Layout != m_overlayLayout)
        shapeOverlay(); // the state was made for another page
    // The overlay refers to AvatarImage, which now holds other pixels.
    PreviewOverlay.layerBitmapForEdit(3);
    PreviewOverlay.setLayerOffset(3, layout().avatar.topLeft());
}

void Document::setLayout(const ProfileLayout& to)
{
    if (Layout == &to)
        return;
    Layout = &to;
    removeAllLayers();
    DocumentLayers = LayeredBitmap(to.preview.width(), to.preview.height());
    makeOverlay();
}

void Document::shapeOverlay()
{
    const ProfileLayout& l = layout();
    // The overlay's own pictures are made when it is first drawn.
    CardOutline = Bitmap();
    PageBitmap = Bitmap();
    AvatarFrameBitmap = Bitmap();
    AvatarShown = Bitmap();
    m_overlayDrawn = false;
    m_shownAvatarKey = -1;
    BlankCover = zeroedBitmap(l.coverSize, false);

    PreviewOverlay = LayeredBitmap(l.preview.width(), l.preview.height());
    PreviewOverlay.addReferencedLayer(&CardOutline, QPoint(0, 0), 255);
    PreviewOverlay.addReferencedLayer(&PageBitmap, QPoint(0, 0), 255);
    PreviewOverlay.addReferencedLayer(&AvatarFrameBitmap, QPoint(0, 0), 255);
    PreviewOverlay.addReferencedLayer(l.roundAvatar ? &AvatarShown : &AvatarImage, l.avatar.topLeft(), 255);
    m_overlayLayout = Layout;
}

void Document::makeOverlay()
{
    AvatarImage = Bitmap(layout().avatarSize().width(), layout().avatarSize().height());
    AvatarUnfiltered = AvatarImage.copy();
    shapeOverlay();
}

void Document::DrawPreviewOverlay()
{
    // The card, the page and the frame depend on the layout alone: drawn for
    // it once, they are kept (and with them what the preview made of them).
    PreviewOverlay.setLayerOffset(3, layout().avatar.topLeft());
}

const LayeredBitmap& Document::overlay() const
{
    if (!m_overlayDrawn) {
        drawOverlay();
        m_overlayDrawn = true;
    }
    if (layout().roundAvatar && m_shownAvatarKey != AvatarImage.image().cacheKey()) {
        AvatarShown = RoundAvatar(AvatarImage, layout().avatar.size());
        m_shownAvatarKey = AvatarImage.image().cacheKey();
        PreviewOverlay.layerBitmapForEdit(3);
    }
    return PreviewOverlay;
}

LayeredBitmap& Document::overlay()
{
    std::as_const(*this).overlay();
    return PreviewOverlay;
}

void Document::drawOverlay() const
{
    const ProfileLayout& lay = layout();
    const QSize p = lay.preview;
    // Shapes are given in pixel corners; a 1-pixel outline is centred on the edge.
    {
        Bitmap& b = PreviewOverlay.layerBitmapForEdit(0);
        b = zeroedBitmap(p, true); // its outline runs through every page
        paintRoundedRects(b, QRectF(lay.card), lay.cardRadius, [&](QPainter& p) {
            p.setPen(QPen(qcolor(lay.cardOutlineColor), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPath(roundedRect(QRectF(lay.card), lay.cardRadius));
        });
    }
    {
        Bitmap& b = PreviewOverlay.layerBitmapForEdit(1);
        b = zeroedBitmap(p, true);
        b.fill(lay.pageColor);
        const QRectF card(lay.card.x(), lay.card.y(), lay.card.width() - 1,
                          lay.card.height() - 1);
        paintRoundedRects(b, card, lay.cardRadius, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(qcolor(lay.cardBottomColor));
            p.drawPath(roundedRect(card, lay.cardRadius));
        });
        clearRect(b, lay.headerWindow);
    }
    {
        // The frame (or ring) on a picture of its own area, placed where it
        // shows: the rest of the page would only add transparent pixels to
        // every composition. Its 1-pixel outline reaches a pixel beyond it.
        Bitmap& b = PreviewOverlay.layerBitmapForEdit(2);
        const QRect area = lay.avatarFrame.adjusted(-1, -1, 1, 1) & QRect(QPoint(0, 0), p);
        const QPointF shift = -QPointF(area.topLeft());
        b = Bitmap(area.width(), area.height());
        if (lay.roundAvatar) {
            // A ring of the frame's colour around the avatar's circle; it
            // reaches a pixel under the avatar so no seam shows between them.
            const QRectF outer = QRectF(lay.avatarFrame).translated(shift);
            const QRectF inner = QRectF(lay.avatar).adjusted(1, 1, -1, -1).translated(shift);
            paintRoundedRects(b, outer, lay.avatarFrameRadius, [&](QPainter& p) {
                QPainterPath ring;
                ring.addEllipse(outer);
                ring.addEllipse(inner);
                p.setPen(Qt::NoPen);
                p.fillPath(ring, qcolor(lay.avatarFrameFill));
                if (lay.avatarFrameOutline.a != 0) {
                    p.setPen(QPen(qcolor(lay.avatarFrameOutline), 1.0));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(outer);
                }
            });
        } else {
            const QRectF frameRect = QRectF(lay.avatarFrame).translated(shift);
            paintRoundedRects(b, frameRect, lay.avatarFrameRadius, [&](QPainter& p) {
                const QPainterPath frame = roundedRect(frameRect, lay.avatarFrameRadius);
                p.setPen(QPen(qcolor(lay.avatarFrameOutline), 1.0));
                p.setBrush(Qt::NoBrush);
                p.drawPath(frame);
                p.setPen(Qt::NoPen);
                p.fillPath(frame, qcolor(lay.avatarFrameFill));
            });
            clearRect(b, lay.avatar.translated(-area.topLeft()));
        }
        PreviewOverlay.setLayerOffset(2, area.topLeft());
    }
    PreviewOverlay.setLayerOffset(3, lay.avatar.topLeft());
}

// ---------------------------------------------------------------- layers and entries

int Document::addLayer(const Bitmap& picture, QPoint position, int opacity, const QString& name,
                       const QString& caption, int icon, bool visible)
{
    const int index = DocumentLayers.addLayer(picture, position, opacity, name);
    DocumentLayers.setLayerVisible(index, visible);
    LayerEntries.push_back(LayerEntry{caption, icon, visible});
    return index;
}

void Document::removeLayer(int index)
{
    DocumentLayers.removeLayer(index);
    LayerEntries.erase(LayerEntries.begin() + index);
}

void Document::moveLayer(int from, int to)
{
    if (from == to)
        return;
    DocumentLayers.moveLayer(from, to);
    const LayerEntry e = LayerEntries.at(size_t(from));
    LayerEntries.erase(LayerEntries.begin() + from);
    LayerEntries.insert(LayerEntries.begin() + std::clamp(to, 0, int(LayerEntries.size())), e);
}

void Document::removeAllLayers()
{
    DocumentLayers.clear();
    LayerEntries.clear();
}

void Document::setEntryCaption(int index, const QString& caption)
{
    LayerEntries.at(size_t(index)).caption = caption;
}

void Document::setEntryIcon(int index, int icon)
{
    LayerEntries.at(size_t(index)).icon = icon;
}

void Document::setLayerVisible(int index, bool visible)
{
    DocumentLayers.setLayerVisible(index, visible);
    LayerEntries.at(size_t(index)).checked = visible;
}

// ---------------------------------------------------------------- cover and avatar

void Document::setCover(const Bitmap& picture)
{
    coverForEdit() = picture;
}

void Document::clearCover()
{
    DocumentLayers.replaceBitmap(0, BlankCover.copy());
    DocumentLayers.setLayerOffset(0, layout().coverPosition);
}

void Document::setAvatar(const Bitmap& picture)
{
    AvatarUnfiltered = picture;
    AvatarImage = picture;
    PreviewOverlay.layerBitmapForEdit(3); // the overlay's pictures of the avatar are stale
}

void Document::clearAvatar()
{
    const QSize s = layout().avatarSize();
    AvatarImage = Bitmap(s.width(), s.height());
    AvatarUnfiltered = Bitmap(s.width(), s.height());
    PreviewOverlay.layerBitmapForEdit(3);
}

bool hasVisiblePixel(const Bitmap& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        const Pixel* row = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x)
            if (row[x].a != 0)
                return true;
    }
    return false;
}

bool Document::hasAvatar() const
{
    return hasVisiblePixel(AvatarImage);
}

// ---------------------------------------------------------------- text settings

const XmlElement* Document::textSettings(const QString& layerName) const
{
    return TextSettingsTree.root.child(layerName.toUtf8());
}

XmlElement* Document::textSettings(const QString& layerName)
{
    return TextSettingsTree.root.child(layerName.toUtf8());
}

// ---------------------------------------------------------------- whole document

void Document::newDocument(const Bitmap& picture)
{
    const ProfileLayout& lay = layout();
    const QSize cs = lay.coverSize;
    const Bitmap cover = TiledBitmap(picture, cs.width(), cs.height());

    clearAvatar();

    CoverFileName = kUntitledCoverImage;
    DocumentTitle = kUntitled;
    Caption = kUntitled + QStringLiteral("  - ") + kProgramCaption;

    removeAllLayers();
    TextSettingsTree.root.children.clear();
    QrCodes.clear();

    DocumentLayers.addLayer(cover, lay.coverPosition, 255);
    LayerEntries.push_back(LayerEntry{kCoverCaption, CoverLayer, true});
    DrawPreviewOverlay();
}

Bitmap Document::flatten() const
{
    return FlattenStack(DocumentLayers);
}

StatusTexts Document::layerStatus(int index) const
{
    return StatusTexts{entry(index).caption, sizeText(DocumentLayers.layerBitmap(index).size()),
                       positionText(DocumentLayers.layerOffset(index))};
}

StatusTexts Document::coverStatus() const
{
    return StatusTexts{CoverFileName, sizeText(cover().size()), positionText(DocumentLayers.layerOffset(0))};
}

} // namespace corvane
