#pragma once

// What the layer commands of the main window do to the document. The window
// asks the user, calls these, and refreshes its widgets from the document.

#include "app/document.h"
#include "imaging/progress.h"
#include "imaging/picture_ops.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace corvane {

// "Import From File": a new image layer from the file at the cover position,
// named after the file name; returns its index, or -1 (document unchanged)
// when the picture cannot be read. With `progress` the reading reports how
// far it has come and stops with WorkCancelled (document unchanged) when it
// answers false.
int importLayer(Document& doc, const QString& path, QString* error, const Progress& progress = {});

// A layer name the document does not use yet (letter case ignored, as the
// template's picture members are named after the layers): `base`, else
// "base 2", "base 3", ...
QString uniqueLayerName(const Document& doc, const QString& base);

// Where a new designed layer (a social button, a QR code) of `size` lands so
// that it is seen: inside the exported header, clear of the avatar frame,
// `kLandingMargin` pixels from both. It is centred in the part of the header
// right of the frame (the wider side); when it does not fit there, in the
// part below the frame; a picture too large for both is centred in the header.
constexpr int kLandingMargin = 8;
QPoint landingPosition(const ProfileLayout& layout, QSize size);
// The offset of a new layer with this picture: its pixels that are not
// transparent land at their landingPosition.
QPoint landingOffset(const ProfileLayout& layout, const Bitmap& picture);

// A picture made by a designer (the social button) as a new image layer at
// its landingOffset, named `base` made unique, with its entry; returns its
// index.
int insertDesignedLayer(Document& doc, const Bitmap& picture, const QString& base);

// True for the picture files a drop on the window accepts (".bmp", ".png",
// ".jpg", ".gif", ".jpeg", ASCII letter case ignored).
bool isDroppablePicture(const QString& path);
// Files dropped on the window: every droppable picture becomes an image layer
// at (0,0) named after its file; other files are skipped. When a picture
// cannot be decoded, the pictures before it are still added, those after it
// are not read, and `error` names it (it is empty when every picture was
// read). Returns the number of layers added. With `progress`, the bytes read
// of all the pictures are reported; WorkCancelled (nothing added) when it
// answers false.
int dropFiles(Document& doc, const QStringList& paths, QString* error, const Progress& progress = {});

// "Delete Layer": the first delete hides the layer and marks its entry
// deleted; deleting a deleted entry removes layer and entry.
enum class DeleteOutcome { Nothing, Trashed, Removed };
DeleteOutcome deleteLayer(Document& doc, int index);

// "Restore Layer" of a deleted entry: the entry becomes a text entry when the
// text settings hold an element of the layer's name, an image entry
// otherwise, and the layer is shown again. Returns the new kind, or
// DeletedLayer when the entry was not deleted (nothing done).
LayerKind restoreLayer(Document& doc, int index);

// "Duplicate Layer": a copy at (0,0) with an empty name, the same opacity and
// caption and icon, checked when the layer is visible. The copy of a text
// layer is named as a new text layer (newTextLayerName) and gets a copy of
// the original's settings element under that name. Returns the new index.
int duplicateLayer(Document& doc, int index);

// Move one step back ("Up", never below the cover) or forward ("Down").
// Return the entry's new index, or -1 when nothing moved.
int moveLayerUp(Document& doc, int index);
int moveLayerDown(Document& doc, int index);

void flipLayer(Document& doc, int index, bool vertical);
// Replaces the layer's picture by `picture`; the top-left corner stays.
void replaceLayerPicture(Document& doc, int index, const Bitmap& picture);

// "Resize": resamples the layer to resizeTarget; `progress` as for the import.
QSize resizeLayer(Document& doc, int index, QSize wanted, bool keepAspect, const Progress& progress = {});

void resetLayerPosition(Document& doc, int index);

// The Ctrl + left-button drag on the preview. A move is a drag step when
// Ctrl and the left button are held and the selected entry exists and is
// ticked; the layer then moves by the distance since the last point, and the
// stacks keep pre-composed copies around it. Any other move releases them.
class PreviewDrag {
public:
    // Button press: the last point, whatever the button.
    void press(QPoint p) { m_last = p; }
    // Returns true when the move was a drag step.
    bool move(Document& doc, int selected, bool ctrl, bool leftButton, QPoint p);
    QPoint lastPoint() const { return m_last; }
    // Whether steps pre-compose the document's stacks (the default): off for
    // a preview that is not drawn from those stacks (a reduced one keeps
    // its own).
    void setComposeAhead(bool on) { m_composeAhead = on; }
    // Whether the last move composed the copies anew: a preview composed
    // before then may round differently where the copies lie, so it is
    // composed whole once more.
    bool composedAhead() const { return m_composedAhead; }
    // Ends the drag (the button released, or a move that is no drag step):
    // releases the copies. True when a preview may have been drawn with
    // them since the last whole composition, which may round differently
    // from the layers drawn one by one: the caller composes it whole again.
    bool finish(Document& doc);
    // Whether the last move ended a drag that way (see finish).
    bool ended() const { return m_ended; }

private:
    QPoint m_last;
    int m_frozen = -1; // the layer the stack keeps pre-composed copies around
    bool m_composeAhead = true;
    bool m_composedAhead = false;
    bool m_ended = false;
};

// Arrow-key moves of a layer. Moves of the same layer, each within kRunMs of
// the one before and with no other step of the history between them, are one
// run: one step of the history named `stepName`, from where the run began to
// where it is now.
class LayerNudge {
public:
    static constexpr qint64 kRunMs = 1000;
    // The move an arrow key asks for: 1 pixel, 10 with Shift; none for other keys.
    static QPoint arrowStep(int key, Qt::KeyboardModifiers modifiers);
    // Moves layer `index` by `delta`; `nowMs` reads a steady clock. False
    // when there is no such layer or no distance.
    bool move(Document& doc, int index, QPoint delta, qint64 nowMs, const QString& stepName);

private:
    int m_index = -1;
    QPoint m_start, m_moved;
    qint64 m_last = 0;
    bool m_kept = false; // the run's step is the history's current step
    int m_historyIndex = -1, m_historyCount = -1;
};

} // namespace corvane
