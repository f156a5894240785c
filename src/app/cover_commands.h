#pragma once

// What the cover photo and avatar commands of the main window do to the
// document. The window asks the user, calls these, and refreshes its widgets.

#include "app/document.h"
#include "imaging/progress.h"

#include <QSize>
#include <QString>

namespace corvane {

// ---------------------------------------------------------------- cover
// Loads a picture file as the cover photo at the cover position. A file that
// cannot be decoded leaves the document as it was and returns false with a
// message naming the file. On success: CoverFileName is the file name,
// CoverFromTemplate is cleared. With `progress` the reading reports how far
// it has come; when it answers false the reading stops with WorkCancelled and
// the document stays as it was (the same for the reload and resizes below).
bool loadCover(Document& doc, const QString& path, QString* error, const Progress& progress = {});

// "Reload": from the open template's cover member when the cover came from a
// template, otherwise from `lastFile`. The position stays.
enum class ReloadOutcome { Reloaded, Missing, Failed };
ReloadOutcome reloadCover(Document& doc, const QString& lastFile, QString* error, const Progress& progress = {});
// The message for a reload whose file is gone.
QString missingReloadMessage(const QString& path);

// "Clear": a transparent cover of the cover size at the cover position.
void clearCoverPhoto(Document& doc);

// "Resize...": the cover goes to the cover position and is resampled to the
// asked size (fitted inside it with keepAspect).
QSize resizeCover(Document& doc, QSize wanted, bool keepAspect, const Progress& progress = {});

// "Scale To Fit": the cover is resampled by the smaller of the ratios between
// the layer space (the preview surface) and its sides, up or down, and put at
// the cover position.
QSize scaleCoverToFit(Document& doc);
QSize scaleToFitSize(QSize cover, QSize space);

void resetCoverPosition(Document& doc);

enum class Turn { FlipVertical, FlipHorizontal, Clockwise, CounterClockwise };
// Flips and quarter turns of the cover in place of the picture; the position
// stays.
void turnCover(Document& doc, Turn turn);

// ---------------------------------------------------------------- avatar
// "Slice From Cover Photo": the composed visible layers under the avatar
// become the avatar (and its unfiltered copy). Clears
// AvatarFromTemplate.
void sliceAvatar(Document& doc);
// "Generate From File": the avatar dialog's window (avatar size) becomes the
// avatar and its unfiltered copy, all four channels. Clears AvatarFromTemplate.
void avatarFromPicture(Document& doc, const Bitmap& window);
// "Clear" of the avatar.
void clearAvatarImage(Document& doc);
// Flips and quarter turns of the shown avatar (the unfiltered copy stays).
void turnAvatar(Document& doc, Turn turn);
// "Remove All Filters": the avatar as last made (read again from the open
// template when it came from there and the template holds it).
void restoreAvatar(Document& doc);

} // namespace corvane
