#pragma once

// Saving the whole document as a template package and opening it again.
//
// A template holds, in this order: "Avatar.png" (when the document has an
// avatar), one PNG per layer named after the layer, "info.xml" (the text
// settings tree) and "layers.xml" (positions, opacity, visibility, kind and
// caption of every layer), then "qrcodes.xml" (the settings of the QR layers)
// when the document has QR layers, and "layout.xml" (the page it was designed
// for) when that is not the classic Twitter page. ".cvt" files are written; ".cvt" and the older
// ".cvl" files are read alike. Templates made for the wide Facebook cover
// ("version" "plus") are converted to the profile layout when the user agrees.

#include "app/document.h"
#include "imaging/progress.h"
#include "template/glvfs_pak.h"
#include "template/template_error.h"

#include <QString>

#include <functional>

namespace corvane {

inline const QString kTemplateExtension = QStringLiteral("cvt");
inline const QString kConvertTitle = QStringLiteral("Continue?");
inline const QString kConvertQuestion =
    QStringLiteral("The template was made for Facebook.\rDo you want to convert it for Twitter?");

// Asks the user a Yes/No question (title, text); true is Yes. The window
// shows a message box; scripts and tests answer directly.
using TemplateQuestion = std::function<bool(const QString& title, const QString& text)>;

// The file name a template is saved to: a name without extension gets ".cvt".
QString templateFileName(const QString& path);

// Writes the document as a template package. The package is built completely
// in memory (its members' compressed bytes), written to a temporary file beside the target and renamed into
// place, so a failure leaves the previous file as it was. On success the
// package becomes the document's current package, LayersInfoTree is the
// rebuilt layer description, the "info" element is the last child of
// TextSettingsTree, DocumentTitle and Caption name the file, and the
// document's history marks the design saved. On failure (TemplateError) the
// document is unchanged, "modified" included.
// With `progress`, every member is one step (then writing the file is the
// last), and a large picture advances it as its rows are encoded; when it
// answers false before the file is written, the save stops with
// WorkCancelled: the previous file and the document stay as they were.
// Large pictures are encoded a few bands of rows at a time, so that a save
// needs little memory beyond the pictures and their compressed bytes.
void SaveTemplate(Document& document, const QString& fileName, const Progress& progress = {});

// The layer description ("layers.xml") of the document as it is now: the
// declaration and root of LayersInfoTree with a new "Layers" element.
XmlDocument layersInfoTree(const Document& document);

// The package bytes SaveTemplate would write, without touching the document
// or the disk.
QByteArray templateBytes(const Document& document);

// "layout.xml": the layout's ID and name. Reading it checks its length and
// gives the layout it names; an unknown or missing ID is a TemplateError
// naming `source`.
QByteArray layoutXml(const ProfileLayout& layout);
const ProfileLayout& readLayoutXml(QByteArrayView data, const QString& source);

// What an open found, for the window to enable its commands.
struct TemplateOpened {
    bool layersRead = false;  // the template had "layers.xml"
    bool facebook = false;    // made for Facebook ("version" "plus")
    bool converted = false;   // ... and converted (the question answered Yes)
    bool avatarRead = false;  // the avatar came from the template
    bool coverRead = false;   // the cover came from the template
    // The template's layers gave the document its bottom layer (whatever its
    // name): the cover and document commands work on it as on any cover.
    bool bottomLayerRead = false;
    bool fitsHeader = false;  // layer 0 is exactly as wide as the header and at least as high
};

// The most memory, in bytes of decoded pixels (4 per pixel), that the
// distinct pictures of one template may take: the setting
// "Templates/DecodedPictureBudget", 2 GiB when it is not set or not a
// positive number.
inline const QString kPictureBudgetKey = QStringLiteral("Templates/DecodedPictureBudget");
constexpr qint64 kDefaultPictureBudget = qint64(2) << 30;
qint64 templatePictureBudget();

// A template file read into memory, and whether it was made for Facebook
// (opening it then asks the conversion question), so that a window can ask
// before the long work of opening starts. Throws TemplateError as
// OpenTemplate does for the package; a template whose "info.xml" cannot be
// read counts as an ordinary one here (opening it then reports the error).
struct TemplateFile {
    TemplatePackage package;
    bool facebook = false;
};
TemplateFile readTemplateFile(const QString& fileName);

// Replaces the document with the template's content. Everything is read and
// checked first (package, both XML documents, every layer element and
// picture); only then is the document changed, so an error (TemplateError,
// naming the file and what is wrong) leaves the document exactly as it was.
// Members with the same bytes are decoded once and their picture is shared
// by the layers that name them; a template whose distinct pictures would
// take more than `pictureBudget` bytes is refused before they are decoded,
// and running out of memory is an error too.
// `question` is asked for Facebook templates; without one the answer is Yes.
// Run it through the history's applyFresh so that the opened document starts
// a fresh, unmodified history.
// With `progress`, every picture member decoded is one step; when it answers
// false the open stops with WorkCancelled before the document is touched.
TemplateOpened OpenTemplate(Document& document, const QString& fileName, const TemplateQuestion& question = {},
                            qint64 pictureBudget = templatePictureBudget(), const Progress& progress = {});
// The same for a package already in memory; `fileName` names it in messages
// and becomes the document's title and current package.
TemplateOpened OpenTemplate(Document& document, TemplatePackage package, const QString& fileName,
                            const TemplateQuestion& question = {}, qint64 pictureBudget = templatePictureBudget(),
                            const Progress& progress = {});

} // namespace corvane
