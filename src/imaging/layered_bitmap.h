#pragma once

#include "imaging/bitmap.h"
#include "imaging/blend.h"
#include "imaging/drag_compose.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// An ordered stack of layers over a fixed width and height; index 0 is the
// bottom. A layer's bitmap is owned by the stack or referenced (owned by the
// caller, who keeps it alive while the layer exists).
//
// The stack can keep pre-composed pictures of the layers below and above one
// layer (freezeAround) so that moving that layer repaints in constant time.
// Any change that could make such a picture stale discards it: changing a
// layer's operation, visibility, opacity, position or pixels discards the
// range holding it; adding, removing or reordering layers discards all.
// Writes to a bitmap through any path (also a referenced one) are noticed,
// so a stale picture is never drawn.
class LayeredBitmap {
public:
    LayeredBitmap() = default;
    LayeredBitmap(int width, int height) : m_width(width), m_height(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    QSize size() const { return QSize(m_width, m_height); }
    QRect rect() const { return QRect(0, 0, m_width, m_height); }
    int layerCount() const { return int(m_layers.size()); }
    bool isValidIndex(int i) const { return i >= 0 && i < layerCount(); }

    // Adds an owned layer on top; returns its index.
    int addLayer(const Bitmap& bitmap, QPoint offset = {}, int opacity = 255, const QString& name = {});
    // Adds a layer referencing a bitmap owned elsewhere.
    int addReferencedLayer(Bitmap* bitmap, QPoint offset = {}, int opacity = 255, const QString& name = {});
    void insertLayer(int index, const Bitmap& bitmap, QPoint offset = {}, int opacity = 255, const QString& name = {});
    void insertReferencedLayer(int index, Bitmap* bitmap, QPoint offset = {}, int opacity = 255,
                               const QString& name = {});
    void removeLayer(int index);
    void moveLayer(int from, int to);
    void clear();
    // Replaces a layer's picture (the layer then owns it).
    void replaceBitmap(int index, const Bitmap& bitmap);

    bool isOwned(int index) const;
    const Bitmap& layerBitmap(int index) const;
    // Writable access to a layer's pixels; discards the range holding it.
    Bitmap& layerBitmapForEdit(int index);

    // The name; an empty name reads "Layer" + (index + 1).
    QString layerName(int index) const;
    QString layerRawName(int index) const;
    void setLayerName(int index, const QString& name);

    QPoint layerOffset(int index) const;
    void setLayerOffset(int index, QPoint offset);
    int layerOpacity(int index) const;
    void setLayerOpacity(int index, int opacity);
    bool layerVisible(int index) const;
    void setLayerVisible(int index, bool visible);
    BlendOperation blendOperation(int index) const;
    void setBlendOperation(int index, BlendOperation op);
    // Whether every pixel of the layer's picture is opaque (cached until
    // the picture changes).
    bool layerFullyOpaque(int index) const;

    // ---- pre-composed ranges
    // Pre-composes the layers below and the layers above `index`.
    void freezeAround(int index);
    // Pre-composes only the layers below `index`. A flattened picture of the
    // stack then has the same bytes as one composed layer by layer (the
    // range is its bottom, set as it was made); a range above is laid over
    // what lies below it as one picture, which rounds differently.
    void freezeBelow(int index);
    // Drops every pre-composed picture.
    void releaseRanges();
    // Number of pre-composed pictures currently valid.
    int frozenRangeCount() const;

    // Used by the composition routines.
    // A range's picture holds only the rows and columns of the stack where
    // the range is not transparent: `area`, in stack coordinates (empty when
    // the whole range is transparent).
    struct Range {
        int first = 0, last = -1;
        QRect area;
        Bitmap picture;
        std::vector<qint64> keys; // cache keys of the layers' pixels when made
        bool opaque = false;      // every pixel of the picture is opaque
        // The range above a dragged layer: its rows by alpha (shared by
        // copies of the stack, never changed once made).
        std::shared_ptr<const AlphaRuns> runs;
    };
    const std::vector<Range>& ranges() const;

private:
    struct Layer {
        Bitmap owned;
        Bitmap* ref = nullptr;
        QString name;
        QPoint offset;
        int opacity = 255;
        bool visible = true;
        BlendOperation op = BlendOperation::Normal;
        mutable qint64 opaqueKey = 0;
        mutable bool opaque = false;
        const Bitmap& bitmap() const { return ref ? *ref : owned; }
    };
    void insertRaw(int index, Layer layer);
    Range composeRange(int first, int last) const;
    void discardRangeHolding(int index);
    void checkIndex(int index) const;

    int m_width = 0, m_height = 0;
    std::vector<Layer> m_layers;
    mutable std::vector<Range> m_ranges;
};

void SetBlendOperation(LayeredBitmap& stack, int index, BlendOperation op);

// Whether every pixel of b is opaque (an empty picture is not).
bool isFullyOpaque(const Bitmap& b);
// The smallest rectangle holding every pixel of b that is not transparent
// (alpha above 0); empty when there is none.
QRect opaqueBounds(const Bitmap& b);

// Composes the stack's visible layers onto target with the stack's top-left
// corner at (x, y); clip (in target coordinates) limits the touched pixels.
void DrawStack(const LayeredBitmap& stack, Bitmap& target, int x, int y, const QRect& clip = QRect());

// A new picture of rectangle r (stack coordinates; null for the whole stack)
// composed from layers first..last (last < 0: up to the top).
Bitmap FlattenStack(const LayeredBitmap& stack, const QRect& r = QRect(), int first = 0, int last = -1);

} // namespace corvane
