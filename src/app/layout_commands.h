#pragma once

// Moving a design from one profile page to another ("Change Layout...").

#include "app/document.h"
#include "imaging/profile_layout.h"
#include "imaging/progress.h"

namespace corvane {

inline const QString kChangeLayoutStep = QStringLiteral("Change Layout");

// Converts the document to the layout `to`. With f the ratio of the header
// widths (new over old), every layer's picture is resampled (fine) to its
// size times f and its place, taken from the old header's top-left corner, is
// scaled by f from the new one's; both avatars are resampled to the new
// avatar size; names, entries, opacity, visibility and blending stay as they
// are. A text layer is drawn again on the new layout's text canvas from its
// settings scaled by f (size, place, shadow, blur), which it keeps. A QR layer is drawn again from its settings with
// the module size scaled (within the allowed sizes), centred on its scaled
// place, so that it stays sharp. The history keeps it as one step when run
// through history().apply. Returns false (nothing changed) when the document
// has that layout already. With `progress`, every layer is a step; a stop
// (WorkCancelled) leaves the document as it was.
bool changeLayout(Document& doc, const ProfileLayout& to, const Progress& progress = {});

} // namespace corvane
