/*
 * Applies the main window's layer commands to a Document: it imports and drops pictures as image
 * layers, names and places new layers, and deletes, restores, duplicates, moves, flips, resizes
 * and repositions layers. Index 0 is handled as the cover: deleting and moving refuse it, and
 * replacing its picture goes through setCover. PreviewDrag moves the selected layer during a Ctrl
 * + left-button drag, and while it does, the document's layer stack and overlay keep frozen
 * pre-composed ranges until finish releases them. LayerNudge joins quick arrow-key moves of one
 * layer into a single history step by undoing the run's step and applying it again with the whole
 * distance.
 */
#include "app/layer_commands.h"

#include "app/document_history.h"

#include "app/text_commands.h"
#include "app/qr_commands.h"
#include "imaging/resample.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace corvane {

// Returns -1 when readPicture yields an empty bitmap; otherwise the layer takes the file name
// without its folder as both name and caption, full opacity, at the layout's cover position.
int importLayer(Document& doc, const QString& path, QString* error, const Progress& progress)
{
    const Bitmap picture = readPicture(path, error, progress);
    if (picture.isEmpty())
        return -1;
    const QString name = QFileInfo(path).fileName();
    const int index = doc.addLayer(picture, doc.layout().coverPosition, 255, name, name, ImageLayer);
    return index;
}

// Compares case-insensitively against every layer name and counts up from 2; with "logo" and "Logo
// 2" in use, base "Logo" gives "Logo 3".
QString uniqueLayerName(const Document& doc, const QString& base)
{
    const auto used = [&](const QString& name) {
        for (int i = 0; i < doc.layerCount(); ++i)
            if (doc.DocumentLayers.layerName(i).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QString name = base;
    for (int n = 2; used(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    return name;
}

namespace {

// The parts of the exported header beside the avatar frame, margins taken
// off: right of it (the wider side), and below it.
std::array<QRect, 2> landingAreas(const ProfileLayout& l)
{
    // The header shrinks by the margin and the frame grows by it, so an area starting just past f
    // keeps the margin from the frame; header (0,0)-(999,299) with margin 8 gives h =
    // (8,8)-(991,291), and a frame whose right edge is 119 gives a right area starting at x = 128.
    const QRect h = l.exportedHeader.adjusted(kLandingMargin, kLandingMargin, -kLandingMargin, -kLandingMargin);
    const QRect f = l.avatarFrame.adjusted(-kLandingMargin, -kLandingMargin, kLandingMargin, kLandingMargin);
    // The right area takes the full height of h and the lower one its full width, so the two
    // overlap in the header's lower-right part.
    return {QRect(QPoint(f.right() + 1, h.top()), h.bottomRight()),
            QRect(QPoint(h.left(), f.bottom() + 1), h.bottomRight())};
}

QPoint centredIn(const QRect& area, QSize size)
{
    // When size is larger than the area the difference is negative and the result lies above or
    // left of the area's corner: an area 100 wide and a size 120 wide give x - 10.
    return area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

} // namespace

QPoint landingPosition(const ProfileLayout& layout, QSize size)
{
    // The area right of the frame is tried first, then the one below it; the first that holds the
    // whole size wins.
    for (const QRect& area : landingAreas(layout))
        if (size.width() <= area.width() && size.height() <= area.height())
            return centredIn(area, size);
    // This fallback ignores the margins and the frame, and the layer may overhang the header.
    return centredIn(layout.exportedHeader, size);
}

// A 200x100 picture whose opaque pixels span 60x40 from (50,20) is placed as a 60x40 block, and
// the offset is moved back by (50,20) so those pixels start at the landing point; a wholly
// transparent picture is placed by its full rect.
QPoint landingOffset(const ProfileLayout& layout, const Bitmap& picture)
{
    // What is seen of the picture lands; its transparent margins do not count.
    QRect ink = opaqueBounds(picture);
    if (ink.isEmpty())
        ink = picture.rect();
    return landingPosition(layout, ink.size()) - ink.topLeft();
}

int insertDesignedLayer(Document& doc, const Bitmap& picture, const QString& base)
{
    const QString name = uniqueLayerName(doc, base);
    return doc.addLayer(picture, landingOffset(doc.layout(), picture), 255, name, name, ImageLayer);
}

bool isDroppablePicture(const QString& path)
{
    // Only a suffix is compared, so "a.PNG" matches ".png"; every listed extension is lowercase
    // ASCII.
    static const char* const kinds[] = {".bmp", ".png", ".jpg", ".gif", ".jpeg"};
    for (const char* k : kinds) {
        const QString ext = QString::fromLatin1(k);
        if (path.size() < ext.size())
            continue;
        // Only ASCII letters match regardless of case.
        bool same = true;
        for (int i = 0; i < ext.size() && same; ++i) {
            const char16_t c = path.at(path.size() - ext.size() + i).unicode();
            // Only A-Z are lowered, by adding 32; any other character must equal the extension's
            // character exactly.
            const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            same = lower == ext.at(i).unicode();
        }
        if (same)
            return true;
    }
    return false;
}

int dropFiles(Document& doc, const QStringList& paths, QString* error, const Progress& progress)
{
    struct Read {
        QString name;
        Bitmap picture;
    };
    // Each file counts at least one byte, so an empty or unreadable file is still a step, and
    // total is above zero whenever a droppable path exists.
    qint64 total = 0;
    for (const QString& path : paths)
        if (isDroppablePicture(path))
            total += std::max<qint64>(1, QFileInfo(path).size());
    qint64 before = 0; // bytes of the pictures read before this one
    std::vector<Read> pictures;
    if (error)
        error->clear();
    for (const QString& path : paths) {
        if (!isDroppablePicture(path))
            continue;
        const qint64 size = std::max<qint64>(1, QFileInfo(path).size());
        Progress part;
        if (progress)
            part = [&](qint64 done, qint64) { return progress(before + std::min(done, size), total); };
        // error is handed straight to the reader, so after a failed read it holds that file's
        // message.
        Bitmap b = readPicture(path, error, part);
        before += size;
        if (b.isEmpty())
            break; // the pictures before it are kept
        pictures.push_back({QFileInfo(path).fileName(), std::move(b)});
    }
    // Layers are added only after the reading loop, so the document stays untouched while files
    // are read and if readPicture leaves by an exception.
    for (const Read& r : pictures)
        doc.addLayer(r.picture, QPoint(0, 0), 255, r.name, r.name, ImageLayer);
    return int(pictures.size());
}

DeleteOutcome deleteLayer(Document& doc, int index)
{
    // Index 0, the cover, and indices out of range are never deleted.
    if (index <= 0 || index >= doc.layerCount())
        return DeleteOutcome::Nothing;
    // The first delete only marks and hides, so the layer keeps its picture and place and
    // restoreLayer can bring it back.
    if (doc.entry(index).icon != DeletedLayer) {
        doc.setEntryIcon(index, DeletedLayer);
        doc.setLayerVisible(index, false);
        return DeleteOutcome::Trashed;
    }
    doc.removeLayer(index);
    dropUnusedQrCodes(doc); // a later layer of the same name is no QR code
    return DeleteOutcome::Removed;
}

LayerKind restoreLayer(Document& doc, int index)
{
    if (!doc.DocumentLayers.isValidIndex(index) || doc.entry(index).icon != DeletedLayer)
        return DeletedLayer;
    // The kind is chosen by whether text settings exist under the layer's name; the layer is shown
    // again even if it was hidden before it was deleted.
    const LayerKind kind = doc.hasTextSettings(doc.DocumentLayers.layerName(index)) ? TextLayer : ImageLayer;
    doc.setEntryIcon(index, kind);
    doc.setLayerVisible(index, true);
    return kind;
}

int duplicateLayer(Document& doc, int index)
{
    if (!doc.DocumentLayers.isValidIndex(index))
        return -1;
    const LayerEntry e = doc.entry(index);
    const LayeredBitmap& s = doc.DocumentLayers;
    const bool visible = s.layerVisible(index);
    const Bitmap copy = s.layerBitmap(index).copy();
    // A text layer's copy is named as new text layers are, so that its
    // settings stay its own wherever it moves (an empty name would read
    // "Layer" + its place), and takes a copy of the original's settings.
    const bool text = e.kind() == TextLayer;
    // Copies of other layers get an empty name.
    const QString name = text ? newTextLayerName(doc) : QString();
    XmlElement settings;
    if (const XmlElement* original = text ? textLayerSettings(doc, index) : nullptr)
        settings = *original;
    // The copy shows exactly when the original does, and its tick says so.
    const int added = doc.addLayer(copy, QPoint(0, 0), s.layerOpacity(index), name, e.caption, e.icon, visible);
    // Only a settings element that was copied is stored, renamed to the copy's name, so the
    // original's element keeps its own name.
    if (!settings.name.isEmpty()) {
        settings.name = name.toUtf8();
        doc.TextSettingsTree.root.addChild(std::move(settings));
    }
    return added;
}

int moveLayerUp(Document& doc, int index)
{
    // Index 1 cannot go up because index 0 is the cover; index 3 moves to 2.
    if (index <= 1 || index >= doc.layerCount())
        return -1;
    doc.moveLayer(index, index - 1);
    return index - 1;
}

int moveLayerDown(Document& doc, int index)
{
    // The last layer cannot go down, and index 0 is refused.
    if (index < 1 || index >= doc.layerCount() - 1)
        return -1;
    doc.moveLayer(index, index + 1);
    return index + 1;
}

void flipLayer(Document& doc, int index, bool vertical)
{
    if (!doc.DocumentLayers.isValidIndex(index))
        return;
    Bitmap& b = doc.DocumentLayers.layerBitmapForEdit(index);
    if (vertical)
        b.flipVertical();
    else
        b.flipHorizontal();
}

void replaceLayerPicture(Document& doc, int index, const Bitmap& picture)
{
    if (!doc.DocumentLayers.isValidIndex(index) || picture.isEmpty())
        return;
    // The cover goes through setCover rather than a direct bitmap swap; an empty picture or a bad
    // index changes nothing.
    if (index == 0)
        doc.setCover(picture);
    else
        doc.DocumentLayers.replaceBitmap(index, picture);
}

QSize resizeLayer(Document& doc, int index, QSize wanted, bool keepAspect, const Progress& progress)
{
    if (!doc.DocumentLayers.isValidIndex(index))
        return {};
    const Bitmap& now = doc.DocumentLayers.layerBitmap(index);
    const QSize size = resizeTarget(now.size(), wanted, keepAspect);
    // resampleFine finishes before the stack is changed, so now still refers to the live bitmap
    // while it is read.
    replaceLayerPicture(doc, index, resampleFine(now, size, progress));
    return size;
}

void resetLayerPosition(Document& doc, int index)
{
    if (doc.DocumentLayers.isValidIndex(index))
        doc.DocumentLayers.setLayerOffset(index, QPoint(0, 0));
}

bool PreviewDrag::finish(Document& doc)
{
    // Read before releasing, because releasing clears the counts; resetting m_frozen makes the
    // next drag step freeze again.
    const bool held = doc.DocumentLayers.frozenRangeCount() > 0 || doc.PreviewOverlay.frozenRangeCount() > 0;
    doc.DocumentLayers.releaseRanges();
    doc.PreviewOverlay.releaseRanges();
    m_frozen = -1;
    return held;
}

bool PreviewDrag::move(Document& doc, int selected, bool ctrl, bool leftButton, QPoint p)
{
    LayeredBitmap& layers = doc.DocumentLayers;
    const bool step = ctrl && leftButton && layers.isValidIndex(selected) && doc.entry(selected).checked;
    // Both flags describe only this call, so they are cleared before anything else.
    m_composedAhead = false;
    m_ended = false;
    if (!step) {
        m_ended = finish(doc);
        return false;
    }
    const QPoint at = layers.layerOffset(selected);
    // Without composing ahead, only the offset moves and nothing is frozen.
    if (!m_composeAhead) {
        layers.setLayerOffset(selected, at + (p - m_last));
        m_last = p;
        return true;
    }
    // The overlay's big layers never change during a drag; only the small
    // avatar on top stays live.
    LayeredBitmap& overlay = doc.overlay();
    // The overlay is frozen once per drag, around its top layer.
    if (overlay.frozenRangeCount() == 0) {
        overlay.freezeAround(overlay.layerCount() - 1);
        m_composedAhead = overlay.frozenRangeCount() > 0;
    }
    const int held = layers.frozenRangeCount();
    // The stack is frozen again when the selection changed or no range is held; m_composedAhead
    // turns true when ranges were replaced or newly made.
    if (m_frozen != selected || held == 0) {
        layers.freezeAround(selected);
        m_frozen = selected;
        m_composedAhead = m_composedAhead || held > 0 || layers.frozenRangeCount() > 0;
    }
    // The layer moves by the pointer's travel since the last point: last (10,10) and p (13,8)
    // shift it by (3,-2).
    layers.setLayerOffset(selected, at + (p - m_last));
    m_last = p;
    return true;
}

QPoint LayerNudge::arrowStep(int key, Qt::KeyboardModifiers modifiers)
{
    const int d = modifiers.testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: return QPoint(-d, 0);
    case Qt::Key_Right: return QPoint(d, 0);
    case Qt::Key_Up: return QPoint(0, -d);
    case Qt::Key_Down: return QPoint(0, d);
    default: return QPoint();
    }
}

bool LayerNudge::move(Document& doc, int index, QPoint delta, qint64 nowMs, const QString& stepName)
{
    if (!doc.DocumentLayers.isValidIndex(index) || delta.isNull())
        return false;
    DocumentHistory& history = doc.history();
    // A run goes on only for the same layer, within kRunMs, while its step is still current, the
    // history's index and count are unchanged, and the layer still sits where the run put it.
    const bool goesOn = m_kept && index == m_index && nowMs - m_last <= kRunMs && history.index() == m_historyIndex &&
                        history.count() == m_historyCount &&
                        doc.DocumentLayers.layerOffset(index) == m_start + m_moved;
    if (goesOn) {
        history.undo(); // the run's step is made anew with the whole distance
    } else {
        m_index = index;
        m_start = doc.DocumentLayers.layerOffset(index);
        m_moved = QPoint();
    }
    // From a start of (5,5), a first Right sets (6,5); a second within 1000 ms undoes to (5,5),
    // m_moved becomes (2,0), and one step sets (7,5).
    m_moved += delta;
    const int before = history.index();
    history.apply(stepName, [&] { doc.DocumentLayers.setLayerOffset(index, m_start + m_moved); });
    // If apply added no step, m_kept is false, so the next move starts a new run rather than
    // undoing an unrelated step.
    m_kept = history.index() != before;
    m_historyIndex = history.index();
    m_historyCount = history.count();
    m_last = nowMs;
    return true;
}

} // namespace corvane
