// The whole template open, in memory: a package is opened into a document
// (a Facebook template converted), the preview and the header are composed,
// the document is saved, and what was saved must open again with the same
// layers.
#include "fuzz/fuzz_support.h"

#include "app/export.h"
#include "app/preview.h"
#include "app/template_io.h"
#include "template/glvfs_pak.h"
#include "template/member_names.h"

#include <vector>

using namespace corvane;

namespace {

constexpr qint64 kBudget = fuzz::kFuzzPicturePixels * 4;

bool yes(const QString&, const QString&) { return true; }

// One document for the whole run (making one costs far more than opening a
// small template), put back before every input to what a new document is,
// in everything an open or a save reads.
Document& newDocument()
{
    static Document d;
    static const Bitmap cover(d.layout().coverSize.width(), d.layout().coverSize.height(), d.layout().startCoverColor);
    d.newDocument(cover);
    d.TextSettingsTree = XmlDocument();
    d.TextSettingsTree.root = XmlElement("Corvane");
    d.LayersInfoTree = XmlDocument();
    d.LayersInfoTree.root = XmlElement("LayersInfo");
    d.Package.CloseAllPackages();
    d.CoverFromTemplate = false;
    d.AvatarFromTemplate = false;
    d.DocumentLayers.releaseRanges();
    d.PreviewOverlay.releaseRanges();
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Document& document = newDocument();
    try {
        TemplatePackage package = TemplatePackage::fromBytes(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), QStringLiteral("fuzz.cvt"));
        OpenTemplate(document, std::move(package), QStringLiteral("fuzz.cvt"), yes, kBudget);
    } catch (const TemplateError&) {
        return 0;
    }
    const Bitmap preview = composePreview(document);
    const Bitmap header = exportedHeader(document);
    if (preview.size() != document.layout().preview || header.size() != document.layout().exportedHeader.size())
        fuzz::broken("a composed picture has the wrong size");

    QByteArray saved;
    try {
        saved = templateBytes(document);
    } catch (const TemplateError&) {
        return 0; // refused with a message (a layer name the container cannot hold, say)
    }
    std::vector<QString> names;
    std::vector<Bitmap> pictures;
    for (int i = 0; i < document.layerCount(); ++i) {
        names.push_back(document.DocumentLayers.layerName(i));
        pictures.push_back(document.DocumentLayers.layerBitmap(i));
    }

    // Opened again (into the same document: the open replaces every layer).
    const TemplatePackage savedPackage = TemplatePackage::fromBytes(saved, QStringLiteral("saved.cvt"));
    try {
        OpenTemplate(document, savedPackage, QStringLiteral("saved.cvt"), yes, kBudget);
    } catch (const TemplateError& e) {
        fuzz::broken("a saved template does not open again", e.message().toUtf8());
    }
    if (size_t(document.layerCount()) != names.size())
        fuzz::broken("a saved template opens with another number of layers");
    for (size_t i = 0; i < names.size(); ++i) {
        if (document.DocumentLayers.layerName(int(i)) != names[i])
            fuzz::broken("a saved template opens with another layer name", names[i].toUtf8());
        // Pictures are found by member name: where several members share the
        // layer's (a layer named "Avatar" beside the avatar, names differing
        // only in case), which picture it reads back is the format's.
        const QByteArray member = TemplatePackage::storedName(QByteArray(names[i].toUtf8() + ".png"));
        int sharing = 0;
        for (const auto& e : savedPackage.entries())
            sharing += sameNameIgnoringCase(e.name, member) ? 1 : 0;
        if (sharing == 1 && document.DocumentLayers.layerBitmap(int(i)) != pictures[i])
            fuzz::broken("a saved template opens with another layer picture", names[i].toUtf8());
    }
    return 0;
}
