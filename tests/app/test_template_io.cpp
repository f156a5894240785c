/*
 * Tests for saving documents as template packages and opening them again. Helpers build a rich
 * document, hand-made packages and XML members, and PNGs whose image data inflates to a chosen
 * size without holding the zeros in memory. The tests check that a round trip keeps layers,
 * avatars and text settings, and that saving gives the same bytes each time. They check Facebook
 * templates and member and XML bytes. They also check that every failed or cancelled open or save
 * leaves the document and the previous file as they were, that the decoded-picture budget holds,
 * and that progress follows the bytes.
 */
#include "app/template_io.h"

#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "template/xml_tree.h"

#include "imaging/resample.h"
#include "support/history_step.h"
#include "support/png_bytes.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <zlib.h>

using namespace corvane;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

// A name and caption holding the characters XML must escape; saved, they must come back unchanged.
const QString kQuoted = QStringLiteral("Say \"hi\" & <bye>");
// Non-ASCII letters; the member name of such a layer is stored as UTF-8, as the bytes checked in
// MembersAndXmlBytes show.
const QString kAccented = QStringLiteral("Caf\u00e9 d\u00e9j\u00e0");

// A document with a photo cover moved off its place, an image layer with
// quotes and ampersands, a hidden half-transparent layer with accented
// letters, a text layer with its settings, and an avatar. `shrink` divides
// the picture sizes where a test needs no large pictures.
void fillRichDocument(Document& d, int shrink = 1)
{
    // With `shrink` at 10 the cover is 60 x 30; at 1 it is 600 x 300, which
    // RoundTripKeepsTheDocument expects not to fit the header.
    d.setCover(test::photoLike(600 / shrink, 300 / shrink, 1));
    // Moved away from (16, 21), where an open puts the cover back; tests that compare layers skip
    // the cover's offset for this reason.
    d.DocumentLayers.setLayerOffset(0, QPoint(-20, 5));
    d.addLayer(test::photoLike(120 / shrink, 80 / shrink, 2, 200), {40, 30}, 255, kQuoted, kQuoted, ImageLayer);
    // Not shrunk, half-transparent, hidden, and with a caption different from its name, so name
    // and caption must be kept apart through a save.
    d.addLayer(test::photoLike(50, 60, 3), {-10, 100}, 128, kAccented, QStringLiteral("Renamed"), ImageLayer, false);
    d.addLayer(test::photoLike(550 / shrink, 350 / shrink, 4, 90), {0, 0}, 255, QStringLiteral("Hello"),
               QStringLiteral("Hello"), TextLayer);
    // Text settings are kept under a child named after the text layer; RoundTripKeepsTheDocument
    // finds it as "hello", so that lookup ignores letter case.
    XmlElement& text = d.TextSettingsTree.root.addChild("Hello");
    text.addChild("FontSize", "30");
    // A CRLF and an ampersand inside the value must survive XML writing and reading byte for byte.
    text.addChild("Text", kAccented.toUtf8() + "\r\n& more");
    text.addChild("Texture");
    // Set on purpose: the round trip expects Normal back, because a template does not keep blend
    // modes.
    d.DocumentLayers.setBlendOperation(1, BlendOperation::Multiply);
    Bitmap avatar = test::photoLike(73, 73, 5);
    d.setAvatar(avatar);
    // Flipping a copy after setAvatar makes the shown avatar differ from the unfiltered one, so
    // the save writes "Avatar Shown.png" as well.
    avatar.flipHorizontal();
    d.AvatarImage = avatar; // shown flipped; the unfiltered one is saved
    // Made through the history so the document counts as modified; a save clears that flag and an
    // open does not.
    test::step(d, [&] { d.CoverFileName = "rich"; }); // modified
}

// Text settings as bytes without the "info" child. A save adds that child to the tree itself, so
// without removing it a saved document and an opened one could differ only by it.
QByteArray textSettingsBytes(const Document& d)
{
    XmlDocument t;
    t.root = d.TextSettingsTree.root;
    t.root.removeChild("info");
    return writeXml(t);
}

// Compares every layer field of two documents. The cover (index 0) is compared without its offset,
// since an open moves it back to (16, 21).
void expectSameLayers(const Document& a, const Document& b)
{
    ASSERT_EQ(a.layerCount(), b.layerCount());
    for (int i = 0; i < a.layerCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a.DocumentLayers.layerName(i), b.DocumentLayers.layerName(i));
        EXPECT_EQ(a.DocumentLayers.layerOpacity(i), b.DocumentLayers.layerOpacity(i));
        EXPECT_EQ(a.DocumentLayers.layerVisible(i), b.DocumentLayers.layerVisible(i));
        EXPECT_EQ(a.DocumentLayers.layerBitmap(i), b.DocumentLayers.layerBitmap(i));
        EXPECT_EQ(a.entry(i), b.entry(i));
        if (i > 0)
            EXPECT_EQ(a.DocumentLayers.layerOffset(i), b.DocumentLayers.layerOffset(i));
    }
}

// Everything of a document an open could change.
struct Snapshot {
    // The bytes of templateBytes cover layers, pictures and XML; the other fields hold what an
    // open changes outside the package.
    QByteArray bytes;
    QString title, caption, coverFile, package;
    bool modified, coverFromTemplate, avatarFromTemplate;
    QByteArray layersInfo;

    explicit Snapshot(const Document& d)
        : bytes(templateBytes(d)), title(d.DocumentTitle), caption(d.Caption), coverFile(d.CoverFileName),
          package(d.Package.FileName()), modified(d.DocumentModified()), coverFromTemplate(d.CoverFromTemplate),
          avatarFromTemplate(d.AvatarFromTemplate), layersInfo(writeXml(d.LayersInfoTree))
    {
    }
    // Defaulted: two snapshots are equal only when every field is.
    bool operator==(const Snapshot&) const = default;
};

// Runs an open and returns the TemplateError message, or "(no error)" when it succeeds; any other
// exception passes through to the test.
std::string openError(Document& d, const QString& path)
{
    try {
        OpenTemplate(d, path);
    } catch (const TemplateError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

// Builds layers.xml from (name, attributes) pairs. Each layer becomes element LayerN, where N is
// its position, and its name is the text. Attributes come as "Key=Value" words split on spaces, so
// a value cannot hold a space.
QByteArray layerXml(std::initializer_list<std::pair<QByteArray, QByteArray>> layers)
{
    XmlDocument t;
    t.root = XmlElement("LayersInfo");
    XmlElement& list = t.root.addChild("Layers");
    int i = 0;
    for (const auto& [name, attrs] : layers) {
        XmlElement& e = list.addChild("Layer" + QByteArray::number(i++), name);
        for (const QByteArray& kv : attrs.split(' ')) {
            const int eq = kv.indexOf('=');
            // Skips words with no "=" or with an empty key; for example "X=16" adds X="16" and a
            // lone "junk" adds nothing.
            if (eq > 0)
                e.addAttribute(kv.left(eq), kv.mid(eq + 1));
        }
    }
    return writeXml(t);
}

// All six attributes the reader takes from a layer. The "attribute missing" case leaves Icon out
// and expects the error to name it.
const QByteArray kAllAttrs = "X=16 Y=21 Alpha=255 Visible=-1 Icon=5 ID=Cover";

// A transparent RGBA PNG of w x h pixels whose image data inflates to
// `inflated` zero bytes (more than the picture when larger than its rows),
// deflated piece by piece so that the zeros never lie in memory at once.
QByteArray zeroPng(quint32 w, quint32 h, qint64 inflated)
{
    // Compression level 1: the zeros pack well at any level, and the fastest keeps the 200 MiB
    // cases quick.
    z_stream z{};
    deflateInit(&z, 1);
    // One mebibyte of zeros, made once and fed again and again as input; the deflate stream never
    // changes it.
    static const QByteArray zeros(1 << 20, '\0');
    QByteArray stream(1 << 16, '\0');
    qsizetype at = 0;
    // Each pass feeds at most 1 MiB. For `inflated` = 200 MiB there are 200 passes, and the last
    // one finishes the stream. With `inflated` 0 the first pass feeds nothing and finishes at
    // once, giving an empty stream.
    for (qint64 left = inflated;;) {
        const qint64 n = std::min<qint64>(left, zeros.size());
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(n);
        left -= n;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        do {
            // The output buffer doubles whenever less than 32 KiB is free, so deflate always has
            // room. It starts at 64 KiB.
            if (stream.size() - at < (1 << 15))
                stream.resize(stream.size() * 2);
            z.next_out = reinterpret_cast<Bytef*>(stream.data() + at);
            z.avail_out = uInt(stream.size() - at);
            status = deflate(&z, flush);
            // `at` is the end of the written output: the buffer size less what deflate left
            // unused.
            at = stream.size() - qsizetype(z.avail_out);
        } while (z.avail_in > 0 || (flush == Z_FINISH && status != Z_STREAM_END));
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&z);
    // Drops the unused tail of the buffer before the stream goes into the IDAT chunk.
    stream.truncate(at);
    // Signature, IHDR with the given width and height, one IDAT chunk and IEND. The IDAT may hold
    // far more than the picture's rows need.
    return QByteArray("\x89PNG\r\n\x1A\n", 8) +
           test::chunk("IHDR", test::be32(w) + test::be32(h) + QByteArray("\x08\x06\0\0\0", 5)) +
           test::chunk("IDAT", stream) + test::chunk("IEND", {});
}

// A minimal info.xml whose only content is the version. FacebookTemplates uses the version "plus"
// to mark a Facebook template.
QByteArray infoXml(const QByteArray& version)
{
    XmlDocument t;
    t.root = XmlElement("Corvane");
    t.root.addChild("info").addChild("version", version);
    return writeXml(t);
}

} // namespace

// Saves the rich document and opens it into another one, then checks layers, avatars, text
// settings, names and flags.
TEST(TemplateIo, RoundTripKeepsTheDocument)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rich.cvt");
    Document a;
    fillRichDocument(a);
    SaveTemplate(a, path);
    EXPECT_FALSE(a.DocumentModified());
    EXPECT_EQ(a.DocumentTitle, "rich.cvt");
    EXPECT_EQ(a.Caption, "rich.cvt - Corvane-T v1.3 Lite");
    EXPECT_EQ(a.Package.FileName(), path);

    Document b;
    // The target is modified and has a cover file name of its own beforehand, so the test can see
    // the open replace the name and leave the modified flag alone.
    test::step(b, [&] { b.CoverFileName = "mine"; });
    const TemplateOpened r = OpenTemplate(b, path);
    EXPECT_TRUE(r.layersRead);
    EXPECT_TRUE(r.avatarRead);
    EXPECT_TRUE(r.coverRead);
    EXPECT_FALSE(r.facebook);
    expectSameLayers(a, b);
    // The cover goes back to its place; a blend mode is not kept.
    EXPECT_EQ(b.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(b.DocumentLayers.blendOperation(1), BlendOperation::Normal);
    EXPECT_TRUE(b.DocumentLayers.isOwned(0));
    // Both avatars come back: as made ("Avatar.png") and as shown, with its
    // filters and turns ("Avatar Shown.png").
    EXPECT_EQ(b.AvatarImage, a.AvatarImage);
    EXPECT_EQ(b.AvatarUnfiltered, a.AvatarUnfiltered);
    EXPECT_TRUE(TemplatePackage::load(path).hasMember("Avatar Shown.png"));
    EXPECT_EQ(textSettingsBytes(a), textSettingsBytes(b));
    // Looked up as "hello" though saved under "Hello"; the value keeps its CRLF and ampersand.
    EXPECT_EQ(b.textSettings("hello")->childValue("Text"), kAccented.toUtf8() + "\r\n& more");

    EXPECT_EQ(b.DocumentTitle, "rich.cvt");
    EXPECT_EQ(b.Caption, "rich.cvt - Corvane-T v1.3 Lite");
    // After an open the cover file name is the template's file name followed by the cover member's
    // name.
    EXPECT_EQ(b.CoverFileName, "rich.cvt/Cover Photo.png");
    EXPECT_TRUE(b.CoverFromTemplate);
    EXPECT_TRUE(b.AvatarFromTemplate);
    EXPECT_TRUE(b.DocumentModified()); // an open leaves the history alone
    EXPECT_FALSE(r.fitsHeader);      // 600 x 300
}

// Two saves of one document, and a save of the same document opened again, must all give identical
// bytes, equal to templateBytes.
TEST(TemplateIo, SavingIsByteStable)
{
    QTemporaryDir dir;
    Document a;
    fillRichDocument(a);
    SaveTemplate(a, dir.filePath("1.cvt"));
    SaveTemplate(a, dir.filePath("2.cvt"));
    const QByteArray first = readFile(dir.filePath("1.cvt"));
    EXPECT_EQ(first, readFile(dir.filePath("2.cvt")));
    EXPECT_EQ(first, templateBytes(a));

    // Opened and saved again, the same bytes come back.
    Document b;
    OpenTemplate(b, dir.filePath("1.cvt"));
    // Without this the cover would stand at (16, 21) after the open, and layers.xml would hold
    // different X and Y values.
    b.DocumentLayers.setLayerOffset(0, QPoint(-20, 5)); // where the saved document had it
    SaveTemplate(b, dir.filePath("3.cvt"));
    EXPECT_EQ(first, readFile(dir.filePath("3.cvt")));
}

// Checks member order and names, and the exact XML bytes, for a document with one hidden,
// half-transparent image layer.
TEST(TemplateIo, MembersAndXmlBytes)
{
    Document d;
    d.addLayer(Bitmap(3, 2, Pixel(1, 2, 3)), {-3, 40}, 128, QStringLiteral("Caf\u00e9 & co"), "Say \"hi\"",
               ImageLayer, false);
    const TemplatePackage p = TemplatePackage::fromBytes(templateBytes(d), "t.cvt");
    ASSERT_EQ(p.memberCount(), 4); // no avatar member for a transparent avatar
    EXPECT_EQ(p.entry(0).name, "Cover Photo.png");
    // The layer's name as UTF-8 bytes plus ".png"; the caption is not used for the member name.
    EXPECT_EQ(p.entry(1).name, "Caf\xC3\xA9 & co.png");
    EXPECT_EQ(p.entry(2).name, "info.xml");
    EXPECT_EQ(p.entry(3).name, "layers.xml");

    // XML is written with a Latin-1 declaration, CRLF line ends and two spaces per level.
    EXPECT_EQ(p.memberAt(2), QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                                        "<Corvane>\r\n"
                                        "  <info>\r\n"
                                        "    <version>t</version>\r\n"
                                        "  </info>\r\n"
                                        "</Corvane>\r\n"));
    // Shows the mapping: visible is -1 and hidden 0, the cover has Icon 5 and an image layer 2,
    // and ID holds the caption escaped. The name's UTF-8 bytes are written one character reference
    // each, and the default cover stands at (16, 21).
    EXPECT_EQ(p.memberAt(3),
              QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
                         "<LayersInfo>\r\n"
                         "  <Layers>\r\n"
                         "    <Layer0 X=\"16\" Y=\"21\" Alpha=\"255\" Visible=\"-1\" Icon=\"5\" ID=\"Cover Photo\">"
                         "Cover Photo</Layer0>\r\n"
                         "    <Layer1 X=\"-3\" Y=\"40\" Alpha=\"128\" Visible=\"0\" Icon=\"2\" ID=\"Say &quot;hi&quot;\">"
                         "Caf&#xC3;&#xA9; &amp; co</Layer1>\r\n"
                         "  </Layers>\r\n"
                         "</LayersInfo>\r\n"));
    // An opaque layer is stored as RGB without alpha.
    EXPECT_EQ(p.memberAt(1).at(25), char(2));
}

// The first save adds "info" to the text settings tree itself. A child added later must still be
// written before it, and the tree in memory is reordered to match.
TEST(TemplateIo, TextSettingsComeBeforeInfo)
{
    QTemporaryDir dir;
    Document d;
    SaveTemplate(d, dir.filePath("a.cvt"));
    d.TextSettingsTree.root.addChild("Late").addChild("FontSize", "12");
    SaveTemplate(d, dir.filePath("a.cvt"));
    const auto& children = d.TextSettingsTree.root.children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].name, "Late");
    EXPECT_EQ(children[1].name, "info");
    const QByteArray info = *TemplatePackage::load(dir.filePath("a.cvt")).member(QStringLiteral("info.xml"));
    EXPECT_LT(info.indexOf("<Late>"), info.indexOf("<info>"));
}

// Names equal but for letter case, and a name with "/" and ":", must each read back their own
// picture, whatever member names the container gives them.
TEST(TemplateIo, LayerNamesTheContainerShortensOrRepeats)
{
    // Equal names and names with a folder part still read back their own pictures.
    QTemporaryDir dir;
    Document a;
    a.addLayer(test::photoLike(10, 10, 1), {}, 255, "photo", "photo", ImageLayer);
    a.addLayer(test::photoLike(12, 8, 2), {}, 255, "Photo", "Photo", ImageLayer);
    a.addLayer(test::photoLike(7, 7, 3), {}, 255, "logos/brand:big", "brand", ImageLayer);
    SaveTemplate(a, dir.filePath("names.cvt"));
    Document b;
    OpenTemplate(b, dir.filePath("names.cvt"));
    expectSameLayers(a, b);
}

TEST(TemplateIo, FacebookTemplates)
{
    QTemporaryDir dir;
    const Bitmap avatar = test::photoLike(100, 100, 7);
    const Bitmap cover = test::photoLike(851, 315, 8);
    const Bitmap bokeh = test::photoLike(40, 30, 9, 120);
    // Each template holds Avatar.png and Cover.png but no "Cover Photo.png", with the given
    // version in info.xml. It is saved with the .cvl extension.
    const auto makeTemplate = [&](const QByteArray& version) {
        TemplatePackage p;
        p.addMember(QByteArrayView("Avatar.png"), encodePngMember(avatar));
        p.addMember(QByteArrayView("Bokeh.png"), encodePngMember(bokeh));
        p.addMember(QByteArrayView("Cover.png"), encodePngMember(cover));
        p.addMember(QByteArrayView("info.xml"), infoXml(version));
        p.addMember(QByteArrayView("layers.xml"),
                    layerXml({{"Bokeh", "X=5 Y=6 Alpha=200 Visible=-1 Icon=2 ID=Bokeh"}}));
        const QString path = dir.filePath(QString::fromLatin1(version) + ".cvl");
        p.save(path);
        return path;
    };

    struct Case {
        QByteArray version;
        bool answer;
        bool asked, converted;
    };
    // For "plus" the user is asked and the answer decides the conversion. "Plus" is not
    // recognised, so nobody is asked.
    const Case cases[] = {
        {"plus", true, true, true},
        {"plus", false, true, false},
        {"Plus", true, false, false}, // letter case counts: an ordinary template
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString() + (c.answer ? " yes" : " no"));
        const QString path = makeTemplate(c.version);
        Document d;
        const Bitmap before = test::photoLike(73, 73, 11);
        d.setAvatar(before);
        QStringList asked;
        // The callback gets a title and a question and returns the answer; the test records both
        // strings.
        const TemplateOpened r = OpenTemplate(d, path, [&](const QString& title, const QString& text) {
            asked << title << text;
            return c.answer;
        });
        EXPECT_EQ(!asked.isEmpty(), c.asked);
        if (c.asked)
            EXPECT_EQ(asked, QStringList({"Continue?",
                                          "The template was made for Facebook.\rDo you want to convert it for Twitter?"}));
        EXPECT_EQ(r.converted, c.converted);
        EXPECT_EQ(d.DocumentLayers.layerName(0), "Bokeh");
        EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(5, 6));
        EXPECT_EQ(d.DocumentLayers.layerOpacity(0), 200);
        if (c.converted) {
            ASSERT_EQ(d.layerCount(), 2);
            // Converted: Cover.png (851 x 315) is resampled with Mitchell to 632 x 260 and added
            // as the cover at (16, 21). The template's avatar is resized to 73 x 73.
            EXPECT_EQ(d.DocumentLayers.layerBitmap(1).size(), QSize(632, 260));
            EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(16, 21));
            EXPECT_EQ(d.entry(1), (LayerEntry{"Cover Photo", CoverLayer, true}));
            EXPECT_EQ(d.DocumentLayers.layerBitmap(1), ResampleMitchell(cover, 632, 260));
            EXPECT_EQ(d.AvatarImage.size(), QSize(73, 73));
            EXPECT_TRUE(d.AvatarFromTemplate);
            EXPECT_TRUE(d.CoverFromTemplate);
            EXPECT_EQ(d.CoverFileName, QString::fromLatin1(c.version) + ".cvl/Cover.png");
        } else if (c.asked) {
            EXPECT_EQ(d.layerCount(), 1);
            EXPECT_EQ(d.AvatarImage, before);
            EXPECT_FALSE(d.AvatarFromTemplate);
            EXPECT_FALSE(d.CoverFromTemplate);
        } else {
            EXPECT_EQ(d.layerCount(), 1);
            EXPECT_EQ(d.AvatarImage, avatar); // read as it is, not resized
            EXPECT_FALSE(d.CoverFromTemplate); // no "Cover Photo.png"
        }
    }
}

// A template with only info.xml replaces the document's layers with a single cover layer.
TEST(TemplateIo, TemplateWithoutLayersKeepsACoverLayer)
{
    QTemporaryDir dir;
    TemplatePackage p;
    p.addMember(QByteArrayView("info.xml"), infoXml("t"));
    p.save(dir.filePath("bare.cvt"));
    Document d;
    d.addLayer(Bitmap(5, 5), {}, 255, "x", "x", ImageLayer);
    const TemplateOpened r = OpenTemplate(d, dir.filePath("bare.cvt"));
    EXPECT_FALSE(r.layersRead);
    ASSERT_EQ(d.layerCount(), 1);
    EXPECT_EQ(d.entry(0), (LayerEntry{"Cover Photo", CoverLayer, true}));
    // The new cover equals Bitmap(520, 260).
    EXPECT_EQ(d.cover(), Bitmap(520, 260));
}

// Every failure, from an unreadable package to a broken picture or an exceeded budget, must throw
// with the path and a reason in the message and change nothing in the document.
TEST(TemplateIo, FailedOpenLeavesTheDocumentAsItWas)
{
    QTemporaryDir dir;
    const QByteArray png = encodePngMember(Bitmap(4, 4, Pixel(9, 9, 9)));
    // Builds package bytes in memory; each case writes them to its own file.
    const auto package = [](const std::vector<std::pair<const char*, QByteArray>>& members) {
        TemplatePackage p;
        for (const auto& [name, data] : members)
            p.addMember(QByteArrayView(name), data);
        return p.toBytes();
    };
    QByteArray hugePng = png;
    // Bytes 16 to 23 of a PNG are the width and height fields of IHDR, so the header claims a
    // picture the decoder must refuse before decoding.
    hugePng.replace(16, 8, QByteArray("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8)); // 100000 x 100000
    // Twelve different pictures of 8000 x 8000 pixels (never decoded: refused by their headers).
    std::vector<std::pair<const char*, QByteArray>> bigOnes;
    QByteArray bigLayers = "<LayersInfo><Layers>";
    static const char* const bigNames[] = {"B0.png", "B1.png", "B2.png", "B3.png", "B4.png", "B5.png",
                                           "B6.png", "B7.png", "B8.png", "B9.png", "B10.png", "B11.png"};
    for (int i = 0; i < 12; ++i) {
        QByteArray big = png;
        big.replace(16, 8, QByteArray("\x00\x00\x1F\x40\x00\x00\x1F\x40", 8));
        // Each picture gets different bytes so none is shared, and the budget counts all twelve:
        // 12 x 8000 x 8000 x 4 = 3,072,000,000 bytes, or about 2930 MiB.
        big += QByteArray::number(i); // after the end chunk: different bytes, the same picture size
        bigOnes.push_back({bigNames[i], big});
        bigLayers += "<L X=\"0\" Y=\"0\" Alpha=\"255\" Visible=\"-1\" Icon=\"2\" ID=\"B\">B" + QByteArray::number(i) + "</L>";
    }
    bigLayers += "</Layers></LayersInfo>";
    bigOnes.push_back({"info.xml", infoXml("t")});
    bigOnes.push_back({"layers.xml", bigLayers});
    // A layer picture with a text chunk claiming 1.8 GB in 71 bytes.
    QByteArray lyingPng = png.left(33) + QByteArray("\x6B\x49\xD2\x00zTXtComment\0\0x\x9c\x03\0\0\0\0\x01", 26) +
                          png.right(12);

    struct Case {
        const char* what;
        QByteArray file;
        const char* message;
    };
    // Each case expects its fragment in the message. The refusals come from headers, chunk lengths
    // and the decode budget, before large pictures are decoded.
    const Case cases[] = {
        {"not a package", "hello, world", "This is not PAK file"},
        {"no info.xml", package({{"Cover.png", png}}), "\"info.xml\""},
        {"unreadable info.xml", package({{"info.xml", "<Corvane><info>"}}), "info.xml"},
        {"no Layers element", package({{"info.xml", infoXml("t")}, {"layers.xml", "<LayersInfo/>"}}), "Layers"},
        {"attribute missing",
         package({{"Cover.png", png},
                  {"info.xml", infoXml("t")},
                  {"layers.xml", layerXml({{"Cover", "X=16 Y=21 Alpha=255 Visible=-1 ID=Cover"}})}}),
         "\"Icon\""},
        {"picture missing",
         package({{"info.xml", infoXml("t")}, {"layers.xml", layerXml({{"Ghost", kAllAttrs}})}}), "Ghost.png"},
        {"picture not a PNG",
         package({{"Ghost.png", "GIF89a...."}, {"info.xml", infoXml("t")}, {"layers.xml", layerXml({{"Ghost", kAllAttrs}})}}),
         "Ghost.png"},
        {"picture too large",
         package({{"Ghost.png", hugePng}, {"info.xml", infoXml("t")}, {"layers.xml", layerXml({{"Ghost", kAllAttrs}})}}),
         "Ghost.png"},
        {"bad avatar",
         package({{"Avatar.png", "nope"}, {"info.xml", infoXml("t")}}), "Avatar.png"},
        {"text chunk bomb",
         package({{"Ghost.png", lyingPng}, {"info.xml", infoXml("t")}, {"layers.xml", layerXml({{"Ghost", kAllAttrs}})}}),
         "\"Ghost.png\": the PNG chunk zTXt (number 1) claims 1800000000 bytes"},
        {"image data far past the picture",
         package({{"Ghost.png", zeroPng(64, 64, qint64(200) << 20)}, {"info.xml", infoXml("t")},
                  {"layers.xml", layerXml({{"Ghost", kAllAttrs}})}}),
         "\"Ghost.png\": the PNG picture cannot be read (the image data holds more than the picture)"},
        {"pictures beyond the budget", package(bigOnes),
         "the pictures of the template would take 2930 MiB when decoded, more than the 2048 MiB allowed (setting "
         "\"Templates/DecodedPictureBudget\")"},
    };

    // The document holds an opened template with changes on top.
    Document d;
    // The document holds an opened template with an unsaved change on top, so file name, flags and
    // package all have values an open would replace.
    fillRichDocument(d, 10);
    SaveTemplate(d, dir.filePath("good.cvt"));
    OpenTemplate(d, dir.filePath("good.cvt"));
    test::step(d, [&] { d.addLayer(Bitmap(3, 3, Pixel(1, 1, 1)), {7, 7}, 10, "Extra", "Extra", ImageLayer); });
    const Snapshot before(d);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what) + ".cvt");
        writeFile(path, c.file);
        const std::string message = openError(d, path);
        // Each message must name the file as well as the reason.
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_TRUE(Snapshot(d) == before);
    }
    // A file that does not exist must also fail and leave the document as it was.
    EXPECT_NE(openError(d, dir.filePath("absent.cvt")), "(no error)");
    EXPECT_TRUE(Snapshot(d) == before);
}

// Opening a template of large pictures: progress advances by the bytes
// decoded, and a Cancel stops the decodes within moments, the document as it
// was. Ten members whose image data goes on far past their pictures are
// refused as quickly.
TEST(TemplateIo, CancelStopsTheOpenAtOnceAndLeavesTheDocument)
{
    // One template of two large pictures, cancelled at the second progress report, and one of ten
    // PNGs whose data runs past their pictures. Both must end within a second and change nothing.
    QTemporaryDir dir;
    // Builds package bytes with one image layer per picture, named P0, P1 and so on.
    const auto templateOf = [](const std::vector<QByteArray>& pictures) {
        TemplatePackage p;
        QByteArray layers = "<LayersInfo><Layers>";
        for (size_t i = 0; i < pictures.size(); ++i) {
            p.addMember("P" + QByteArray::number(qulonglong(i)) + ".png", pictures[i]);
            layers += "<L X=\"0\" Y=\"0\" Alpha=\"255\" Visible=\"-1\" Icon=\"2\" ID=\"P\">P" +
                      QByteArray::number(qulonglong(i)) + "</L>";
        }
        p.addMember(QByteArrayView("info.xml"), infoXml("t"));
        p.addMember(QByteArrayView("layers.xml"), layers + "</Layers></LayersInfo>");
        return p.toBytes();
    };
    // Two pictures of 12000 x 12000 (576 MB each decoded; about a second each
    // without Cancel), ten of 64 x 64 with 200 MB of image data each.
    const QByteArray large = zeroPng(12000, 12000, qint64(12000) * (1 + 12000 * 4));
    // `large` holds exactly the rows of a 12000 x 12000 RGBA picture: per row one filter byte plus
    // 48,000 pixel bytes. The "x" after the end chunk makes the second member's bytes differ, so
    // it is decoded on its own and not shared.
    writeFile(dir.filePath("large.cvt"), templateOf({large, large + "x"}));
    // 200 MiB of data against the 16,448 bytes a 64 x 64 RGBA picture needs (64 rows of 1 + 256
    // bytes), so the decoder must stop once the rows are full.
    const QByteArray endless = zeroPng(64, 64, qint64(200) << 20);
    std::vector<QByteArray> endlessOnes;
    for (int i = 0; i < 10; ++i)
        endlessOnes.push_back(endless + QByteArray::number(i)); // different members, after the end chunk
    writeFile(dir.filePath("endless.cvt"), templateOf(endlessOnes));

    Document d;
    fillRichDocument(d, 10);
    const Snapshot before(d);
    for (const char* file : {"large.cvt", "endless.cvt"}) {
        SCOPED_TRACE(file);
        std::vector<qint64> reports;
        QElapsedTimer sinceCancel;
        // Records each report. On the second it starts the timer and returns false, which asks for
        // the cancel; the first returns true.
        const Progress cancelSecond = [&](qint64 done, qint64 total) {
            reports.push_back(done);
            EXPECT_LE(done, total);
            if (reports.size() == 2)
                sinceCancel.start();
            return reports.size() < 2;
        };
        QElapsedTimer whole;
        whole.start();
        // large.cvt ends in WorkCancelled; endless.cvt ends in a TemplateError about the image
        // data. Either way the document must stay as it was.
        try {
            OpenTemplate(d, dir.filePath(QString::fromLatin1(file)), {}, templatePictureBudget(), cancelSecond);
            ADD_FAILURE() << "opened";
        } catch (const WorkCancelled&) {
            EXPECT_LT(sinceCancel.elapsed(), 500);
        } catch (const TemplateError& e) {
            EXPECT_TRUE(e.message().contains("the image data holds more than the picture")) << e.message().toStdString();
        }
        EXPECT_LT(whole.elapsed(), 1000);
        EXPECT_TRUE(Snapshot(d) == before);
    }
}

// Members that share bytes must be decoded once, the result shared by every layer naming them, and
// counted once against the budget.
TEST(TemplateIo, PicturesSharedByLayersAreDecodedOnceAndCountOnce)
{
    QTemporaryDir dir;
    // 400 x 300 x 4 = 480,000 bytes decoded, under the 1 MiB budget of the open below even though
    // 206 layers use it.
    const Bitmap photo = test::photoLike(400, 300, 3, 200); // 480000 bytes decoded
    const QByteArray png = encodePngMember(photo);
    // Six directory entries pointing at the same bytes; 200 layers naming the first.
    static const char* const names[] = {"A", "B", "C", "D", "E", "F"};
    TemplatePackage p;
    for (const char* name : names)
        p.addMember(QByteArray(name) + ".png", png);
    QByteArray layers = "<LayersInfo><Layers>";
    const auto layer = [&](const QByteArray& name) {
        layers += "<L X=\"1\" Y=\"2\" Alpha=\"255\" Visible=\"-1\" Icon=\"2\" ID=\"x\">" + name + "</L>";
    };
    for (int i = 0; i < 200; ++i)
        layer("A");
    for (const char* name : names)
        layer(name);
    p.addMember(QByteArrayView("info.xml"), infoXml("t"));
    p.addMember(QByteArrayView("layers.xml"), layers + "</Layers></LayersInfo>");
    QByteArray bytes = p.toBytes();
    // Reads the little-endian directory offset at byte 4. In each of entries 1 to 5, at 128 bytes
    // per entry, it overwrites the field 120 bytes in, so that B to F point at the same bytes as
    // A.
    const qint32 directory = qFromLittleEndian<qint32>(bytes.constData() + 4);
    for (int k = 1; k < 6; ++k)
        qToLittleEndian<qint32>(12, bytes.data() + directory + k * 128 + 120);
    writeFile(dir.filePath("shared.cvt"), bytes);

    Document d;
    OpenTemplate(d, dir.filePath("shared.cvt"), {}, 1 << 20);
    ASSERT_EQ(d.layerCount(), 206);
    // Every layer must use the one pixel buffer of layer 0; comparing buffer pointers shows no
    // copy was made.
    const uchar* pixels = d.DocumentLayers.layerBitmap(0).image().constBits();
    for (int i = 0; i < d.layerCount(); ++i)
        ASSERT_EQ(d.DocumentLayers.layerBitmap(i).image().constBits(), pixels) << i;
    EXPECT_EQ(d.DocumentLayers.layerBitmap(205), photo);
    // A change to one layer's pixels stays in that layer.
    d.DocumentLayers.layerBitmapForEdit(3).setPixel(0, 0, Pixel(1, 2, 3));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(4).pixel(0, 0), photo.pixel(0, 0));

    // Saved and opened again: the same pictures, each layer's member the same bytes.
    SaveTemplate(d, dir.filePath("again.cvt"));
    Document again;
    OpenTemplate(again, dir.filePath("again.cvt"));
    expectSameLayers(d, again);

    // Three different pictures go beyond 1 MiB; the message says how much they need.
    TemplatePackage three;
    three.addMember(QByteArrayView("A.png"), png);
    three.addMember(QByteArrayView("Other.png"), encodePngMember(test::photoLike(400, 300, 4)));
    three.addMember(QByteArrayView("Third.png"), encodePngMember(test::photoLike(400, 300, 5)));
    three.addMember(QByteArrayView("info.xml"), infoXml("t"));
    three.addMember(QByteArrayView("layers.xml"), layerXml({{"A", kAllAttrs}, {"Other", kAllAttrs}, {"Third", kAllAttrs}}));
    three.save(dir.filePath("three.cvt"));
    // Three different pictures take 3 x 480,000 = 1,440,000 bytes, about 1.37 MiB. The message
    // below shows 2 MiB, so the size is rounded up.
    const Snapshot before(d);
    try {
        OpenTemplate(d, dir.filePath("three.cvt"), {}, 1 << 20);
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_EQ(e.message(), dir.filePath("three.cvt") +
                                   " - the pictures of the template would take 2 MiB when decoded, more than the 1 MiB "
                                   "allowed (setting \"Templates/DecodedPictureBudget\")");
    }
    EXPECT_TRUE(Snapshot(d) == before);
    // A budget of exactly 3 x 480,000 bytes is enough: only a sum above the budget is refused.
    EXPECT_NO_THROW(OpenTemplate(d, dir.filePath("three.cvt"), {}, 3 * 480000));
}

// A save that fails, whether on a name the container cannot hold or a folder that does not exist,
// must keep the previous file, the modified flag, the title and the package file name, and leave
// no temporary file.
TEST(TemplateIo, FailedSaveKeepsThePreviousFileAndTheFlag)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.cvt");
    Document d;
    SaveTemplate(d, path);
    const QByteArray previous = readFile(path);

    // A layer name the container cannot hold makes the save fail.
    test::step(d, [&] { d.addLayer(Bitmap(2, 2), {}, 255, QString(130, QLatin1Char('n')), "long", ImageLayer); });
    // Set to check that a failed save does not set the title from the path.
    d.DocumentTitle = "mine";
    EXPECT_THROW(SaveTemplate(d, path), TemplateError);
    EXPECT_EQ(readFile(path), previous);
    EXPECT_TRUE(d.DocumentModified());
    EXPECT_EQ(d.DocumentTitle, "mine");

    test::step(d, [&] { d.removeLayer(1); });
    EXPECT_THROW(SaveTemplate(d, dir.filePath("no/such/folder/x.cvt")), TemplateError);
    EXPECT_TRUE(d.DocumentModified());
    EXPECT_EQ(d.Package.FileName(), path);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.cvt"}); // no temporary left
}

// A long save advances with the bytes: through each picture as it is
// encoded and through the file as it is written, not in one jump at the end;
// stopped while writing, the previous file stays.
TEST(TemplateIo, SaveProgressFollowsTheBytesWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.cvt");
    Document d;
    // Noise does not pack: some 4.8 MB of pixels give a file of about that size.
    Bitmap noise(1200, 1000);
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // A linear congruential step, so the noise is the same on every run. Its top three
            // bytes give the channels, which leaves little for the compressor.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, Pixel(uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8)));
        }
    d.addLayer(noise, {}, 255, QStringLiteral("Noise"), QStringLiteral("Noise"), ImageLayer);
    SaveTemplate(d, path);
    const QByteArray previous = readFile(path);
    // More than three pieces, so there are reports between pieces while the file is written.
    ASSERT_GT(previous.size(), 3 * TemplatePackage::kSavePiece);

    std::vector<double> seen;
    const Progress record = [&](qint64 done, qint64 total) {
        seen.push_back(double(done) / double(total));
        return true;
    };
    test::step(d, [&] { d.DocumentLayers.layerBitmapForEdit(1).setPixel(0, 0, Pixel(1, 2, 3)); });
    SaveTemplate(d, path, record);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);
    // The start, one report per member, one between pieces of the file while
    // it is written, the end.
    const int members = TemplatePackage::load(path).memberCount();
    // Reports during the write: all of them less the start, the end and one per member.
    const int whileWriting = int(seen.size()) - 2 - members;
    EXPECT_GE(whileWriting, previous.size() / TemplatePackage::kSavePiece - 1);
    // `seen[members]` is the fraction done once all members are made. It lies between 0.3 and 0.7
    // because pictures count by their pixels and the write by its bytes.
    EXPECT_GT(seen[size_t(members)], 0.3); // all members made: the pictures weigh their pixels
    EXPECT_LT(seen[size_t(members)], 0.7); // and the file its bytes

    // Stopped while the file is being written: the file before stays.
    const QByteArray second = readFile(path);
    test::step(d, [&] { d.DocumentLayers.layerBitmapForEdit(1).setPixel(1, 0, Pixel(1, 2, 3)); });
    int reports = 0;
    // The callback returns false on report number `stopAt`, the third from last of the save above,
    // which falls while the file is being written.
    const int stopAt = int(seen.size()) - 2; // a report while writing
    EXPECT_THROW(SaveTemplate(d, path, [&](qint64, qint64) { return ++reports < stopAt; }), WorkCancelled);
    EXPECT_EQ(readFile(path), second);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.cvt"}); // no temporary left
}

TEST(TemplateIo, FailingWritesSayWhyAndKeepThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.cvt");
    Document d;
    SaveTemplate(d, path);
    const QByteArray previous = readFile(path);
    d.addLayer(test::photoLike(300, 300, 8), {}, 255, "Noise", "Noise", ImageLayer);

    // A file size limit makes the writes fail part way, as a full disk does.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 64 KiB, below what the 300 x 300 layer needs, so the save fails part way.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message = "(no error)";
    try {
        SaveTemplate(d, path);
    } catch (const TemplateError& e) {
        message = e.message().toStdString();
    }
    // Limit and signal are restored before the checks, so a failing expectation cannot leave them
    // set for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
    // The message must carry the system's text for EFBIG besides the path.
    EXPECT_NE(message.find(std::strerror(EFBIG)), std::string::npos) << message;
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.cvt"});
}

// ".cvt" is added unless the name already ends in ".cvt" or ".cvl".
TEST(TemplateIo, FileNames)
{
    EXPECT_EQ(templateFileName("/x/work"), "/x/work.cvt");
    EXPECT_EQ(templateFileName("/x/work.cvt"), "/x/work.cvt");
    EXPECT_EQ(templateFileName("/x/work.cvl"), "/x/work.cvl");
}

// A declaration and root names other than the ones the save writes must be written back as they
// were read.
TEST(TemplateIo, ReadDeclarationsAndRootsAreWrittenBack)
{
    QTemporaryDir dir;
    const QByteArray decl = "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\r\n";
    TemplatePackage p;
    p.addMember(QByteArrayView("Cover Photo.png"), encodePngMember(Bitmap(4, 4, Pixel(1, 2, 3))));
    p.addMember(QByteArrayView("info.xml"), decl + "<Designer>\r\n  <info>\r\n    <version>t</version>\r\n  </info>\r\n"
                                                   "</Designer>\r\n");
    p.addMember(QByteArrayView("layers.xml"),
                decl + "<Info>\r\n  <Layers>\r\n    <Layer0 X=\"1\" Y=\"2\" Alpha=\"255\" Visible=\"-1\" Icon=\"5\" "
                       "ID=\"Cover Photo\">Cover Photo</Layer0>\r\n  </Layers>\r\n</Info>\r\n");
    p.save(dir.filePath("in.cvt"));
    Document d;
    OpenTemplate(d, dir.filePath("in.cvt"));
    SaveTemplate(d, dir.filePath("out.cvt"));
    const TemplatePackage out = TemplatePackage::load(dir.filePath("out.cvt"));
    // info.xml comes back byte for byte, with its 1.1 UTF-8 declaration and its Designer root.
    EXPECT_EQ(*out.member(QStringLiteral("info.xml")), *p.member(QStringLiteral("info.xml")));
    // The cover went back to its place when it was opened.
    EXPECT_EQ(*out.member(QStringLiteral("layers.xml")),
              decl + "<Info>\r\n  <Layers>\r\n    <Layer0 X=\"16\" Y=\"21\" Alpha=\"255\" Visible=\"-1\" Icon=\"5\" "
                     "ID=\"Cover Photo\">Cover Photo</Layer0>\r\n  </Layers>\r\n</Info>\r\n");
}

TEST(TemplateIo, AvatarWithoutFiltersAddsNoMember)
{
    QTemporaryDir dir;
    Document d;
    fillRichDocument(d);
    // With no filters the shown avatar equals the unfiltered one, and the save writes only
    // "Avatar.png".
    d.AvatarImage = d.AvatarUnfiltered; // no filters: the file stays as older versions wrote it
    SaveTemplate(d, dir.filePath("plain.cvt"));
    const TemplatePackage package = TemplatePackage::load(dir.filePath("plain.cvt"));
    EXPECT_FALSE(package.hasMember("Avatar Shown.png"));
    EXPECT_TRUE(package.hasMember("Avatar.png"));
    Document b;
    OpenTemplate(b, dir.filePath("plain.cvt"));
    EXPECT_EQ(b.AvatarImage, d.AvatarUnfiltered);
    EXPECT_EQ(b.AvatarUnfiltered, d.AvatarUnfiltered);
}

// A classic template keeps the bytes it was always saved with (check sum of
// the package written before pictures were encoded in bands).
TEST(TemplateIo, ClassicTemplatesKeepTheirBytes)
{
    Document d;
    fillRichDocument(d);
    // The first 24 hexadecimal digits of the SHA-256 of the package bytes. Any change in how the
    // rich document is encoded changes them.
    EXPECT_EQ(QCryptographicHash::hash(templateBytes(d), QCryptographicHash::Sha256).toHex().left(24).toStdString(), "0e3222a4b8460aedb8975f9e");
}

// A large picture advances the save as its rows are encoded, and a stop
// asked for part way through it ends the save at once: the previous file
// stays and no temporary file is left.
TEST(TemplateIo, ALargePictureAdvancesTheSaveAndStopsItAtOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.cvt");
    Document d;
    // 3000 x 2000 pixels, large enough for the encoding to report progress by its rows.
    d.addLayer(test::photoLike(3000, 2000, 4), {}, 255, QStringLiteral("Photo"), QStringLiteral("Photo"), ImageLayer);
    std::vector<double> seen;
    SaveTemplate(d, path, [&](qint64 done, qint64 total) {
        seen.push_back(double(done) / double(total));
        return true;
    });
    // The picture weighs half the work: the save advances while it is encoded.
    EXPECT_GE(std::count_if(seen.begin(), seen.end(), [](double f) { return f > 0.05 && f < 0.5; }), 1);
    const QByteArray previous = readFile(path);
    // Written into the file as it was encoded: the same bytes as made in
    // memory, and the picture reads back; the package is left in the file.
    EXPECT_EQ(previous, templateBytes(d));
    // After the save the document's package reads from the new file, so the member can be read
    // from it.
    EXPECT_TRUE(d.Package.ReadMember(QStringLiteral("Photo.png")).has_value());
    Document back;
    OpenTemplate(back, path);
    EXPECT_TRUE(back.DocumentLayers.layerBitmap(1) == d.DocumentLayers.layerBitmap(1));

    test::step(d, [&] { d.DocumentLayers.layerBitmapForEdit(1).setPixel(0, 0, Pixel(1, 2, 3)); });
    QElapsedTimer sinceStop;
    // Returns true while at or below 5% done. On the first report above that it starts the timer
    // and stops the save.
    EXPECT_THROW(SaveTemplate(d, path,
                              [&](qint64 done, qint64 total) {
                                  if (double(done) / double(total) <= 0.05)
                                      return true;
                                  sinceStop.start();
                                  return false;
                              }),
                 WorkCancelled);
    // Fails if no report ever went above 5%; otherwise the stop must come within a second.
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), 1000);
    EXPECT_EQ(readFile(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"large.cvt"});
    // A stopped save leaves the modified flag set.
    EXPECT_TRUE(d.DocumentModified());
}
