/*
 * Saves a Document as a template package and opens one back into a Document. Saving goes through
 * buildTemplate, which encodes the avatar and each layer as PNG members and writes the text
 * settings and the layer list as XML. templateBytes and SaveTemplate both use it, and only
 * SaveTemplate then stores the trees, package and title in the document. Opening gathers members
 * through TemplateReader, then replaces the layers, trees, avatar and cover, with a question
 * deciding whether a "plus" template is converted. Texture names are refused when empty, ".",
 * containing "..", a path separator, a colon or a NUL.
 */
#include "template/template_io.h"

#include "imaging/parallel.h"
#include "imaging/resample.h"
#include "template/glvfs_pak.h"
#include "template/member_names.h"
#include "template/png_member.h"
#include "template/xml_tree.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <vector>

namespace corvane {

namespace {

constexpr QByteArrayView kAvatarMember("Avatar.png");
constexpr QByteArrayView kCoverPhotoMember("Cover Photo.png");
constexpr QByteArrayView kFacebookCoverMember("Cover.png");
constexpr QByteArrayView kInfoMember("info.xml");
constexpr QByteArrayView kLayersMember("layers.xml");

// The text settings tree as saved: its first "info" element replaced by a new
// last child "info" holding "version" "t".
XmlDocument savedTextSettings(const XmlDocument& tree)
{
    XmlDocument t = tree;
    // removeChild drops only the first child named "info" (case ignored) and the new one is
    // appended last, so a tree with <info> in the middle ends with it instead.
    t.root.removeChild("info");
    t.root.addChild("info").addChild("version", "t");
    return t;
}

} // namespace

XmlDocument layersInfoTree(const Document& d)
{
    // The tree keeps what a template it was read from said of itself (its
    // declaration and root); only the layer description under the root is new.
    XmlDocument t;
    t.version = d.LayersInfoTree.version;
    t.encoding = d.LayersInfoTree.encoding;
    t.root.name = d.LayersInfoTree.root.name;
    t.root.attributes = d.LayersInfoTree.root.attributes;
    t.root.value = d.LayersInfoTree.root.value;
    XmlElement& layers = t.root.addChild("Layers");
    layers.children.reserve(size_t(d.layerCount()));
    // Each layer becomes an element Layer0, Layer1, ... whose value is the layer name and whose
    // attributes hold offset, opacity, visibility, icon and caption. The reader takes these
    // elements by position, not by these element names.
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayeredBitmap& s = d.DocumentLayers;
        XmlElement e("Layer" + QByteArray::number(i), s.layerName(i).toUtf8());
        e.addAttribute("X", xmlInt(s.layerOffset(i).x()));
        e.addAttribute("Y", xmlInt(s.layerOffset(i).y()));
        e.addAttribute("Alpha", xmlInt(s.layerOpacity(i)));
        e.addAttribute("Visible", xmlBool(s.layerVisible(i)));
        e.addAttribute("Icon", xmlInt(d.entry(i).icon));
        e.addAttribute("ID", d.entry(i).caption.toUtf8());
        layers.addChild(std::move(e));
    }
    return t;
}

namespace {

struct SavedTemplate {
    TemplatePackage package;
    XmlDocument textSettings;
    XmlDocument layersInfo;
};

SavedTemplate buildTemplate(const Document& d)
{
    SavedTemplate out;
    out.textSettings = savedTextSettings(d.TextSettingsTree);
    out.layersInfo = layersInfoTree(d);

    // The unfiltered avatar is preferred, so a template opened and saved again keeps the avatar as
    // made. When neither has a visible pixel, no avatar member is written.
    if (hasVisiblePixel(d.AvatarUnfiltered))
        out.package.addMember(kAvatarMember, encodePngMember(d.AvatarUnfiltered));
    else if (hasVisiblePixel(d.AvatarImage))
        out.package.addMember(kAvatarMember, encodePngMember(d.AvatarImage));

    // Layers are encoded side by side; the members are added in layer order,
    // so the file does not depend on the number of threads.
    const int n = d.layerCount();
    std::vector<QByteArray> pictures(static_cast<size_t>(n));
    // Errors are collected per layer and reported only after all encodes, lowest layer index
    // first, with the layer's name added.
    std::vector<std::optional<TemplateError>> errors(static_cast<size_t>(n));
    parallelFor(n, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            try {
                pictures[size_t(i)] = encodePngMember(d.DocumentLayers.layerBitmap(i));
            } catch (const TemplateError& e) {
                errors[size_t(i)] = e;
            }
        }
    });
    for (int i = 0; i < n; ++i) {
        if (errors[size_t(i)])
            throw TemplateError(QStringLiteral("The layer \"%1\" cannot be saved: %2")
                                    .arg(d.DocumentLayers.layerName(i), errors[size_t(i)]->message()));
        // The member name is the layer name plus ".png", the name the reader looks up for that
        // layer.
        const QByteArray member = d.DocumentLayers.layerName(i).toUtf8() + ".png";
        out.package.addMember(QByteArrayView(member), std::move(pictures[size_t(i)]));
    }
    out.package.addMember(kInfoMember, writeXml(out.textSettings));
    out.package.addMember(kLayersMember, writeXml(out.layersInfo));
    return out;
}

// ---------------------------------------------------------------- reading

struct LayerRecord {
    QString name;
    QString caption;
    QPoint position;
    int opacity = 255;
    bool visible = true;
    int icon = ImageLayer;
    Bitmap picture;
};

// Reads members of one loaded package and turns failures into TemplateErrors prefixed with the
// file name. It keeps a reference to the package, which must outlive it.
class TemplateReader {
public:
    TemplateReader(const TemplatePackage& package, const QString& fileName) : m_package(package), m_file(fileName) {}

    [[noreturn]] void fail(const QString& what) const
    {
        throw TemplateError(QStringLiteral("%1 - %2").arg(m_file, what));
    }

    QString memberLabel(QByteArrayView name) const
    {
        // Gives labels such as `a.cvt - member "Avatar.png"`, which prefix the XML and PNG errors
        // for that member.
        return QStringLiteral("%1 - member \"%2\"").arg(m_file, QString::fromUtf8(name));
    }

    XmlDocument xml(QByteArrayView name) const
    {
        const int i = m_package.indexOf(name);
        if (i < 0)
            fail(QStringLiteral("the template has no \"%1\"").arg(QString::fromUtf8(name)));
        return readXml(m_package.memberView(i), memberLabel(name));
    }

    Bitmap picture(int index) const
    {
        return decodePngMember(m_package.memberView(index), memberLabel(m_package.entry(index).name));
    }

    std::optional<Bitmap> optionalPicture(QByteArrayView name) const
    {
        const int i = m_package.indexOf(name);
        if (i < 0)
            return std::nullopt;
        return picture(i);
    }

    // The layer elements of "layers.xml", each with its picture. A layer's
    // picture is the member named after the layer (as the container stores
    // names); when several layers share a name, the k-th of them takes the
    // k-th member of that name, which is the order they were saved in.
    std::vector<LayerRecord> layers(const XmlDocument& info) const
    {
        const XmlElement* list = info.root.child("Layers");
        if (!list)
            fail(QStringLiteral("\"layers.xml\" has no element \"Layers\""));
        std::vector<LayerRecord> out;
        out.reserve(list->children.size());
        // For each first member of a name, counts how many layers have already taken a member of
        // that name.
        std::vector<int> used(size_t(m_package.memberCount()), 0);
        std::vector<PngMemberSource> pictures;
        for (const XmlElement& e : list->children) {
            static const char* const attrs[] = {"X", "Y", "Alpha", "Visible", "Icon", "ID"};
            for (const char* a : attrs)
                if (!e.hasAttribute(a))
                    fail(QStringLiteral("\"layers.xml\": the layer element \"%1\" has no attribute \"%2\"")
                             .arg(QString::fromUtf8(e.name), QString::fromLatin1(a)));
            LayerRecord r;
            r.name = QString::fromUtf8(e.value);
            // Invalid numbers read as -1 rather than failing, both here and for Alpha and Icon.
            r.position = QPoint(readXmlInt(*e.attribute("X")), readXmlInt(*e.attribute("Y")));
            // Only the low 8 bits are kept: 255 stays 255, 256 becomes 0, and an invalid value
            // read as -1 becomes 255.
            r.opacity = readXmlInt(*e.attribute("Alpha")) & 0xFF;
            r.visible = readXmlBool(*e.attribute("Visible"));
            r.icon = readXmlInt(*e.attribute("Icon"));
            r.caption = QString::fromUtf8(*e.attribute("ID"));
            // The name is built from the raw element value and passed through storedName, so it is
            // compared in the form the container keeps names in.
            const int index = memberFor(TemplatePackage::storedName(QByteArrayView(QByteArray(e.value + ".png"))), used);
            if (index < 0)
                fail(QStringLiteral("the picture \"%1.png\" of the layer \"%2\" is missing").arg(r.name, r.caption));
            // Pictures are only gathered here. Nothing is decoded until every layer element has
            // passed its attribute and member checks, so those errors come before any decode work.
            pictures.push_back({m_package.memberView(index), memberLabel(m_package.entry(index).name)});
            out.push_back(std::move(r));
        }
        // Pictures are decoded side by side; the first failing layer is reported.
        std::vector<Bitmap> decoded = decodePngMembers(pictures);
        for (size_t i = 0; i < out.size(); ++i)
            out[i].picture = std::move(decoded[i]);
        return out;
    }

private:
    int memberFor(const QByteArray& name, std::vector<int>& used) const
    {
        // first stays -1 when no member has the name, which the caller reports as a missing
        // picture.
        int first = -1;
        int seen = 0;
        // Scans the members in order. With members a.png, x.png and A.png and three layers named
        // a, the first two layers get indexes 0 and 2. The third finds no unused match and falls
        // back to index 0.
        for (int i = 0; i < m_package.memberCount(); ++i) {
            if (!sameNameIgnoringCase(m_package.entry(i).name, name))
                continue;
            if (first < 0)
                first = i;
            if (seen++ == used[size_t(first)]) {
                ++used[size_t(first)];
                return i;
            }
        }
        return first; // more layers than members of that name: the first one, as a lookup by name finds
    }

    const TemplatePackage& m_package;
    QString m_file;
};

void addBlankCoverIfEmpty(Document& d)
{
    // A document always ends up with at least one layer: an empty one gets a copy of the blank
    // cover at the cover position.
    if (d.layerCount() > 0)
        return;
    d.addLayer(d.BlankCover.copy(), d.layout().coverPosition, 255, kCoverCaption, kCoverCaption, CoverLayer);
}

} // namespace

QString templateFileName(const QString& path)
{
    const QFileInfo info(path);
    // The template extension is appended only when the last path part has a name, no suffix and no
    // trailing dot. "card" gets "." and the extension, while "card.xml", "card." and a path ending
    // in a separator stay as given.
    if (!info.fileName().isEmpty() && info.suffix().isEmpty() && !info.fileName().endsWith(QLatin1Char('.')))
        return path + QLatin1Char('.') + kTemplateExtension;
    return path;
}

QByteArray templateBytes(const Document& document)
{
    return buildTemplate(document).package.toBytes();
}

void SaveTemplate(Document& document, const QString& fileName)
{
    // The file is written first and the document is changed only after save returns, so if save
    // throws, the document keeps its old trees, package and title.
    SavedTemplate t = buildTemplate(document);
    t.package.save(fileName);

    document.TextSettingsTree = std::move(t.textSettings);
    document.LayersInfoTree = std::move(t.layersInfo);
    document.Package.SetCurrent(fileName, std::move(t.package));
    document.DocumentTitle = QFileInfo(fileName).fileName();
    document.Caption = templateCaption(document.DocumentTitle);
    document.DocumentModified = false;
}

TemplateOpened OpenTemplate(Document& document, const QString& fileName, const TemplateQuestion& question)
{
    // Read and check everything before the document is touched.
    TemplatePackage package = TemplatePackage::load(fileName);
    const TemplateReader reader(package, fileName);
    TemplateOpened result;

    XmlDocument textSettings = reader.xml(kInfoMember);
    std::optional<XmlDocument> layersInfo;
    std::vector<LayerRecord> layers;
    if (package.hasMember(kLayersMember)) {
        layersInfo = reader.xml(kLayersMember);
        layers = reader.layers(*layersInfo);
        result.layersRead = true;
    }

    std::optional<QByteArray> version;
    if (const XmlElement* info = textSettings.root.child("info"))
        version = info->childValue("version");
    // Only version "plus" marks a facebook template; a missing info element or version counts as
    // ordinary.
    result.facebook = version && *version == "plus";
    bool ordinary = !result.facebook;
    if (result.facebook) {
        result.converted = question ? question(kConvertTitle, kConvertQuestion) : true;
    }

    std::optional<Bitmap> avatar;
    std::optional<Bitmap> facebookCover;
    if (ordinary || result.converted)
        avatar = reader.optionalPicture(kAvatarMember);
    if (result.converted) {
        facebookCover = reader.optionalPicture(kFacebookCoverMember);
        if (avatar)
            avatar = ResampleMitchell(*avatar, document.layout().avatarSize().width(),
                                      document.layout().avatarSize().height());
    }
    const bool hasCoverPhoto = package.hasMember(kCoverPhotoMember);

    // Replace the document.
    const QString title = QFileInfo(fileName).fileName();
    // The reading above is finished before this point, so a failing member has left the document
    // untouched.
    document.Package.SetCurrent(fileName, std::move(package));
    document.removeAllLayers();
    document.TextSettingsTree = std::move(textSettings);
    if (layersInfo) {
        document.LayersInfoTree = std::move(*layersInfo);
        for (LayerRecord& r : layers)
            document.addLayer(r.picture, r.position, r.opacity, r.name, r.caption, r.icon, r.visible);
        // The check mark comes from the same attribute as the visible flag.
    }
    document.DrawPreviewOverlay();
    document.DocumentTitle = title;
    document.Caption = templateCaption(title);

    if (avatar) {
        // The template's avatar is the avatar as made: also the unfiltered one,
        // so that saving again keeps it.
        document.AvatarImage = *avatar;
        document.AvatarUnfiltered = *avatar;
        document.AvatarFromTemplate = true;
        result.avatarRead = true;
    }

    if (result.converted) {
        if (facebookCover) {
            document.CoverPhoto = *facebookCover;
            const QSize size = document.layout().convertedCoverSize;
            document.addLayer(ResampleMitchell(document.CoverPhoto, size.width(), size.height()),
                              document.layout().coverPosition, 255, QString(), kCoverCaption, CoverLayer);
            document.CoverFromTemplate = true;
            document.CoverFileName = title + QStringLiteral("/Cover.png");
            result.coverRead = true;
        }
    } else if (ordinary && hasCoverPhoto && document.layerCount() > 0) {
        document.DocumentLayers.setLayerOffset(0, document.layout().coverPosition);
        document.CoverFromTemplate = true;
        document.CoverFileName = title + QStringLiteral("/Cover Photo.png");
        result.coverRead = true;
    }
    // Runs after the cover handling, so a blank cover is added only when neither layers.xml nor a
    // converted cover gave a layer.
    addBlankCoverIfEmpty(document);
    if (ordinary) {
        const QSize cover = document.cover().size();
        result.fitsHeader = cover.width() == document.layout().coverSize.width() &&
                            cover.height() >= document.layout().coverSize.height();
    }
    return result;
}

bool isSafeTextureName(const QString& name)
{
    // Any name containing ".." anywhere is refused, so "a..b" is refused as well as "..".
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            return false;
    return true;
}

QString textureFilePath(const QString& texturesFolder, const QString& name)
{
    if (!isSafeTextureName(name))
        return {};
    return QDir(texturesFolder).filePath(name);
}

} // namespace corvane
