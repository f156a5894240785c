#include "app/template_io.h"

#include "app/document_history.h"
#include "app/qr_commands.h"

#include "imaging/parallel.h"
#include "imaging/png_codec.h"
#include "imaging/resample.h"
#include "template/glvfs_pak.h"
#include "template/member_names.h"
#include "template/png_member.h"
#include "template/xml_tree.h"

#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace corvane {

namespace {

constexpr QByteArrayView kAvatarMember("Avatar.png");
// The avatar as shown, when filters or turns made it differ from "Avatar.png"
// (the avatar as made). Older readers ignore it.
constexpr QByteArrayView kAvatarShownMember("Avatar Shown.png");
constexpr QByteArrayView kCoverPhotoMember("Cover Photo.png");
constexpr QByteArrayView kFacebookCoverMember("Cover.png");
constexpr QByteArrayView kInfoMember("info.xml");
constexpr QByteArrayView kLayersMember("layers.xml");
// The page a template was designed for, when it is not the classic one. Older
// readers ignore it; a template without it is a classic one.
constexpr QByteArrayView kLayoutMember("layout.xml");
// More than any layout description needs: a bigger member is refused unread.
constexpr qsizetype kMaxLayoutMemberBytes = 64 * 1024;

// The text settings tree as saved: its first "info" element replaced by a new
// last child "info" holding "version" "t".
XmlDocument savedTextSettings(const XmlDocument& tree)
{
    XmlDocument t = tree;
    t.root.removeChild("info");
    t.root.addChild("info").addChild("version", "t");
    return t;
}

} // namespace

QByteArray layoutXml(const ProfileLayout& layout)
{
    XmlDocument doc;
    doc.root = XmlElement("Layout");
    doc.root.addChild("ID", QByteArray(layout.id));
    doc.root.addChild("Name", QByteArray(layout.name));
    return writeXml(doc);
}

const ProfileLayout& readLayoutXml(QByteArrayView data, const QString& source)
{
    if (data.size() > kMaxLayoutMemberBytes)
        throw TemplateError(QStringLiteral("%1: the layout description is too long (%2 bytes)")
                                .arg(source)
                                .arg(data.size()));
    const XmlDocument doc = readXml(data, source);
    if (!sameNameIgnoringCase(doc.root.name, "Layout"))
        throw TemplateError(QStringLiteral("%1: the root element is not \"Layout\"").arg(source));
    const std::optional<QByteArray> id = doc.root.childValue("ID");
    if (!id)
        throw TemplateError(QStringLiteral("%1: the layout has no \"ID\"").arg(source));
    const QString name = QString::fromUtf8(*id);
    const ProfileLayout* layout = name.isEmpty() ? nullptr : findProfileLayout(name);
    if (!layout)
        throw TemplateError(QStringLiteral("%1: the layout \"%2\" is not known to this version")
                                .arg(source, name.left(64)));
    return *layout;
}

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

// The QR settings of the layers the document has, in layer order.
QrCodeLayers savedQrCodes(const Document& d)
{
    QrCodeLayers out;
    for (int i = 0; i < d.layerCount(); ++i) {
        const QString name = d.DocumentLayers.layerName(i);
        const QrCodeLayer* l = findQrCodeLayer(d.QrCodes, name);
        if (l && !findQrCodeLayer(out, name))
            out.push_back(*l);
    }
    return out;
}

struct SavedTemplate {
    TemplatePackage package;
    XmlDocument textSettings;
    XmlDocument layersInfo;
};

// How far a save has come: every member made is one visible step (while
// there are fewer than a hundred) plus the bytes it is made from (a
// picture's raw pixels), and writing the file its bytes, guessed until the
// package is made.
struct SaveMeter {
    Progress progress;
    qint64 done = 0, total = 0;
    qint64 step = 0;

    void add(qint64 bytes)
    {
        done += step + bytes;
        reportProgress(progress, done, std::max(done, total));
    }
    // Part way through the next member: `bytes` of it made. False when the
    // save is to stop.
    bool within(qint64 bytes) const
    {
        return !progress || progress(done + bytes, std::max(done + bytes, total));
    }
    // Plans `members` steps, the bytes they are made from and the guess of
    // the file's bytes.
    void plan(int members, qint64 bytes, qint64 fileBytes)
    {
        const qint64 weight = bytes + fileBytes;
        step = members < 100 ? weight / (100 - members) + 1 : 0; // each step moves the percentage
        total = done + members * step + weight;
        reportProgress(progress, done, total);
    }
};

qint64 rawBytes(const Bitmap& b) { return qint64(b.width()) * b.height() * qint64(sizeof(Pixel)); }

SavedTemplate buildTemplate(const Document& d, SaveMeter* meter = nullptr)
{
    SavedTemplate out;
    out.textSettings = savedTextSettings(d.TextSettingsTree);
    out.layersInfo = layersInfoTree(d);
    const QrCodeLayers qrCodes = savedQrCodes(d);
    const bool progress = meter && meter->progress;

    // Which members there will be, for the progress: the avatar's, one per
    // layer, the two XML documents and the QR settings, each weighing the
    // bytes it is made from.
    const bool avatarAsMade = hasVisiblePixel(d.AvatarUnfiltered);
    const bool avatar = avatarAsMade || hasVisiblePixel(d.AvatarImage);
    const bool avatarShown = avatarAsMade && !(d.AvatarImage == d.AvatarUnfiltered);
    const int n = d.layerCount();
    const QByteArray info = writeXml(out.textSettings), layers = writeXml(out.layersInfo);
    const QByteArray qrBytes = qrCodes.empty() ? QByteArray() : writeQrCodes(qrCodes);
    const bool hasLayout = &d.layout() != &kTwitterLayout;
    const QByteArray layoutBytes = hasLayout ? layoutXml(d.layout()) : QByteArray();
    std::vector<int> encodedAs(static_cast<size_t>(n)); // the first layer with the same pixels
    std::unordered_map<qint64, int> firstWithPixels;
    for (int i = 0; i < n; ++i)
        encodedAs[size_t(i)] = firstWithPixels.emplace(d.DocumentLayers.layerBitmap(i).image().cacheKey(), i).first->second;
    const auto layerWork = [&](int i) { return encodedAs[size_t(i)] == i ? rawBytes(d.DocumentLayers.layerBitmap(i)) : 0; };
    if (meter) {
        qint64 work = (avatar ? rawBytes(avatarAsMade ? d.AvatarUnfiltered : d.AvatarImage) : 0) +
                      (avatarShown ? rawBytes(d.AvatarImage) : 0) + info.size() + layers.size() + qrBytes.size() + layoutBytes.size();
        for (int i = 0; i < n; ++i)
            work += layerWork(i);
        // Pictures rarely pack to more than three quarters of their raw bytes.
        meter->plan(int(avatar) + int(avatarShown) + n + 2 + int(!qrCodes.empty()) + int(hasLayout), work, work * 3 / 4 + 1);
    }
    const auto added = [&](qint64 bytes) {
        if (meter)
            meter->add(bytes);
    };

    // A picture written in bands (a large one) reports its rows as they are
    // done, and may be stopped between them.
    const auto encode = [&](const Bitmap& b) {
        if (!meter || !meter->progress)
            return encodePngMember(b);
        return encodePngMember(b, [&](qint64 rows, qint64 height) { return meter->within(rawBytes(b) * rows / height); });
    };
    if (avatar) {
        const Bitmap& a = avatarAsMade ? d.AvatarUnfiltered : d.AvatarImage;
        out.package.addMember(kAvatarMember, encode(a));
        added(rawBytes(a));
    }
    if (avatarShown) {
        out.package.addMember(kAvatarShownMember, encode(d.AvatarImage));
        added(rawBytes(d.AvatarImage));
    }

    // Layers are encoded side by side, each picture once however many layers
    // share it; the members are added in layer order, so the file does not
    // depend on the number of threads. With a progress, layers go in groups
    // as large as the worker pool, and each member is reported as it is added.
    // A picture written in bands keeps the workers busy by itself: it goes
    // alone, so that its progress is seen and a stop heeded at once.
    const auto layer = [&](int i) -> const Bitmap& { return d.DocumentLayers.layerBitmap(i); };
    const auto alone = [&](int i) {
        return encodedAs[size_t(i)] == i && rawBytes(layer(i)) > qint64(PngWriteOptions().oneShotBytes);
    };
    // A large picture is written into the file as it is compressed when
    // saving (the package is then written only once).
    const bool stream = meter != nullptr;
    const auto streamed = [](const Bitmap& picture, const QString& name) -> TemplatePackage::Producer {
        return [picture, name](const TemplatePackage::Sink& sink, const std::function<bool()>& keepGoing) {
            PngWriteOptions options;
            options.progress = [&](qint64, qint64) { return keepGoing(); };
            try {
                encodePngTo(picture, options, [&](const uint8_t* bytes, size_t count) {
                    sink(QByteArrayView(reinterpret_cast<const char*>(bytes), qsizetype(count)));
                });
            } catch (const std::bad_alloc&) {
                throw TemplateError(QStringLiteral("The layer \"%1\" cannot be saved: not enough memory for %2 x %3 pixels")
                                        .arg(name)
                                        .arg(picture.width())
                                        .arg(picture.height()));
            }
        };
    };
    std::vector<QByteArray> pictures(static_cast<size_t>(n));
    std::vector<std::optional<TemplateError>> errors(static_cast<size_t>(n));
    const int group = progress ? std::max(1, parallelThreads()) : std::max(1, n);
    for (int first = 0, last = 0; first < n; first = last) {
        last = first + 1;
        if (alone(first) && stream) {
            // Made as the file is written, straight into it: its compressed
            // bytes are never held together beside the picture.
        } else if (alone(first)) {
            try {
                pictures[size_t(first)] = encode(layer(first));
            } catch (const TemplateError& e) {
                errors[size_t(first)] = e;
            }
        } else {
            while (last < n && last - first < group && !alone(last))
                ++last;
            parallelFor(last - first, 1, [&](int begin, int end) {
                for (int i = first + begin; i < first + end; ++i) {
                    if (encodedAs[size_t(i)] != i)
                        continue;
                    try {
                        pictures[size_t(i)] = encodePngMember(layer(i));
                    } catch (const TemplateError& e) {
                        errors[size_t(i)] = e;
                    }
                }
            });
        }
        for (int i = first; i < last; ++i) {
            const int e = encodedAs[size_t(i)];
            if (errors[size_t(e)])
                throw TemplateError(QStringLiteral("The layer \"%1\" cannot be saved: %2")
                                        .arg(d.DocumentLayers.layerName(i), errors[size_t(e)]->message()));
            const QByteArray member = d.DocumentLayers.layerName(i).toUtf8() + ".png";
            if (stream && alone(e)) {
                out.package.addStreamedMember(QByteArrayView(member), streamed(layer(e), d.DocumentLayers.layerName(i)),
                                              rawBytes(layer(e)) * 3 / 4);
                added(0); // its work is done as the file is written
            } else {
                out.package.addMember(QByteArrayView(member), pictures[size_t(e)]);
                added(layerWork(i));
            }
        }
    }
    out.package.addMember(kInfoMember, info);
    added(info.size());
    out.package.addMember(kLayersMember, layers);
    added(layers.size());
    // QR settings only when the document has QR layers: other templates stay
    // exactly as they were, and older readers skip the member.
    if (!qrCodes.empty()) {
        out.package.addMember(QByteArrayView(kQrCodesMember), qrBytes);
        added(qrBytes.size());
    }
    // Likewise the layout: classic templates have no such member.
    if (hasLayout) {
        out.package.addMember(kLayoutMember, layoutBytes);
        added(layoutBytes.size());
    }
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
    int member = -1; // the package member holding the picture
};

class TemplateReader {
public:
    TemplateReader(const TemplatePackage& package, const QString& fileName, qint64 pictureBudget)
        : m_package(package), m_file(fileName), m_budget(pictureBudget)
    {
    }

    [[noreturn]] void fail(const QString& what) const
    {
        throw TemplateError(QStringLiteral("%1 - %2").arg(m_file, what));
    }

    QString memberLabel(QByteArrayView name) const
    {
        return QStringLiteral("%1 - member \"%2\"").arg(m_file, QString::fromUtf8(name));
    }

    XmlDocument xml(QByteArrayView name) const
    {
        const int i = m_package.indexOf(name);
        if (i < 0)
            fail(QStringLiteral("the template has no \"%1\"").arg(QString::fromUtf8(name)));
        return readXml(m_package.memberView(i), memberLabel(name));
    }

    // Decodes the pictures of these members. Members with the same bytes are
    // one picture, decoded once and shared (pixels are copied only when a
    // layer is changed). Before anything is decoded, the distinct pictures,
    // with those decoded before, are checked against the budget by the sizes
    // their headers claim.
    void decode(const std::vector<int>& members)
    {
        std::vector<int> fresh;
        qint64 bytes = 0;
        for (int m : members) {
            const int p = pictureOf(m);
            if (m_pictures.count(p) || std::find(fresh.begin(), fresh.end(), p) != fresh.end())
                continue;
            fresh.push_back(p);
            // A size that is not a PNG's or is beyond the decoder's limit is refused
            // by the decoder with its own message.
            if (const std::optional<QSize> size = pngHeaderSize(m_package.memberView(p))) {
                const qint64 pixels = qint64(size->width()) * size->height();
                if (pixels <= kMaxPicturePixels)
                    bytes += pixels * 4;
            }
        }
        if (m_decodedBytes + bytes > m_budget)
            fail(QStringLiteral("the pictures of the template would take %1 MiB when decoded, more than the %2 MiB "
                                "allowed (setting \"%3\")")
                     .arg(QString::number((m_decodedBytes + bytes + (1 << 20) - 1) >> 20),
                          QString::number(m_budget >> 20), kPictureBudgetKey));
        m_decodedBytes += bytes;
        // With a progress, the bytes of the members consumed are reported
        // while they are decoded, and the decodes stop at once on Cancel.
        std::vector<PngMemberSource> sources;
        sources.reserve(fresh.size());
        for (int p : fresh)
            sources.push_back({m_package.memberView(p), memberLabel(m_package.entry(p).name)});
        const qint64 before = m_stepsDone;
        Progress progress;
        if (m_progress)
            progress = [&](qint64 done, qint64) { return m_progress(before + done, std::max(m_steps, before + done)); };
        std::vector<Bitmap> decoded = decodePngMembers(sources, progress);
        for (size_t i = 0; i < fresh.size(); ++i) {
            m_pictures.emplace(fresh[i], std::move(decoded[i]));
            m_stepsDone += sources[i].data.size();
        }
        reportProgress(m_progress, m_stepsDone, std::max(m_steps, m_stepsDone));
    }

    // The progress of decoding: the bytes of the pictures' members, `steps` in all.
    void setProgress(const Progress& progress, qint64 steps)
    {
        m_progress = progress;
        m_steps = steps;
        reportProgress(m_progress, 0, m_steps);
    }
    // The end of decoding: every step done.
    void finishProgress() { reportProgress(m_progress, m_steps, m_steps); }

    // The bytes of the distinct pictures among these members.
    qint64 distinctPictureBytes(const std::vector<int>& members)
    {
        std::vector<int> seen;
        qint64 bytes = 0;
        for (int m : members)
            if (const int p = pictureOf(m); std::find(seen.begin(), seen.end(), p) == seen.end()) {
                seen.push_back(p);
                bytes += m_package.memberView(p).size();
            }
        return bytes;
    }

    // The picture of a member given to decode.
    const Bitmap& picture(int member) { return m_pictures.at(pictureOf(member)); }

    std::optional<Bitmap> optionalPicture(QByteArrayView name)
    {
        const int i = m_package.indexOf(name);
        if (i < 0)
            return std::nullopt;
        decode({i});
        return picture(i);
    }

    // The layer elements of "layers.xml", each with the member of its
    // picture. A layer's picture is the member named after the layer (as the
    // container stores names); when several layers share a name, the k-th of
    // them takes the k-th member of that name, which is the order they were
    // saved in.
    std::vector<LayerRecord> layers(const XmlDocument& info) const
    {
        const XmlElement* list = info.root.child("Layers");
        if (!list)
            fail(QStringLiteral("\"layers.xml\" has no element \"Layers\""));
        std::vector<LayerRecord> out;
        out.reserve(list->children.size());
        std::vector<int> used(size_t(m_package.memberCount()), 0);
        for (const XmlElement& e : list->children) {
            static const char* const attrs[] = {"X", "Y", "Alpha", "Visible", "Icon", "ID"};
            for (const char* a : attrs)
                if (!e.hasAttribute(a))
                    fail(QStringLiteral("\"layers.xml\": the layer element \"%1\" has no attribute \"%2\"")
                             .arg(QString::fromUtf8(e.name), QString::fromLatin1(a)));
            LayerRecord r;
            r.name = QString::fromUtf8(e.value);
            r.position = QPoint(readXmlInt(*e.attribute("X")), readXmlInt(*e.attribute("Y")));
            r.opacity = readXmlInt(*e.attribute("Alpha")) & 0xFF;
            r.visible = readXmlBool(*e.attribute("Visible"));
            r.icon = readXmlInt(*e.attribute("Icon"));
            r.caption = QString::fromUtf8(*e.attribute("ID"));
            r.member = memberFor(TemplatePackage::storedName(QByteArrayView(QByteArray(e.value + ".png"))), used);
            if (r.member < 0)
                fail(QStringLiteral("the picture \"%1.png\" of the layer \"%2\" is missing").arg(r.name, r.caption));
            out.push_back(std::move(r));
        }
        return out;
    }

private:
    int memberFor(const QByteArray& name, std::vector<int>& used) const
    {
        int first = -1;
        int seen = 0;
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

    // The first member with the same bytes as this one.
    int pictureOf(int member)
    {
        const QByteArrayView bytes = m_package.memberView(member);
        if (const auto it = m_firstWithBytes.constFind(bytes); it != m_firstWithBytes.cend())
            return *it;
        m_firstWithBytes.insert(bytes, member);
        return member;
    }

    const TemplatePackage& m_package;
    QString m_file;
    qint64 m_budget;
    qint64 m_decodedBytes = 0;
    QHash<QByteArrayView, int> m_firstWithBytes;
    std::unordered_map<int, Bitmap> m_pictures;
    Progress m_progress;
    qint64 m_steps = 0, m_stepsDone = 0;
};

void addBlankCoverIfEmpty(Document& d)
{
    if (d.layerCount() > 0)
        return;
    d.addLayer(d.BlankCover.copy(), d.layout().coverPosition, 255, kCoverCaption, kCoverCaption, CoverLayer);
}

} // namespace

QString templateFileName(const QString& path)
{
    const QFileInfo info(path);
    if (!info.fileName().isEmpty() && info.suffix().isEmpty() && !info.fileName().endsWith(QLatin1Char('.')))
        return path + QLatin1Char('.') + kTemplateExtension;
    return path;
}

namespace {

[[noreturn]] void outOfMemoryWhileSaving(const QString& fileName)
{
    throw TemplateError(QStringLiteral("%1 - There is not enough memory to save the template").arg(fileName));
}

} // namespace

QByteArray templateBytes(const Document& document)
{
    try {
        return buildTemplate(document).package.toBytes();
    } catch (const std::bad_alloc&) {
        outOfMemoryWhileSaving(document.DocumentTitle);
    }
}

void SaveTemplate(Document& document, const QString& fileName, const Progress& progress)
{
    SavedTemplate t;
    try {
        SaveMeter meter{progress};
        t = buildTemplate(document, &meter);
        // Writing goes from where making the members left the progress to
        // the end, with the bytes written.
        const double made = meter.total > 0 ? double(meter.done) / double(meter.total) : 0;
        constexpr qint64 kWhole = 1000000;
        t.package.save(fileName, progress ? Progress([&](qint64 written, qint64 size) {
            reportProgress(progress, qint64(kWhole * (made + (1 - made) * double(written) / double(size))), kWhole);
            return true;
        })
                                          : Progress());
        // The file is in place: from here on the save is not stopped.
        if (progress)
            progress(1, 1);
    } catch (const std::bad_alloc&) {
        outOfMemoryWhileSaving(fileName);
    }

    document.TextSettingsTree = std::move(t.textSettings);
    document.LayersInfoTree = std::move(t.layersInfo);
    t.package.leaveInFile(fileName);
    document.Package.SetCurrent(fileName, std::move(t.package));
    document.DocumentTitle = QFileInfo(fileName).fileName();
    document.Caption = templateCaption(document.DocumentTitle);
    document.history().markSaved();
}

qint64 templatePictureBudget()
{
    bool ok = false;
    const qint64 v = QSettings().value(kPictureBudgetKey).toLongLong(&ok);
    return ok && v > 0 ? v : kDefaultPictureBudget;
}

namespace {

TemplatePackage loadPackage(const QString& fileName)
{
    try {
        return TemplatePackage::load(fileName);
    } catch (const std::bad_alloc&) {
        throw TemplateError(QStringLiteral("%1 - There is not enough memory to read the template").arg(fileName));
    }
}

// The "version" of the template's text settings ("plus": made for Facebook).
std::optional<QByteArray> templateVersion(const XmlDocument& textSettings)
{
    if (const XmlElement* info = textSettings.root.child("info"))
        return info->childValue("version");
    return std::nullopt;
}

} // namespace

TemplateOpened OpenTemplate(Document& document, const QString& fileName, const TemplateQuestion& question,
                            qint64 pictureBudget, const Progress& progress)
{
    return OpenTemplate(document, loadPackage(fileName), fileName, question, pictureBudget, progress);
}

TemplateFile readTemplateFile(const QString& fileName)
{
    TemplateFile t{loadPackage(fileName)};
    try {
        TemplateReader reader(t.package, fileName, kDefaultPictureBudget);
        const std::optional<QByteArray> version = templateVersion(reader.xml(kInfoMember));
        t.facebook = version && *version == "plus";
    } catch (const TemplateError&) {
    } catch (const std::bad_alloc&) {
    }
    return t;
}

namespace {

TemplateOpened openPackage(Document& document, TemplatePackage package, const QString& fileName,
                           const TemplateQuestion& question, qint64 pictureBudget, const Progress& progress)
{
    // Read and check everything before the document is touched.
    TemplateReader reader(package, fileName, pictureBudget);
    TemplateOpened result;

    const ProfileLayout* layout = &kTwitterLayout;
    if (const int i = package.indexOf(kLayoutMember); i >= 0)
        layout = &readLayoutXml(package.memberView(i), reader.memberLabel(kLayoutMember));
    XmlDocument textSettings = reader.xml(kInfoMember);
    std::optional<XmlDocument> layersInfo;
    std::vector<LayerRecord> layers;
    std::vector<int> members;
    if (package.hasMember(kLayersMember)) {
        layersInfo = reader.xml(kLayersMember);
        layers = reader.layers(*layersInfo);
        members.reserve(layers.size());
        for (const LayerRecord& r : layers)
            members.push_back(r.member);
    }
    if (progress) {
        qint64 steps = reader.distinctPictureBytes(members);
        for (QByteArrayView name : {kAvatarMember, kAvatarShownMember, kFacebookCoverMember})
            if (const int i = package.indexOf(name); i >= 0)
                steps += package.memberView(i).size();
        reader.setProgress(progress, steps);
    }
    if (layersInfo) {
        reader.decode(members);
        result.layersRead = true;
    }

    QrCodeLayers qrCodes;
    if (const int i = package.indexOf(QByteArrayView(kQrCodesMember)); i >= 0)
        qrCodes = readQrCodes(package.memberView(i), reader.memberLabel(QByteArrayView(kQrCodesMember)));

    const std::optional<QByteArray> version = templateVersion(textSettings);
    result.facebook = version && *version == "plus";
    bool ordinary = !result.facebook;
    if (result.facebook) {
        result.converted = question ? question(kConvertTitle, kConvertQuestion) : true;
    }

    std::optional<Bitmap> avatar, avatarShown;
    std::optional<Bitmap> facebookCover;
    if (ordinary || result.converted)
        avatar = reader.optionalPicture(kAvatarMember);
    if (ordinary && avatar)
        avatarShown = reader.optionalPicture(kAvatarShownMember);
    if (result.converted) {
        facebookCover = reader.optionalPicture(kFacebookCoverMember);
        if (avatar)
            avatar = ResampleMitchell(*avatar, layout->avatarSize().width(), layout->avatarSize().height());
    }
    const bool hasCoverPhoto = package.hasMember(kCoverPhotoMember);
    std::vector<Bitmap> pictures;
    pictures.reserve(layers.size());
    for (const LayerRecord& r : layers)
        pictures.push_back(reader.picture(r.member));
    // The last moment the open can be stopped: the document is untouched.
    reader.finishProgress();

    // Replace the document.
    const QString title = QFileInfo(fileName).fileName();
    const QString bottomMember =
        layers.empty() ? QString() : QString::fromUtf8(package.entry(layers.front().member).name);
    // Read again from the file when needed (cover commands), instead of
    // holding a large template's bytes beside its pictures.
    package.leaveInFile(fileName);
    document.Package.SetCurrent(fileName, std::move(package));
    document.removeAllLayers();
    document.setLayout(*layout);
    document.TextSettingsTree = std::move(textSettings);
    document.QrCodes = std::move(qrCodes);
    if (layersInfo) {
        document.LayersInfoTree = std::move(*layersInfo);
        for (size_t i = 0; i < layers.size(); ++i) {
            const LayerRecord& r = layers[i];
            document.addLayer(pictures[i], r.position, r.opacity, r.name, r.caption, r.icon, r.visible);
        }
        // The check mark comes from the same attribute as the visible flag.
    }
    document.DrawPreviewOverlay();
    document.DocumentTitle = title;
    document.Caption = templateCaption(title);

    if (avatar) {
        // The template's avatar is the avatar as made, and also the one shown
        // unless the template keeps the shown one (with its filters) apart.
        document.AvatarImage = avatarShown ? *avatarShown : *avatar;
        document.AvatarUnfiltered = *avatar;
        document.AvatarFromTemplate = true;
        result.avatarRead = true;
    }

    if (result.converted) {
        if (facebookCover) {
            const QSize size = document.layout().convertedCoverSize;
            document.addLayer(ResampleMitchell(*facebookCover, size.width(), size.height()),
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
    } else if (!layers.empty()) {
        // A bottom layer under another name (a new document's cover is saved
        // as "Layer1.png"): the status names its picture; it stays where it was.
        document.CoverFileName = title + QLatin1Char('/') + bottomMember;
    }
    result.bottomLayerRead = result.coverRead || !layers.empty();
    addBlankCoverIfEmpty(document);
    dropUnusedQrCodes(document);
    if (ordinary) {
        const QSize cover = document.cover().size();
        result.fitsHeader = cover.width() == document.layout().coverSize.width() &&
                            cover.height() >= document.layout().coverSize.height();
    }
    return result;
}

} // namespace

TemplateOpened OpenTemplate(Document& document, TemplatePackage package, const QString& fileName,
                            const TemplateQuestion& question, qint64 pictureBudget, const Progress& progress)
{
    try {
        return openPackage(document, std::move(package), fileName, question, pictureBudget, progress);
    } catch (const std::bad_alloc&) {
        throw TemplateError(QStringLiteral("%1 - There is not enough memory to open the template").arg(fileName));
    }
}

} // namespace corvane
