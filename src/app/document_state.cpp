/*
 * Compares and walks DocumentState values for the history. sameAs() decides whether a command
 * changed the design by comparing attributes and picture identity, not pixels. forEachPicture()
 * lets the history count the bytes that the pictures hold. LayerEntry::kind() reduces an entry's
 * icon number to the behaviour it stands for.
 */
#include "app/document_state.h"

namespace corvane {

LayerKind LayerEntry::kind() const
{
    // Example: icons 3, 4 and 7 all give ImageLayer.
    switch (icon) {
    case DeletedLayer:
        return DeletedLayer;
    case TextLayer:
        return TextLayer;
    case CoverLayer:
        return CoverLayer;
    default:
        return ImageLayer;
    }
}

namespace {

bool samePicture(const Bitmap& a, const Bitmap& b)
{
    // Two empty bitmaps match only when their sizes are equal, and an empty bitmap never matches a
    // filled one.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() && a.size() == b.size();
    // The same cache key means the same shared image, so a copy matches until either side writes
    // to it.
    return a.image().cacheKey() == b.image().cacheKey();
}

bool sameLayers(const LayeredBitmap& a, const LayeredBitmap& b)
{
    // Layers are compared index by index, so reordering them counts as a change.
    if (a.size() != b.size() || a.layerCount() != b.layerCount())
        return false;
    for (int i = 0; i < a.layerCount(); ++i) {
        if (!samePicture(a.layerBitmap(i), b.layerBitmap(i)) || a.layerRawName(i) != b.layerRawName(i) ||
            a.layerOffset(i) != b.layerOffset(i) || a.layerOpacity(i) != b.layerOpacity(i) ||
            a.layerVisible(i) != b.layerVisible(i) || a.blendOperation(i) != b.blendOperation(i))
            return false;
    }
    return true;
}

} // namespace

bool DocumentState::sameAs(const DocumentState& o) const
{
    return Layout == o.Layout && sameLayers(DocumentLayers, o.DocumentLayers) && LayerEntries == o.LayerEntries &&
           samePicture(AvatarImage, o.AvatarImage) && samePicture(AvatarUnfiltered, o.AvatarUnfiltered) &&
           TextSettingsTree == o.TextSettingsTree && QrCodes == o.QrCodes && DocumentTitle == o.DocumentTitle &&
           CoverFileName == o.CoverFileName && Caption == o.Caption && CoverFromTemplate == o.CoverFromTemplate &&
           AvatarFromTemplate == o.AvatarFromTemplate;
}

void DocumentState::forEachPicture(const std::function<void(const Bitmap&)>& visit) const
{
    // Empty bitmaps are visited too, and callers skip them.
    for (int i = 0; i < DocumentLayers.layerCount(); ++i)
        visit(DocumentLayers.layerBitmap(i));
    visit(AvatarImage);
    visit(AvatarUnfiltered);
}

DocumentState DocumentState::snapshot() const
{
    DocumentState copy = *this;
    copy.DocumentLayers.releaseRanges();
    return copy;
}

} // namespace corvane
