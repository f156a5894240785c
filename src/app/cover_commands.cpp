/*
 * Carries out the cover photo and avatar commands on a Document. Each function reads or builds a
 * Bitmap, puts it into layer 0 or the avatar fields, and sets the offsets and flags that go with
 * it. Pictures come either from files through readPicture or from PNG members of the open template
 * package, where an absent or undecodable member counts as an empty picture. Avatar changes mark
 * overlay layer 3 for edit so the preview takes up the new pixels.
 */
#include "app/cover_commands.h"

#include "app/layer_commands.h"
#include "template/png_member.h"

#include <QFileInfo>

namespace corvane {

namespace {

// Flips act on a copy of b, while quarter turns replace that copy with a rotated one whose width
// and height are swapped.
Bitmap turned(const Bitmap& b, Turn turn)
{
    Bitmap out = b;
    switch (turn) {
    case Turn::FlipVertical: out.flipVertical(); break;
    case Turn::FlipHorizontal: out.flipHorizontal(); break;
    case Turn::Clockwise: out = b.rotatedClockwise(); break;
    case Turn::CounterClockwise: out = b.rotatedCounterClockwise(); break;
    }
    return out;
}

// A member of the open template as a picture; empty when absent or unreadable.
Bitmap templatePicture(const Document& doc, const QString& member)
{
    const std::optional<QByteArray> data = doc.Package.ReadMember(member);
    if (!data)
        return {};
    try {
        // The text built here names the package and member for decoding errors, but a
        // TemplateError is swallowed into an empty picture, so callers test isEmpty instead of
        // catching.
        return decodePngMember(*data, QStringLiteral("\"%1\" member \"%2\"").arg(doc.Package.FileName(), member));
    } catch (const TemplateError&) {
        return {};
    }
}

} // namespace

bool loadCover(Document& doc, const QString& path, QString* error, const Progress& progress)
{
    // An empty picture means reading failed or was cancelled; returning before setCover leaves the
    // document as it was.
    const Bitmap picture = readPicture(path, error, progress);
    if (picture.isEmpty())
        return false;
    doc.setCover(picture);
    doc.DrawPreviewOverlay();
    doc.CoverFromTemplate = false;
    // Loading puts the cover at the layout's cover position, whereas reloading keeps whatever
    // offset the layer has.
    doc.DocumentLayers.setLayerOffset(0, doc.layout().coverPosition);
    doc.CoverFileName = QFileInfo(path).fileName();
    doc.PreviewOverlay.releaseRanges();
    return true;
}

QString missingReloadMessage(const QString& path)
{
    return QStringLiteral("Sorry... can't find the\n\"") + path + QStringLiteral("\"");
}

ReloadOutcome reloadCover(Document& doc, const QString& lastFile, QString* error, const Progress& progress)
{
    if (doc.CoverFromTemplate) {
        // A template's cover is its "Cover.png" member (older templates) or
        // else the cover layer's own picture.
        reportProgress(progress, 0, 2);
        // The second member is tried only when the first is absent or unreadable; the message
        // below names Cover.png in either case.
        Bitmap picture = templatePicture(doc, QStringLiteral("Cover.png"));
        if (picture.isEmpty())
            picture = templatePicture(doc, QStringLiteral("Cover Photo.png"));
        reportProgress(progress, 2, 2);
        if (picture.isEmpty()) {
            if (error)
                *error = missingReloadMessage(doc.Package.FileName() + QStringLiteral("/Cover.png"));
            return ReloadOutcome::Missing;
        }
        doc.setCover(picture);
        doc.DrawPreviewOverlay();
        return ReloadOutcome::Reloaded;
    }
    // A missing file gives Missing, while Failed is kept for a file that exists but yields no
    // picture.
    if (lastFile.isEmpty() || !QFileInfo::exists(lastFile)) {
        if (error)
            *error = missingReloadMessage(lastFile);
        return ReloadOutcome::Missing;
    }
    const Bitmap picture = readPicture(lastFile, error, progress);
    if (picture.isEmpty())
        return ReloadOutcome::Failed;
    doc.setCover(picture);
    doc.DrawPreviewOverlay();
    return ReloadOutcome::Reloaded;
}

void clearCoverPhoto(Document& doc)
{
    doc.clearCover();
}

QSize resizeCover(Document& doc, QSize wanted, bool keepAspect, const Progress& progress)
{
    // The offset is reset before the new pixels go in, so the resized cover starts at the layout's
    // cover position.
    const QSize size = resizeTarget(doc.cover().size(), wanted, keepAspect);
    Bitmap resized = resampleFine(doc.cover(), size, progress);
    doc.DocumentLayers.setLayerOffset(0, doc.layout().coverPosition);
    doc.setCover(resized);
    return size;
}

QSize scaleToFitSize(QSize cover, QSize space)
{
    // An empty cover is passed through unchanged, so resizeTarget never scales from a zero-sized
    // source.
    return cover.isEmpty() ? cover : resizeTarget(cover, space, true);
}

QSize scaleCoverToFit(Document& doc)
{
    const QSize size = scaleToFitSize(doc.cover().size(), doc.layout().preview);
    doc.DocumentLayers.setLayerOffset(0, doc.layout().coverPosition);
    doc.setCover(resampleFine(doc.cover(), size));
    return size;
}

void resetCoverPosition(Document& doc)
{
    doc.DocumentLayers.setLayerOffset(0, doc.layout().coverPosition);
}

void turnCover(Document& doc, Turn turn)
{
    // Flips edit layer 0's bitmap in place, and quarter turns build a new bitmap because they
    // change its size.
    if (turn == Turn::FlipVertical)
        doc.coverForEdit().flipVertical();
    else if (turn == Turn::FlipHorizontal)
        doc.coverForEdit().flipHorizontal();
    else
        doc.setCover(turned(doc.cover(), turn));
}

void sliceAvatar(Document& doc)
{
    // What the mock-up shows in the avatar's place, at the avatar's size
    // (a round layout shows the avatar smaller than its file).
    const QRect r = doc.layout().avatar;
    const QSize size = doc.layout().avatarSize();
    // The slice is the visible layers composed over the avatar rectangle; it is resampled only
    // when avatarSize differs from that rectangle's size.
    Bitmap slice = FlattenStack(doc.DocumentLayers, r);
    if (slice.size() != size)
        slice = resampleFine(slice, size);
    doc.setAvatar(slice);
    doc.AvatarFromTemplate = false;
}

void avatarFromPicture(Document& doc, const Bitmap& window)
{
    const QSize size = doc.layout().avatarSize();
    // A window of another size is cut or padded with transparency to the
    // avatar's; a square one for a round avatar is brought to its size.
    if (window.size() != size && doc.layout().roundAvatar && window.width() == window.height() && !window.isEmpty())
        doc.setAvatar(resampleFine(window, size));
    else
        doc.setAvatar(window.size() == size ? window : window.copy(QRect(QPoint(0, 0), size)));
    doc.AvatarFromTemplate = false;
}

void clearAvatarImage(Document& doc)
{
    doc.clearAvatar();
}

void turnAvatar(Document& doc, Turn turn)
{
    // Only AvatarImage turns; AvatarUnfiltered keeps the picture that restoreAvatar brings back.
    doc.AvatarImage = turned(doc.AvatarImage, turn);
    doc.PreviewOverlay.layerBitmapForEdit(3); // the overlay's copies of the avatar are stale
}

void restoreAvatar(Document& doc)
{
    // When the template lacks Avatar.png or it fails to decode, the unfiltered copy held in memory
    // is used instead.
    if (doc.AvatarFromTemplate) {
        const Bitmap fromTemplate = templatePicture(doc, QStringLiteral("Avatar.png"));
        if (!fromTemplate.isEmpty())
            doc.AvatarUnfiltered = fromTemplate;
    }
    doc.AvatarImage = doc.AvatarUnfiltered;
    doc.PreviewOverlay.layerBitmapForEdit(3);
}

} // namespace corvane
