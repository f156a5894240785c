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
//    PageBitmap, AvatarFrameBitmap and AvatarImage (AvatarShown, the avatar
//    resampled into its circle, for a layout with a round avatar);
//  - DocumentLayers and PreviewOverlay are the layout's preview size.
//
// The design itself is the DocumentState this object is made of; every
// change of it by a command goes through the document history (history()),
// which keeps copies of the state to undo and redo and decides whether the
// document is modified. The overlay, the open package and the layers
// information are kept beside the state. The object holds references between
// its members and can be neither copied nor moved.

#include "app/document_state.h"
#include "imaging/profile_layout.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"
#include "template/glvfs_pak.h"
#include "template/xml_tree.h"

#include <QString>

#include <memory>
#include <vector>

namespace corvane {

// The three texts of the status bar: a name, "Size: WxH", "X,Y".
struct StatusTexts {
    QString name, size, position;
};

class DocumentHistory;

class Document : public DocumentState {
public:
    // The start-up state: an empty-looking document with a light grey cover
    // photo of the layout's cover size at the layout's cover position, the
    // entry "Cover Photo", a transparent avatar and an overlay drawn when it
    // is first read. The layout must outlive the document (one of
    // profileLayouts()).
    explicit Document(const ProfileLayout& layout = kTwitterLayout);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The design as a value (what the history keeps), and putting one back:
    // the overlay then shows the state's avatar again.
    DocumentState state() const { return snapshot(); }
    void restoreState(const DocumentState& state);

    // The history of this document's changes, made on first use.
    DocumentHistory& history();
    // True when the design differs from the one last saved or opened (the
    // history is not at its clean step).
    bool DocumentModified() const;

    const ProfileLayout& layout() const { return *Layout; }
    // Gives an emptied document (no layers) another layout: the stack takes
    // the layout's preview size, the overlay and the blank cover are made
    // anew, and the avatar becomes transparent at the layout's avatar size.
    // Nothing happens when the layout is the document's already.
    void setLayout(const ProfileLayout& layout);

    // ------------------------------------------------------------ beside the state
    // The layer stack, the entries, the avatars, the text settings, names and
    // flags are the DocumentState members. Add, remove and move layers only
    // through the operations below so that the entries stay in step;
    // positions, opacity, names, pixels may be changed directly. "The cover
    // photo" in commands is always cover() (layer 0's bitmap).
    // Four layers drawn over the document in the preview: card outline, page
    // (with the header window cut out), avatar frame, avatar. The pictures of
    // the first three depend on the layout alone; they are drawn when the
    // overlay is first read through overlay() (a document never shown never
    // draws them), so read their pixels only through it.
    mutable LayeredBitmap PreviewOverlay;
    mutable Bitmap CardOutline;
    mutable Bitmap PageBitmap;
    mutable Bitmap AvatarFrameBitmap;
    mutable Bitmap AvatarShown; // a round layout's avatar in its circle, made on reading
    // PreviewOverlay with its pictures drawn.
    const LayeredBitmap& overlay() const;
    LayeredBitmap& overlay();
    Bitmap BlankCover; // transparent, the cover size: what a cleared cover becomes

    XmlDocument LayersInfoTree; // root "LayersInfo": rebuilt on save, read on open
    // The template package last opened or saved (held in memory).
    TGLVfsPAK Package;

    // ------------------------------------------------------------ layers and entries
    int layerCount() const { return DocumentLayers.layerCount(); }
    const std::vector<LayerEntry>& entries() const { return LayerEntries; }
    const LayerEntry& entry(int index) const { return LayerEntries.at(size_t(index)); }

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
    // Overlay layers 0 to 2 are drawn from the layout when next read (unless
    // drawn for it already), and layer 3 is kept at the avatar position.
    void DrawPreviewOverlay();
    // A new document from a picture made by the new-template dialog: the cover
    // becomes the cover size, filled with `picture` repeated from (0,0); the
    // avatar is cleared; every layer, entry, text setting and QR code goes; the cover
    // (unnamed, so its stack name reads "Layer1") and the entry "Cover Photo"
    // come back; names, caption and flags are those of an untitled document.
    void newDocument(const Bitmap& picture);

    // Visible layers composed over the whole stack area (transparent where no
    // layer covers).
    Bitmap flatten() const;

    // Status bar texts for a selected layer, and for no selection (the cover).
    StatusTexts layerStatus(int index) const;
    StatusTexts coverStatus() const;

private:
    // The overlay's layers and the blank cover for the current layout.
    void shapeOverlay();
    void makeOverlay();
    // Draws overlay layers 0 to 2 on new pictures.
    void drawOverlay() const;

    std::unique_ptr<DocumentHistory> m_history;
    mutable bool m_overlayDrawn = false;
    const ProfileLayout* m_overlayLayout = nullptr; // the layout the overlay was shaped for
    mutable qint64 m_shownAvatarKey = -1;            // the AvatarImage AvatarShown was made from
};

// True when the picture has a pixel that is not fully transparent.
bool hasVisiblePixel(const Bitmap& bitmap);

// "Size: WxH" and "X,Y" as the status bar shows them.
QString sizeText(QSize size);
QString positionText(QPoint position);
// The window caption while a template is open: its file name, " - ", the program.
QString templateCaption(const QString& title);

} // namespace corvane
