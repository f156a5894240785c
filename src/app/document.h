#pragma once

// The document the user designs: the layer stack of the header with the cover
// photo at its bottom, the avatar, the preview overlay that draws the profile
// card around them, the layer list entries, the text settings of the text
// layers, and the flags and names that describe the document.
//
// A plain core object: no window, no dialogs. Commands change it through the
// operations below and then ask the preview to repaint; the layer list in the
// window only mirrors entries().
//
// Invariants kept by every operation here:
//  - entry i describes layer i, and there are as many entries as layers;
//  - layer 0 is the cover photo and entry 0 is the cover entry ("Cover Photo",
//    icon CoverLayer) whenever the document holds any layer;
//  - PreviewOverlay holds exactly four layers referencing CardOutline,
//    PageBitmap, AvatarFrameBitmap and AvatarImage.
//
// The operations here never set or clear DocumentModified, except
// newDocument (which clears it); commands set it as they need. The object
// holds references between its members and can be neither copied nor moved.

#include "app/profile_layout.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"
#include "template/glvfs_pak.h"
#include "template/xml_tree.h"

#include <QString>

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

// The three texts of the status bar: a name, "Size: WxH", "X,Y".
struct StatusTexts {
    QString name, size, position;
};

inline const QString kProgramCaption = QStringLiteral("Corvane-T v1.3 Lite");
inline const QString kCoverCaption = QStringLiteral("Cover Photo");
inline const QString kUntitled = QStringLiteral("Untitled");
inline const QString kNoCoverImage = QStringLiteral("No cover image");
inline const QString kUntitledCoverImage = QStringLiteral("Untitled cover image");

class Document {
public:
    // The start-up state: an empty-looking document with a light grey cover
    // photo of the layout's cover size at the layout's cover position, the
    // entry "Cover Photo", a transparent avatar and a drawn overlay.
    explicit Document(const ProfileLayout& layout = kTwitterLayout);
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const ProfileLayout& layout() const { return m_layout; }

    // ------------------------------------------------------------ state
    // The layer stack (preview size); index 0 is the cover photo. Add, remove
    // and move layers only through the operations below so that the entries
    // stay in step; positions, opacity, names, pixels may be changed directly.
    LayeredBitmap DocumentLayers;
    // The cover made at start-up and by newDocument; layer 0 refers to it then.
    // After a template is opened layer 0 owns a picture of its own. "The cover
    // photo" in commands is always cover() (layer 0's bitmap).
    Bitmap CoverPhoto;
    Bitmap AvatarImage;      // the avatar as shown and exported (overlay layer 3)
    Bitmap AvatarUnfiltered; // the avatar as last made, before flips and filters
    // Four layers drawn over the document in the preview: card outline, page
    // (with the header window cut out), avatar frame, avatar.
    LayeredBitmap PreviewOverlay;
    Bitmap CardOutline;
    Bitmap PageBitmap;
    Bitmap AvatarFrameBitmap;
    Bitmap BlankCover; // transparent, the cover size: what a cleared cover becomes

    XmlDocument TextSettingsTree; // root "Corvane": one element per text layer, named after the layer
    XmlDocument LayersInfoTree;   // root "LayersInfo": rebuilt on save, read on open

    QString DocumentTitle = kUntitled;
    QString CoverFileName = kNoCoverImage;
    QString Caption = kProgramCaption; // the window caption
    bool DocumentModified = false;
    bool CoverFromTemplate = false;
    bool AvatarFromTemplate = false;
    // The template package last opened or saved (held in memory).
    TGLVfsPAK Package;

    // ------------------------------------------------------------ layers and entries
    int layerCount() const { return DocumentLayers.layerCount(); }
    const std::vector<LayerEntry>& entries() const { return m_entries; }
    const LayerEntry& entry(int index) const { return m_entries.at(size_t(index)); }

    // Appends a layer owning `picture` and its entry; returns the new index.
    int addLayer(const Bitmap& picture, QPoint position, int opacity, const QString& name,
                 const QString& caption, int icon, bool visible = true);
    // Removes the layer and its entry (an owned bitmap is freed).
    void removeLayer(int index);
    // Moves a layer and its entry from one index to another.
    void moveLayer(int from, int to);
    // Removes every layer and entry (the stack keeps its size).
    void removeAllLayers();

    void setEntryCaption(int index, const QString& caption);
    void setEntryIcon(int index, int icon);
    // The layer's visible flag and its entry's check mark together.
    void setLayerVisible(int index, bool visible);

    // ------------------------------------------------------------ cover
    const Bitmap& cover() const { return DocumentLayers.layerBitmap(0); }
    Bitmap& coverForEdit() { return DocumentLayers.layerBitmapForEdit(0); }
    // Puts `picture` into the cover layer's bitmap (it takes the picture's size).
    void setCover(const Bitmap& picture);
    // The cover layer gets a copy of BlankCover at the cover position; other
    // layers and the entries are untouched.
    void clearCover();

    // ------------------------------------------------------------ avatar
    // A newly made avatar: AvatarUnfiltered and AvatarImage both get `picture`.
    void setAvatar(const Bitmap& picture);
    // AvatarImage and AvatarUnfiltered become transparent (avatar size).
    void clearAvatar();
    // True when AvatarImage has a pixel that is not fully transparent.
    bool hasAvatar() const;

    // ------------------------------------------------------------ text settings
    // The first element under TextSettingsTree's root named after the layer
    // name (letter case ignored), or null.
    const XmlElement* textSettings(const QString& layerName) const;
    XmlElement* textSettings(const QString& layerName);
    bool hasTextSettings(const QString& layerName) const { return textSettings(layerName) != nullptr; }

    // ------------------------------------------------------------ whole document
    // Redraws overlay layers 0 to 2 from the layout (the avatar frame is first
    // cleared) and keeps layer 3 on AvatarImage at the avatar position.
    void DrawPreviewOverlay();
    // A new document from a picture made by the new-template dialog: the cover
    // becomes the cover size, filled with `picture` repeated from (0,0); the
    // avatar is cleared; every layer, entry and text setting goes; the cover
    // (unnamed, so its stack name reads "Layer1") and the entry "Cover Photo"
    // come back; names, caption and flags are those of an untitled document
    // and DocumentModified is cleared.
    void newDocument(const Bitmap& picture);

    // Visible layers composed over the whole stack area (transparent where no
    // layer covers).
    Bitmap flatten() const;

    // Status bar texts for a selected layer, and for no selection (the cover).
    StatusTexts layerStatus(int index) const;
    StatusTexts coverStatus() const;

private:
    void makeOverlay();
    // DrawPreviewOverlay; layers 0 and 2 are first cleared when `clearFirst`.
    void drawOverlay(bool clearFirst);

    ProfileLayout m_layout;
    std::vector<LayerEntry> m_entries;
};

// True when the picture has a pixel that is not fully transparent.
bool hasVisiblePixel(const Bitmap& bitmap);

// "Size: WxH" and "X,Y" as the status bar shows them.
QString sizeText(QSize size);
QString positionText(QPoint position);
// The window caption while a template is open: its file name, " - ", the program.
QString templateCaption(const QString& title);

} // namespace corvane
