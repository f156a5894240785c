/*
 * Composes a document's preview: the layer stack, then its overlay, then optionally a designer's
 * text stack limited to the header window, over the page colour, either whole or only within a
 * clip rectangle. ScaledPreview does the same at a reduced scale. It caches reduced copies of the
 * opaque part of each layer picture, keyed by the image cache key, mirrors each stack into its own
 * LayeredBitmap with scaled offsets, and draws those mirrors. A whole composition drops copies not
 * used during it. freezeAround and releaseRanges bracket a drag on the mirrors, as PreviewDrag
 * does on the full-size stacks.
 */
#include "app/preview.h"

#include "imaging/reduce.h"

#include <algorithm>
#include <cmath>

namespace corvane {

// A null clip means a whole redraw; a surface of the wrong size is remade and always redrawn
// whole. A clip that falls outside the surface draws nothing.
void ZoneRedraw(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay, const QRect& clipIn)
{
    const QSize size = document.layout().preview;
    QRect clip = clipIn;
    if (surface.size() != size) {
        surface = Bitmap(size.width(), size.height());
        clip = QRect();
    }
    if (clip.isNull()) {
        surface.fill(document.layout().pageColor);
    } else {
        clip = clip.intersected(surface.rect());
        if (clip.isEmpty())
            return;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            std::fill_n(surface.row(y) + clip.left(), clip.width(), document.layout().pageColor);
    }
    DrawStack(document.DocumentLayers, surface, 0, 0, clip);
    DrawStack(document.overlay(), surface, 0, 0, clip);
    // The designer's text only where a layer would be seen: what it shows is
    // what its layer will show.
    if (textOverlay) {
        // The text stack lies at the text canvas corner and is limited to the header window as
        // well as the clip.
        const QRect shown = (clip.isNull() ? surface.rect() : clip) & document.layout().headerWindow;
        const QPoint at = textCanvas(document.layout()).topLeft();
        if (!shown.isEmpty())
            DrawStack(*textOverlay, surface, at.x(), at.y(), shown);
    }
}

// The union of the layer's old and new rects: size 10x10 moved from (0,0) to (5,0) gives (0,0)
// 15x10; empty when it did not move.
QRect movedLayerArea(QSize size, QPoint from, QPoint to)
{
    if (from == to || size.isEmpty())
        return QRect();
    return QRect(from, size).united(QRect(to, size));
}

Bitmap composePreview(const Document& document, const LayeredBitmap* textOverlay)
{
    // A new empty surface never has the preview's size, so the composition is always whole.
    Bitmap surface;
    ZoneRedraw(document, surface, textOverlay);
    return surface;
}

// ---------------------------------------------------------------- ScaledPreview

ScaledPreview::ScaledPreview(double scale) : m_scale(0.5) { setScale(scale); }

void ScaledPreview::setScale(double scale)
{
    // Anything outside (0,1), NaN included since the comparison fails, falls back to 0.5; a new
    // scale clears all copies and mirrors made at the old one.
    if (!(scale > 0 && scale < 1))
        scale = 0.5;
    if (scale == m_scale)
        return;
    m_scale = scale;
    clear();
}

void ScaledPreview::clear()
{
    m_copies.clear();
    m_layers = LayeredBitmap();
    m_overlay = LayeredBitmap();
    m_text = LayeredBitmap();
    m_frozen = -1;
}

// Rounds halves upward: at 0.5, 3 gives 2 and -3 gives -1.
int ScaledPreview::scaled(int v) const { return int(std::floor(v * m_scale + 0.5)); }

QSize ScaledPreview::surfaceSize(QSize size) const
{
    return QSize(std::max(1, scaled(size.width())), std::max(1, scaled(size.height())));
}

QRect ScaledPreview::toSurface(const QRect& r) const
{
    if (r.isEmpty())
        return QRect();
    const int left = scaled(r.left()), top = scaled(r.top());
    // The size comes from the rect's width and height, not its scaled corners, so it matches the
    // reduced copies, whose sizes copyOf rounds the same way; each side is at least 1.
    return QRect(left, top, std::max(1, qRound(r.width() * m_scale)), std::max(1, qRound(r.height() * m_scale)));
}

// An empty picture or a zero cache key gets a shared empty copy that is never stored. Otherwise
// the copy is marked used, and a new copy is reduced from the picture's opaque bounds only, with
// origin holding that crop's corner at full size; a wholly transparent picture is cached with an
// empty copy.
const ScaledPreview::Copy& ScaledPreview::copyOf(const Bitmap& picture)
{
    static const Copy none;
    const qint64 key = picture.image().cacheKey();
    if (picture.isEmpty() || key == 0)
        return none;
    if (auto it = m_copies.find(key); it != m_copies.end()) {
        it->second.used = true;
        return it->second;
    }
    Copy c;
    c.used = true;
    // Only where the picture shows: a text or button layer of the header's
    // size is mostly transparent.
    const QRect crop = opaqueBounds(picture);
    if (!crop.isEmpty()) {
        c.origin = crop.topLeft();
        const Bitmap part = crop == picture.rect() ? picture : picture.copy(crop);
        c.picture = ReduceArea(part, std::max(1, qRound(crop.width() * m_scale)),
                               std::max(1, qRound(crop.height() * m_scale)));
    }
    return m_copies.emplace(key, std::move(c)).first->second;
}

void ScaledPreview::sync(const LayeredBitmap& stack, LayeredBitmap& mirror, QSize surface, QPoint origin)
{
    const int n = stack.layerCount();
    // A mirror whose size or layer count differs is rebuilt with empty layers; a rebuilt layers or
    // overlay mirror holds no frozen ranges, so m_frozen is reset.
    if (mirror.size() != surface || mirror.layerCount() != n) {
        mirror = LayeredBitmap(surface.width(), surface.height());
        for (int i = 0; i < n; ++i)
            mirror.addLayer(Bitmap());
        if (&mirror != &m_text)
            m_frozen = -1;
    }
    for (int i = 0; i < n; ++i) {
        // The setters leave what is already so alone: pictures composed
        // ahead stay while nothing they hold changed.
        const bool shown = stack.layerVisible(i) && stack.layerOpacity(i) > 0;
        mirror.setLayerVisible(i, shown);
        if (!shown) {
            if (!mirror.layerBitmap(i).isEmpty())
                mirror.replaceBitmap(i, Bitmap());
            continue;
        }
        mirror.setLayerOpacity(i, stack.layerOpacity(i));
        mirror.setBlendOperation(i, stack.blendOperation(i));
        const Copy& c = copyOf(stack.layerBitmap(i));
        // The bitmap is swapped only when the cache keys differ, so frozen ranges stay while
        // nothing in them changed.
        if (mirror.layerBitmap(i).image().cacheKey() != c.picture.image().cacheKey())
            mirror.replaceBitmap(i, c.picture);
        // At scale 0.5, offset (101,40) plus crop origin (20,0) gives (121,40), which lands at
        // (61,20).
        const QPoint at = origin + stack.layerOffset(i) + c.origin;
        mirror.setLayerOffset(i, QPoint(scaled(at.x()), scaled(at.y())));
    }
}

void ScaledPreview::syncAll(const Document& document, const LayeredBitmap* textOverlay, QSize surface)
{
    sync(document.DocumentLayers, m_layers, surface);
    // Without a text overlay, any text mirror left from before is dropped.
    sync(document.overlay(), m_overlay, surface);
    // The designer's stack lies on its canvas, which is the header on the
    // newer pages.
    if (textOverlay)
        sync(*textOverlay, m_text, surface, textCanvas(document.layout()).topLeft());
    else if (m_text.layerCount() > 0)
        m_text = LayeredBitmap();
}

void ScaledPreview::compose(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay,
                            const QRect& clipIn)
{
    const QSize size = surfaceSize(document.layout().preview);
    QRect clip = clipIn;
    if (surface.size() != size) {
        surface = Bitmap(size.width(), size.height());
        clip = QRect();
    }
    const bool whole = clip.isNull();
    // Only a whole composition clears the used flags and prunes afterwards; a clipped one keeps
    // every cached copy.
    if (whole)
        for (auto& [key, copy] : m_copies)
            copy.used = false;
    syncAll(document, textOverlay, size);
    if (whole)
        std::erase_if(m_copies, [](const auto& entry) { return !entry.second.used; });

    const Pixel page = document.layout().pageColor;
    if (whole) {
        surface.fill(page);
    } else {
        clip = clip.intersected(surface.rect());
        if (clip.isEmpty())
            return;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            std::fill_n(surface.row(y) + clip.left(), clip.width(), page);
    }
    DrawStack(m_layers, surface, 0, 0, clip);
    DrawStack(m_overlay, surface, 0, 0, clip);
    if (textOverlay) {
        // The header window is scaled with toSurface so the text clip matches the reduced surface.
        const QRect shown = (whole ? surface.rect() : clip) & toSurface(document.layout().headerWindow);
        if (!shown.isEmpty())
            DrawStack(m_text, surface, 0, 0, shown);
    }
}

// Returns the layer's area on the reduced surface; it may create and cache a copy.
QRect ScaledPreview::layerArea(const Document& document, int index)
{
    const LayeredBitmap& stack = document.DocumentLayers;
    if (!stack.isValidIndex(index))
        return QRect();
    const Copy& c = copyOf(stack.layerBitmap(index));
    if (c.picture.isEmpty())
        return QRect();
    const QPoint at = stack.layerOffset(index) + c.origin;
    return QRect(QPoint(scaled(at.x()), scaled(at.y())), c.picture.size());
}

bool ScaledPreview::freezeAround(const Document& document, int index)
{
    const QSize size = surfaceSize(document.layout().preview);
    // Both mirrors are synced first so that the frozen ranges hold the current pictures and
    // offsets; returns whether any range is held.
    sync(document.DocumentLayers, m_layers, size);
    sync(document.overlay(), m_overlay, size);
    m_layers.freezeAround(index);
    m_overlay.freezeAround(m_overlay.layerCount() - 1);
    m_frozen = index;
    return m_layers.frozenRangeCount() > 0 || m_overlay.frozenRangeCount() > 0;
}

bool ScaledPreview::releaseRanges()
{
    const bool held = m_layers.frozenRangeCount() > 0 || m_overlay.frozenRangeCount() > 0;
    m_layers.releaseRanges();
    m_overlay.releaseRanges();
    m_frozen = -1;
    return held;
}

qint64 ScaledPreview::copyBytes() const
{
    qint64 bytes = 0;
    for (const auto& [key, copy] : m_copies)
        bytes += qint64(copy.picture.width()) * copy.picture.height() * qint64(sizeof(Pixel));
    return bytes;
}

// A one-off preview whose cached copies and mirrors are discarded when it returns.
Bitmap composeScaledPreview(const Document& document, double scale, const LayeredBitmap* textOverlay)
{
    ScaledPreview preview(scale);
    Bitmap surface;
    preview.compose(document, surface, textOverlay);
    return surface;
}

} // namespace corvane
