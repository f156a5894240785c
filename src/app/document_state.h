#pragma once

// Everything the user designs, as one copyable value: the layer stack of the
// header (every layer owns its picture), the layer list entries, the avatar
// as shown and as last made, the text settings, the names and the
// from-template flags. Pictures are shared implicitly, so a copy costs a few
// reference counts, and a picture is duplicated only when one side writes to
// it. The document history keeps such copies to undo and redo.
//
// The profile layout is part of the value (a document converted to another
// layout is undone like any change); it points at one of profileLayouts()
// or another layout that outlives every copy.
//
// Not part of the value: the preview overlay (derived from the profile
// layout), the open template package and the layers information of the last
// open or save (kept beside it by the document).

#include "designers/qr_code.h"
#include "imaging/bitmap.h"
#include "imaging/profile_layout.h"
#include "imaging/layered_bitmap.h"
#include "template/xml_tree.h"

#include <QString>

#include <functional>
#include <vector>

namespace corvane {

// The icon number of a layer list entry; the kind of a layer is kept only there.
// Icon numbers 3 and 4 (possible in templates) behave as ImageLayer.
enum LayerKind : int {
    DeletedLayer = 0, // deleted once, hidden, can be restored
    TextLayer = 1,    // carries text settings in TextSettingsTree under its layer name
    ImageLayer = 2,
    CoverLayer = 5,   // the entry of layer 0
};

// One entry of the layer list.
struct LayerEntry {
    QString caption; // starts as the layer name; renaming changes only the caption
    int icon = ImageLayer;
    bool checked = true; // mirrors the layer's visible flag

    // The behaviour the icon stands for (3, 4 and unknown numbers: ImageLayer).
    LayerKind kind() const;
    friend bool operator==(const LayerEntry&, const LayerEntry&) = default;
};

inline const QString kProgramCaption = QStringLiteral("Corvane-T v1.3 Lite");
inline const QString kCoverCaption = QStringLiteral("Cover Photo");
inline const QString kUntitled = QStringLiteral("Untitled");
inline const QString kNoCoverImage = QStringLiteral("No cover image");
inline const QString kUntitledCoverImage = QStringLiteral("Untitled cover image");

struct DocumentState {
    // The page the document is designed for; every place and size below is
    // in its pixels.
    const ProfileLayout* Layout = &kTwitterLayout;
    // The layer stack (preview size); index 0 is the cover photo. Every layer
    // owns its picture.
    LayeredBitmap DocumentLayers;
    // Entry i describes layer i.
    std::vector<LayerEntry> LayerEntries;
    Bitmap AvatarImage;      // the avatar as shown and exported
    Bitmap AvatarUnfiltered; // the avatar as last made, before flips and filters
    XmlDocument TextSettingsTree; // root "Corvane": one element per text layer, named after the layer
    // The settings of every QR layer (an image layer drawn from them), found
    // by the layer's name; kept so that the layer can be edited again.
    QrCodeLayers QrCodes;

    QString DocumentTitle = kUntitled;
    QString CoverFileName = kNoCoverImage;
    QString Caption = kProgramCaption; // the window caption
    bool CoverFromTemplate = false;
    bool AvatarFromTemplate = false;

    // The same design: equal layer attributes and entries, the same pictures
    // (shared, not compared pixel by pixel), equal texts and flags. A picture
    // written to since the copy counts as changed even when its pixels are
    // the same again.
    bool sameAs(const DocumentState& other) const;

    // Every picture of the value: the layers' and both avatars.
    void forEachPicture(const std::function<void(const Bitmap&)>& visit) const;

    // A copy for keeping: the stack's pre-composed pictures are left out.
    DocumentState snapshot() const;
};

} // namespace corvane
