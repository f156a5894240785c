/*
 * Applies one filter to the cover or the avatar of a Document. Negative changes the picture in
 * place. Every other kind builds a new picture, which replaces the old one only when
 * FilteredPicture returns one.
 */
#include "app/filter_commands.h"

#include "app/document.h"
#include "imaging/filters.h"

namespace corvane {

bool applyFilter(Document& doc, FilterTarget target, FilterKind kind, const FilterParams& params)
{
    if (target == FilterTarget::Avatar) {
        if (kind == FilterKind::Negative) {
            NegativeInPlace(doc.AvatarImage);
        } else {
            std::optional<Bitmap> out = FilteredPicture(doc.AvatarImage, kind, params);
            // With no result the document stays as it was and false is returned, so a history
            // apply() keeps no step.
            if (!out)
                return false;
            doc.AvatarImage = *out;
        }
        doc.PreviewOverlay.layerBitmapForEdit(3); // the overlay's copies of the avatar are stale
    } else {
        if (kind == FilterKind::Negative) {
            // coverForEdit() gives a writable layer 0 for the in-place inversion; the other kinds
            // go through setCover().
            NegativeInPlace(doc.coverForEdit());
        } else {
            std::optional<Bitmap> out = FilteredPicture(doc.cover(), kind, params);
            if (!out)
                return false;
            doc.setCover(*out);
        }
    }
    return true;
}

} // namespace corvane
