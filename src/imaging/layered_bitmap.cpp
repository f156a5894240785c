#include "imaging/layered_bitmap.h"

#include "imaging/compose_bands.h"
#include "imaging/mapped_bitmap.h"
#include "imaging/page_memory.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <stdexcept>

namespace corvane {

// ---------------------------------------------------------------- the stack

void LayeredBitmap::checkIndex(int index) const
{
    if (!isValidIndex(index))
        throw std::out_of_range("layer index out of range");
}

void LayeredBitmap::insertRaw(int index, Layer layer)
{
    index = std::clamp(index, 0, layerCount());
    m_layers.insert(m_layers.begin() + index, std::move(layer));
    releaseRanges();
}

int LayeredBitmap::addLayer(const Bitmap& bitmap, QPoint offset, int opacity, const QString& name)
{
    insertLayer(layerCount(), bitmap, offset, opacity, name);
    return layerCount() - 1;
}

int LayeredBitmap::addReferencedLayer(Bitmap* bitmap, QPoint offset, int opacity, const QString& name)
{
    insertReferencedLayer(layerCount(), bitmap, offset, opacity, name);
    return layerCount() - 1;
}

void LayeredBitmap::insertLayer(int index, const Bitmap& bitmap, QPoint offset, int opacity, const QString& name)
{
    Layer l;
    l.owned = bitmap;
    l.offset = offset;
    l.opacity = std::clamp(opacity, 0, 255);
    l.name = name;
    insertRaw(index, std::move(l));
}

void LayeredBitmap::insertReferencedLayer(int index, Bitmap* bitmap, QPoint offset, int opacity, const QString& name)
{
    if (!bitmap)
        throw std::invalid_argument("null layer bitmap");
    Layer l;
    l.ref = bitmap;
    l.offset = offset;
    l.opacity = std::clamp(opacity, 0, 255);
    l.name = name;
    insertRaw(index, std::move(l));
}

void LayeredBitmap::removeLayer(int index)
{
    checkIndex(index);
    m_layers.erase(m_layers.begin() + index);
    releaseRanges();
}

void LayeredBitmap::moveLayer(int from, int to)
{
    checkIndex(from);
    checkIndex(to);
    if (from == to)
        return;
    Layer l = std::move(m_layers[size_t(from)]);
    m_layers.erase(m_layers.begin() + from);
    m_layers.insert(m_layers.begin() + to, std::move(l));
    releaseRanges();
}

void LayeredBitmap::clear()
{
    m_layers.clear();
    releaseRanges();
}

void LayeredBitmap::replaceBitmap(int index, const Bitmap& bitmap)
{
    checkIndex(index);
    discardRangeHolding(index);
    Layer& l = m_layers[size_t(index)];
    l.ref = nullptr;
    l.owned = bitmap;
}

bool LayeredBitmap::isOwned(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].ref == nullptr;
}

const Bitmap& LayeredBitmap::layerBitmap(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].bitmap();
}

Bitmap& LayeredBitmap::layerBitmapForEdit(int index)
{
    checkIndex(index);
    discardRangeHolding(index);
    Layer& l = m_layers[size_t(index)];
    return l.ref ? *l.ref : l.owned;
}

QString LayeredBitmap::layerName(int index) const
{
    checkIndex(index);
    const QString& n = m_layers[size_t(index)].name;
    return n.isEmpty() ? QStringLiteral("Layer%1").arg(index + 1) : n;
}

QString LayeredBitmap::layerRawName(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].name;
}

void LayeredBitmap::setLayerName(int index, const QString& name)
{
    checkIndex(index);
    m_layers[size_t(index)].name = name;
}

QPoint LayeredBitmap::layerOffset(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].offset;
}

void LayeredBitmap::setLayerOffset(int index, QPoint offset)
{
    checkIndex(index);
    if (m_layers[size_t(index)].offset == offset)
        return;
    discardRangeHolding(index);
    m_layers[size_t(index)].offset = offset;
}

int LayeredBitmap::layerOpacity(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].opacity;
}

void LayeredBitmap::setLayerOpacity(int index, int opacity)
{
    checkIndex(index);
    opacity = std::clamp(opacity, 0, 255);
    if (m_layers[size_t(index)].opacity == opacity)
        return;
    discardRangeHolding(index);
    m_layers[size_t(index)].opacity = opacity;
}

bool LayeredBitmap::layerVisible(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].visible;
}

void LayeredBitmap::setLayerVisible(int index, bool visible)
{
    checkIndex(index);
    if (m_layers[size_t(index)].visible == visible)
        return;
    discardRangeHolding(index);
    m_layers[size_t(index)].visible = visible;
}

BlendOperation LayeredBitmap::blendOperation(int index) const
{
    checkIndex(index);
    return m_layers[size_t(index)].op;
}

void LayeredBitmap::setBlendOperation(int index, BlendOperation op)
{
    checkIndex(index);
    if (int(op) < 0 || int(op) >= kBlendOperationCount)
        return;
    if (m_layers[size_t(index)].op == op)
        return;
    discardRangeHolding(index);
    m_layers[size_t(index)].op = op;
}

void SetBlendOperation(LayeredBitmap& stack, int index, BlendOperation op) { stack.setBlendOperation(index, op); }

bool isFullyOpaque(const Bitmap& b)
{
    if (b.isEmpty())
        return false;
    const int w = b.width(), h = b.height();
    for (int y = 0; y < h; ++y) {
        const Pixel* p = b.row(y);
        uint32_t all = 0xFF;
        for (int x = 0; x < w; ++x)
            all &= p[x].a;
        if (all != 0xFF)
            return false;
    }
    return true;
}

QRect opaqueBounds(const Bitmap& b)
{
    int top = -1, bottom = -1, left = b.width(), right = -1;
    for (int y = 0; y < b.height(); ++y) {
        const Pixel* p = b.row(y);
        int x0 = 0;
        while (x0 < b.width() && p[x0].a == 0)
            ++x0;
        if (x0 == b.width())
            continue;
        int x1 = b.width() - 1;
        while (p[x1].a == 0)
            --x1;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool LayeredBitmap::layerFullyOpaque(int index) const
{
    checkIndex(index);
    const Layer& l = m_layers[size_t(index)];
    const qint64 key = l.bitmap().image().cacheKey();
    if (l.opaqueKey != key || key == 0) {
        l.opaque = isFullyOpaque(l.bitmap());
        l.opaqueKey = key;
    }
    return l.opaque;
}

// ---------------------------------------------------------------- ranges

void LayeredBitmap::discardRangeHolding(int index)
{
    std::erase_if(m_ranges, [index](const Range& r) { return index >= r.first && index <= r.last; });
}

void LayeredBitmap::releaseRanges() { m_ranges.clear(); }

const std::vector<LayeredBitmap::Range>& LayeredBitmap::ranges() const
{
    // A bitmap written since the range was made (through any path, also a
    // referenced bitmap) changes its cache key: such a range is dropped.
    std::erase_if(m_ranges, [this](const Range& r) {
        if (r.last >= layerCount())
            return true;
        for (int i = r.first; i <= r.last; ++i)
            if (m_layers[size_t(i)].bitmap().image().cacheKey() != r.keys[size_t(i - r.first)])
                return true;
        return false;
    });
    return m_ranges;
}

int LayeredBitmap::frozenRangeCount() const { return int(ranges().size()); }

LayeredBitmap::Range LayeredBitmap::composeRange(int first, int last) const
{
    Range r;
    r.first = first;
    r.last = last;
    // Cropped to where the range shows: transparent rows and columns
    // would only be skipped pixel by pixel on every repaint.
    const Bitmap whole = FlattenStack(*this, rect(), first, last);
    r.area = opaqueBounds(whole);
    r.picture = r.area == whole.rect() ? whole : whole.copy(r.area);
    for (int i = first; i <= last; ++i)
        r.keys.push_back(m_layers[size_t(i)].bitmap().image().cacheKey());
    r.opaque = isFullyOpaque(r.picture);
    return r;
}

void LayeredBitmap::freezeAround(int index)
{
    releaseRanges();
    if (!isValidIndex(index))
        return;
    std::vector<Range> made;
    if (index > 0)
        made.push_back(composeRange(0, index - 1));
    // Layers above composed with a special operation depend on what lies
    // below them, so such a range cannot be composed ahead.
    const int n = layerCount();
    bool aboveSimple = true;
    for (int i = index + 1; i < n; ++i)
        if (isSpecialOperation(m_layers[size_t(i)].op))
            aboveSimple = false;
    if (index + 1 < n && aboveSimple) {
        made.push_back(composeRange(index + 1, n - 1));
        made.back().runs = std::make_shared<const AlphaRuns>(made.back().picture);
    }
    m_ranges = std::move(made);
}

void LayeredBitmap::freezeBelow(int index)
{
    releaseRanges();
    if (isValidIndex(index) && index > 0)
        m_ranges.push_back(composeRange(0, index - 1));
}

// ---------------------------------------------------------------- composition

namespace {

enum class Kind { Set, Gamma, Linear, Special };

// A top-left corner in target coordinates. 64-bit: a layer may sit anywhere
// an int reaches, and the stack's position or the flattened rectangle is
// added to that.
struct Place {
    qint64 x = 0, y = 0;
};

// The part of a picture of `size` placed at `pos` that lies inside `clip`.
QRect overlap(Place pos, QSize size, const QRect& clip)
{
    return placedOverlap(pos.x, pos.y, size, clip);
}

struct DrawItem {
    const Bitmap* bitmap;
    Place pos; // top-left corner in target coordinates
    int opacity;
    Kind kind;
    BlendOperation op;
    bool opaque = false; // every pixel of the picture is opaque
};

// An opaque picture drawn at full opacity over the whole area replaces
// every pixel beneath it (GammaOver and LinearOver at alpha 255, and the
// set of the bottom layer, all copy the source): what lies below it need
// not be drawn at all.
void dropHiddenItems(std::vector<DrawItem>& items, const QRect& area)
{
    for (size_t k = items.size(); k-- > 1;) {
        const DrawItem& it = items[k];
        if (it.opaque && it.opacity >= 255 && it.kind != Kind::Special &&
            overlap(it.pos, it.bitmap->size(), area) == area) {
            items.erase(items.begin(), items.begin() + std::ptrdiff_t(k));
            return;
        }
    }
}

struct Target {
    uchar* bits;
    qsizetype stride;
    Pixel* row(int y) const { return reinterpret_cast<Pixel*>(bits + stride * y); }
};

void drawRows(const DrawItem& it, const Target& out, const QRect& clip, int y0, int y1)
{
    const QRect r = overlap(it.pos, it.bitmap->size(), clip);
    if (r.isEmpty())
        return;
    const int top = std::max(r.top(), y0), bottom = std::min(r.bottom() + 1, y1);
    const int n = r.width();
    const int sx = int(r.left() - it.pos.x);
    for (int y = top; y < bottom; ++y) {
        Pixel* d = out.row(y) + r.left();
        const Pixel* s = it.bitmap->row(int(y - it.pos.y)) + sx;
        switch (it.kind) {
        case Kind::Set: SetRow(d, s, n, it.opacity); break;
        case Kind::Gamma: GammaOverRow(d, s, n, it.opacity); break;
        case Kind::Linear: LinearOverRow(d, s, n, it.opacity); break;
        case Kind::Special: BlendOverRow(it.op, d, s, n, it.opacity); break;
        }
    }
}

// Runs the items over the clip rectangle, band by band (all items per band,
// so the destination rows stay in cache), bands spread across threads.
void runPlan(const std::vector<DrawItem>& items, Bitmap& out, const QRect& clip)
{
    if (items.empty() || clip.isEmpty())
        return;
    // Detach once here, not from several threads.
    const Target target{out.image().bits(), out.image().bytesPerLine()};
    const int band = bandRows(clip.width());
    parallelFor(clip.height(), chunkRows(clip, qint64(items.size())), [&](int b, int e) {
        for (int y0 = clip.top() + b; y0 < clip.top() + e; y0 += band) {
            const int y1 = std::min(y0 + band, clip.top() + e);
            for (const DrawItem& it : items)
                drawRows(it, target, clip, y0, y1);
        }
    });
}

Kind kindOf(BlendOperation op)
{
    if (op == BlendOperation::LinearBlend)
        return Kind::Linear;
    return isSpecialOperation(op) ? Kind::Special : Kind::Gamma;
}

} // namespace

namespace {

// What to draw for layers first..last placed at origin: pre-composed ranges
// stand for their layers, hidden and fully transparent layers are left out.
// With setFirst the first index of the range is set rather than laid over.
std::vector<DrawItem> planItems(const LayeredBitmap& stack, int first, int last, Place origin, bool setFirst)
{
    const auto& ranges = stack.ranges();
    std::vector<DrawItem> items;
    for (int i = first; i <= last;) {
        const bool set = setFirst && i == first;
        auto range = std::find_if(ranges.begin(), ranges.end(),
                                  [&](const LayeredBitmap::Range& rg) { return rg.first == i && rg.last <= last; });
        if (range != ranges.end()) {
            // A transparent range adds nothing, also as the set bottom of a
            // flattened picture (which starts transparent).
            if (!range->area.isEmpty())
                items.push_back({&range->picture, Place{origin.x + range->area.left(), origin.y + range->area.top()},
                                 255, set ? Kind::Set : Kind::Gamma, BlendOperation::Normal, range->opaque});
            i = range->last + 1;
            continue;
        }
        const int o = stack.layerOpacity(i);
        if (stack.layerVisible(i) && o != 0) {
            const BlendOperation op = stack.blendOperation(i);
            const QPoint offset = stack.layerOffset(i);
            items.push_back({&stack.layerBitmap(i), Place{origin.x + offset.x(), origin.y + offset.y()}, o,
                             set ? Kind::Set : kindOf(op), op, stack.layerFullyOpaque(i)});
        }
        ++i;
    }
    return items;
}

} // namespace

Bitmap FlattenStack(const LayeredBitmap& stack, const QRect& rIn, int first, int last)
{
    const QRect r = rIn.isNull() ? stack.rect() : rIn;
    if (r.width() <= 0 || r.height() <= 0)
        return Bitmap();
    // A large picture in pages mapped in one go; a small one (the preview
    // with a layer of a special mode, flattened at each repaint, or a drag's
    // pre-composed ranges) from the heap, which hands back the memory of the
    // one before: fresh pages for 550 x 350 pixels cost 1.3 ms here, some
    // fifty times the heap's.
    const size_t bytes = size_t(r.width()) * size_t(r.height()) * sizeof(Pixel);
    Bitmap out = bytes >= kLargeBlockBytes ? zeroedBitmap(r.size(), true) : Bitmap(r.width(), r.height());
    const int n = stack.layerCount();
    first = std::max(first, 0);
    last = last < 0 ? n - 1 : std::min(last, n - 1);
    std::vector<DrawItem> items = planItems(stack, first, last, Place{-qint64(r.left()), -qint64(r.top())}, true);
    dropHiddenItems(items, out.rect());
    runPlan(items, out, out.rect());
    return out;
}

void DrawStack(const LayeredBitmap& stack, Bitmap& target, int x, int y, const QRect& clip)
{
    QRect area = overlap(Place{x, y}, stack.size(), target.rect());
    if (!clip.isNull())
        area = area.intersected(clip);
    if (area.isEmpty())
        return;
    const int n = stack.layerCount();
    bool special = false;
    for (int i = 0; i < n && !special; ++i)
        special = stack.layerVisible(i) && isSpecialOperation(stack.blendOperation(i));
    if (special) {
        // The area lies on the stack, so its place in stack coordinates fits an int.
        const QRect onStack(int(area.left() - qint64(x)), int(area.top() - qint64(y)), area.width(), area.height());
        const Bitmap flat = FlattenStack(stack, onStack);
        runPlan({{&flat, Place{area.left(), area.top()}, 255, Kind::Gamma, BlendOperation::Normal}}, target, area);
        return;
    }
    if (drawAroundFrozenLayer(stack, target, x, y, area))
        return;
    std::vector<DrawItem> items = planItems(stack, 0, n - 1, Place{x, y}, false);
    dropHiddenItems(items, area);
    runPlan(items, target, area);
}

} // namespace corvane
