/*
 * Checks the profile layouts the document can target. It covers looking them up, mock-up geometry
 * and composition against each page's known sizes, saving and opening templates with or without a
 * layout member, converting a document between layouts as one undoable step, and exporting within
 * byte limits. ProfilePages runs its parameterized tests once for each PageCase in kPages, named
 * by the case id. noise gives a fixed-seed picture that compresses poorly, which pushes the JPEG
 * size search below full quality.
 */
#include "app/document.h"
#include "app/cover_commands.h"
#include "app/document_history.h"
#include "app/export.h"
#include "app/layout_commands.h"
#include "app/preview.h"
#include "app/qr_commands.h"
#include "app/template_io.h"

#include "support/test_support.h"

#include "imaging/limited_export.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <cmath>

using namespace corvane;
using namespace corvane::test;

namespace {

// Today's profile pages, with the numbers their size guides give.
struct PageCase {
    const char* id;
    QSize header;       // the upload size of the header
    QSize avatar;       // ... and of the avatar
    qint64 headerLimit; // bytes
    qint64 avatarLimit;
    // This share is compared with the layout's avatar width divided by its exported header width,
    // to within 0.01.
    double circleShare; // the avatar circle's width over the header's, as the desktop page shows them
    // Measured as (header bottom + 1 - ring top) divided by ring height. For 0.5, the ring is
    // centred on the header's bottom edge.
    double overlap;     // the share of the ring's height lying over the header
};

const PageCase kPages[] = {
    // X: a 600 px column, a 134 px circle centred on the header's bottom edge.
    {"x", QSize(1500, 500), QSize(400, 400), 5'000'000, 2'000'000, 134.0 / 600.0, 0.5},
    // LinkedIn: an 804 px card, a 152 px photo with 112 of its 160 px over the background.
    {"linkedin", QSize(1584, 396), QSize(400, 400), 8'000'000, 8'000'000, 152.0 / 804.0, 112.0 / 160.0},
};

class ProfilePages : public ::testing::TestWithParam<PageCase> {};

INSTANTIATE_TEST_SUITE_P(Layouts, ProfilePages, ::testing::ValuesIn(kPages),
                         [](const auto& info) { return std::string(info.param.id); });

const Pixel kRed(255, 0, 0);

} // namespace

TEST(ProfileLayouts, LookupByIdAndName)
{
    // There are three layouts, and the classic one is first. A new Document starts in the classic
    // layout.
    ASSERT_EQ(profileLayouts().size(), 3u);
    EXPECT_EQ(profileLayouts()[0], &kTwitterLayout);
    // A layout can be found by id or by display name. Unknown and empty names return nullptr.
    EXPECT_EQ(findProfileLayout("classic"), &kTwitterLayout);
    EXPECT_EQ(findProfileLayout("Twitter (classic)"), &kTwitterLayout);
    EXPECT_EQ(findProfileLayout("X"), &kXLayout);
    EXPECT_EQ(findProfileLayout("LinkedIn"), &kLinkedInLayout);
    EXPECT_EQ(findProfileLayout("myspace"), nullptr);
    EXPECT_EQ(findProfileLayout(""), nullptr);
    EXPECT_EQ(Document().layout().id, std::string("classic"));
}

TEST_P(ProfilePages, MockUpPlacesAndExportSizes)
{
    const PageCase& c = GetParam();
    const ProfileLayout* layout = findProfileLayout(c.id);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->headerSize(), c.header);
    EXPECT_EQ(layout->avatarSize(), c.avatar);
    EXPECT_EQ(layout->headerLimit, c.headerLimit);
    EXPECT_EQ(layout->avatarLimit, c.avatarLimit);
    EXPECT_TRUE(layout->roundAvatar);

    // The header window is the exported header, the cover fills it.
    const QRect header = layout->exportedHeader;
    EXPECT_EQ(layout->headerWindow, header);
    // In each page case, the header window, the exported header and the cover rectangle all
    // coincide.
    EXPECT_EQ(QRect(layout->coverPosition, layout->coverSize), header);
    // The ring at the header's lower left, in proportion to the desktop page.
    const QRect ring = layout->avatarFrame;
    EXPECT_EQ(ring.width(), ring.height());
    EXPECT_NEAR(double(layout->avatar.width()) / header.width(), c.circleShare, 0.01);
    EXPECT_NEAR(double(header.bottom() + 1 - ring.top()) / ring.height(), c.overlap, 0.02);
    // The ring starts within a twentieth of the header width from the header's left edge.
    EXPECT_LT(ring.left() - header.left(), header.width() / 20);
    EXPECT_EQ(layout->avatar.center(), ring.center());
    for (const SafeArea& area : layout->safeAreas())
        EXPECT_TRUE(header.contains(area.rect)) << area.name;

    // The composed mock-up: a red avatar in its circle, a ring of the page's
    // white around it, the cover beyond it, and exports at the upload sizes.
    Document d(*layout);
    EXPECT_EQ(d.DocumentLayers.size(), layout->preview);
    d.setAvatar(Bitmap(c.avatar.width(), c.avatar.height(), kRed));
    const Bitmap preview = composePreview(d);
    const QPoint centre = layout->avatar.center();
    // r is the avatar circle's radius. ringWidth is how far the frame extends beyond the circle on
    // each side.
    const int r = layout->avatar.width() / 2, ringWidth = (ring.width() - layout->avatar.width()) / 2;
    EXPECT_EQ(preview.pixel(centre.x(), centre.y()), kRed);
    // Three pixels inside the circle's left edge must still be avatar red.
    EXPECT_EQ(preview.pixel(centre.x() - r + 3, centre.y()), kRed);
    // The middle of the frame band, two rows above the centre line, must be the frame fill colour.
    EXPECT_EQ(preview.pixel(centre.x() - r - ringWidth / 2, centre.y() - 2), layout->avatarFrameFill);
    // The corner of the avatar's square lies outside the circle: the header shows there.
    EXPECT_EQ(preview.pixel(layout->avatar.left() + 2, layout->avatar.top() + 2), layout->startCoverColor);
    EXPECT_EQ(preview.pixel(header.right() - 2, header.top() + 2), layout->startCoverColor);
    // Pixel (1, 1) lies outside the header, so it must show the page colour.
    EXPECT_EQ(preview.pixel(1, 1), layout->pageColor);

    EXPECT_EQ(exportedHeader(d).size(), c.header);
    EXPECT_EQ(exportedAvatar(d).size(), c.avatar);
    // Avatars cut from the mock-up or made by the 73 x 73 dialog come at the page's size.
    sliceAvatar(d);
    EXPECT_EQ(d.AvatarImage.size(), c.avatar);
    // A 73x73 picture is scaled up to the page's avatar size. Being solid red, it must equal a red
    // bitmap of that size.
    avatarFromPicture(d, Bitmap(73, 73, kRed));
    EXPECT_EQ(d.AvatarImage, Bitmap(c.avatar.width(), c.avatar.height(), kRed));
}

TEST_P(ProfilePages, TemplateKeepsItsLayout)
{
    const ProfileLayout& layout = *findProfileLayout(GetParam().id);
    Document d(layout);
    // The offset is relative to the cover position, so the layer sits at the same spot on the page
    // in any layout.
    d.addLayer(photoLike(300, 120), layout.coverPosition + QPoint(700, 90), 200, "Photo", "Photo", ImageLayer);
    d.setAvatar(photoLike(400, 400, 7));
    const QByteArray saved = templateBytes(d);
    const TemplatePackage package = TemplatePackage::fromBytes(saved, "x.cvt");
    ASSERT_TRUE(package.hasMember("layout.xml"));
    // The layout member must match layoutXml byte for byte and carry the layout id in an ID
    // element.
    EXPECT_EQ(*package.member("layout.xml"), layoutXml(layout));
    EXPECT_TRUE(QByteArray(*package.member("layout.xml")).contains(QByteArray("<ID>") + layout.id + "</ID>"));

    // The document starts classic, so opening the template must switch it to the saved layout.
    Document opened; // a classic document takes the template's layout
    OpenTemplate(opened, package, "x.cvt");
    EXPECT_EQ(&opened.layout(), &layout);
    EXPECT_EQ(opened.DocumentLayers.size(), layout.preview);
    EXPECT_EQ(opened.DocumentLayers.layerOffset(1), layout.coverPosition + QPoint(700, 90));
    EXPECT_EQ(opened.AvatarImage, d.AvatarImage);
    EXPECT_EQ(composePreview(opened), composePreview(d));
    // Saving the opened document must reproduce the original bytes exactly.
    EXPECT_EQ(templateBytes(opened), saved);
}

TEST(ProfileLayouts, ClassicTemplatesHaveNoLayoutMemberAndStayAsTheyWere)
{
    // The shipped sample opened and saved again: the same members in the same
    // order, the same XML bytes, no "layout.xml"; and saving is stable.
    const QString path = sourceDir() + "/data/Templates/Sample.cvt";
    const TemplatePackage shipped = TemplatePackage::load(path);
    // The document starts in another layout, so the test can show that opening a classic template
    // switches it back.
    Document d(kXLayout); // even when the window showed another page before
    OpenTemplate(d, path);
    EXPECT_EQ(&d.layout(), &kTwitterLayout);
    const QByteArray saved = templateBytes(d);
    const TemplatePackage again = TemplatePackage::fromBytes(saved, "again.cvt");
    ASSERT_EQ(again.memberCount(), shipped.memberCount());
    for (int i = 0; i < shipped.memberCount(); ++i) {
        EXPECT_EQ(again.entry(i).name, shipped.entry(i).name);
        // Only the .xml members are compared byte for byte. Every member is compared by name and
        // position.
        if (shipped.entry(i).name.endsWith(".xml"))
            EXPECT_EQ(again.memberView(i), shipped.memberView(i)) << shipped.entry(i).name.constData();
    }
    EXPECT_FALSE(again.hasMember("layout.xml"));
    Document reopened;
    OpenTemplate(reopened, again, "again.cvt");
    EXPECT_EQ(templateBytes(reopened), saved);
    // A new classic document must not write a layout member either.
    EXPECT_FALSE(TemplatePackage::fromBytes(templateBytes(Document()), "new.cvt").hasMember("layout.xml"));
}

TEST(ProfileLayouts, DamagedLayoutMembersAreRefusedAndTheDocumentKept)
{
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    const struct {
        const char* what;
        QByteArray member;
    } cases[] = {
        {"unknown page", decl + "<Layout>\r\n  <ID>myspace</ID>\r\n</Layout>\r\n"},
        {"no ID", decl + "<Layout>\r\n  <Name>X</Name>\r\n</Layout>\r\n"},
        {"empty ID", decl + "<Layout>\r\n  <ID/>\r\n</Layout>\r\n"},
        {"other root", decl + "<Layers>\r\n  <ID>x</ID>\r\n</Layers>\r\n"},
        {"not XML", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"truncated", decl + "<Layout>\r\n  <ID>x</I"},
        {"huge", decl + "<Layout>\r\n  <ID>x</ID>\r\n" + QByteArray(100000, ' ') + "</Layout>\r\n"},
    };
    // The good package comes from a non-classic document, so it has a layout member to swap out.
    Document source(kXLayout);
    const TemplatePackage good = TemplatePackage::fromBytes(templateBytes(source), "good.cvt");
    for (const auto& c : cases) {
        TemplatePackage bad;
        for (int i = 0; i < good.memberCount(); ++i) {
            const QByteArray name = good.entry(i).name;
            // Every member is copied unchanged except layout.xml, which gets the damaged bytes.
            bad.addMember(QByteArrayView(name), name == "layout.xml" ? c.member : good.memberView(i).toByteArray());
        }
        Document d;
        d.addLayer(Bitmap(5, 5, kRed), QPoint(3, 4), 255, "Kept", "Kept", ImageLayer);
        const QByteArray before = templateBytes(d);
        // Each damaged member, including one padded with 100000 spaces, must throw TemplateError.
        // The document's layout and saved bytes must stay exactly as they were.
        EXPECT_THROW(OpenTemplate(d, bad, "bad.cvt"), TemplateError) << c.what;
        EXPECT_EQ(&d.layout(), &kTwitterLayout) << c.what;
        EXPECT_EQ(templateBytes(d), before) << c.what;
    }
}

TEST_P(ProfilePages, ChangeLayoutScalesEveryLayerByTheHeaderWidthsInOneStep)
{
    const ProfileLayout& to = *findProfileLayout(GetParam().id);
    // The scale is the page's header width over the classic 520. For 1500 that gives f of about
    // 2.885, so the 40x20 Logo becomes lround(115.4) x lround(57.7) = 115x58.
    const double f = double(GetParam().header.width()) / 520.0; // 1500/520 for X
    Document d;
    d.setCover(photoLike(520, 260));
    d.addLayer(photoLike(40, 20, 3), QPoint(100, 50), 180, "Logo", "Logo", ImageLayer);
    // The trailing false appears to add this layer hidden. That is why visibility is checked after
    // the conversion.
    d.addLayer(photoLike(30, 30, 4), QPoint(-10, 200), 255, "Edge", "Edge", ImageLayer, false);
    d.setAvatar(photoLike(73, 73, 5));
    QrCodeSettings qr;
    qr.text = "https://example.com";
    // Index 3 follows the cover at 0, Logo at 1 and Edge at 2. The avatar is not counted as a
    // stack layer.
    ASSERT_EQ(insertQrLayer(d, qr, nullptr), 3);
    const QRect qrWas(d.DocumentLayers.layerOffset(3), d.DocumentLayers.layerBitmap(3).size());
    const Bitmap classicPreview = composePreview(d);
    const DocumentState before = d.state();

    // The whole conversion must be recorded as exactly one history step.
    ASSERT_TRUE(d.history().apply(kChangeLayoutStep, [&] { return changeLayout(d, to); }));
    EXPECT_EQ(d.history().count(), 1);
    EXPECT_EQ(&d.layout(), &to);
    ASSERT_EQ(d.layerCount(), 4);
    const QPoint oldHeader(16, 21);
    const struct {
        QPoint at;
        QSize size;
    } was[] = {{QPoint(16, 21), QSize(520, 260)}, {QPoint(100, 50), QSize(40, 20)}, {QPoint(-10, 200), QSize(30, 30)}};
    for (int i = 0; i < 3; ++i) {
        // Positions are scaled relative to the old header origin and then moved to the new header.
        // Logo's (84, 29) times 2.885 gives (242, 84) past the new origin.
        const QPoint rel = was[i].at - oldHeader;
        EXPECT_EQ(d.DocumentLayers.layerBitmap(i).size(),
                  QSize(std::lround(was[i].size.width() * f), std::lround(was[i].size.height() * f)))
            << i;
        EXPECT_EQ(d.DocumentLayers.layerOffset(i),
                  to.exportedHeader.topLeft() + QPoint(std::lround(rel.x() * f), std::lround(rel.y() * f)))
            << i;
        EXPECT_EQ(d.DocumentLayers.layerRawName(i), before.DocumentLayers.layerRawName(i));
        EXPECT_EQ(d.DocumentLayers.layerOpacity(i), before.DocumentLayers.layerOpacity(i));
        EXPECT_EQ(d.DocumentLayers.layerVisible(i), before.DocumentLayers.layerVisible(i));
    }
    EXPECT_EQ(d.entries(), before.LayerEntries);
    // The QR code is drawn again with modules scaled alike (sharp, not
    // resampled), centred where the scaled picture would lie.
    QrCodeSettings scaledQr = qr;
    // The module size scales like everything else. 4 times 2.885 rounds to 12 for a 1500 px
    // header.
    scaledQr.moduleSize = int(std::lround(4 * f));
    ASSERT_NE(qrCodeOf(d, 3), nullptr);
    EXPECT_EQ(*qrCodeOf(d, 3), scaledQr);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(3), MakeQrCode(scaledQr));
    const QPointF qrCentre = QPointF(to.exportedHeader.topLeft()) + (QRectF(qrWas).center() - QPointF(oldHeader)) * f;
    const QRectF qrNow(d.DocumentLayers.layerOffset(3), d.DocumentLayers.layerBitmap(3).size());
    // The redrawn code's size comes from whole modules, not exact scaling. The centres are
    // therefore compared within 2 px.
    EXPECT_NEAR(qrNow.center().x(), qrCentre.x(), 2.0);
    EXPECT_NEAR(qrNow.center().y(), qrCentre.y(), 2.0);
    EXPECT_EQ(d.AvatarImage.size(), to.avatarSize());
    EXPECT_EQ(exportedHeader(d).size(), to.headerSize());
    EXPECT_EQ(composePreview(d).size(), to.preview);
    // Converting to the layout it has is no step at all.
    EXPECT_FALSE(d.history().apply(kChangeLayoutStep, [&] { return changeLayout(d, to); }));
    EXPECT_EQ(d.history().count(), 1);

    d.history().undo();
    EXPECT_EQ(&d.layout(), &kTwitterLayout);
    // Undo must restore the whole state and the classic preview pixel for pixel. Redo must apply
    // the conversion again.
    EXPECT_TRUE(d.state().sameAs(before));
    EXPECT_EQ(composePreview(d), classicPreview);
    d.history().redo();
    EXPECT_EQ(&d.layout(), &to);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).size(), QSize(std::lround(40 * f), std::lround(20 * f)));
}

namespace {

Bitmap noise(int width, int height)
{
    // The fixed seed makes the noise identical on every run.
    std::mt19937 random(24);
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, Pixel(uint8_t(random()), uint8_t(random()), uint8_t(random())));
    return b;
}

} // namespace

TEST_P(ProfilePages, ExportsAtTheUploadSizesWithinTheLimits)
{
    const PageCase& c = GetParam();
    QTemporaryDir dir;
    Document d(*findProfileLayout(c.id));
    d.setCover(noise(c.header.width(), c.header.height()));
    d.setAvatar(photoLike(400, 400, 9));
    const struct {
        QString kind, file;
        QSize size;
        qint64 limit;
    } files[] = {
        {kExportCover, "header.jpg", c.header, c.headerLimit},
        {kExportCover, "header.png", c.header, c.headerLimit},
        {kExportAvatar, "avatar.jpg", c.avatar, c.avatarLimit},
        {kExportRoundAvatar, "round.png", c.avatar, 0},
    };
    for (const auto& f : files) {
        QString error;
        LimitedWrite report;
        const QString written = exportDocument(d, f.kind, dir.filePath(f.file), &error, &report);
        ASSERT_FALSE(written.isEmpty()) << f.file.toStdString() << ": " << error.toStdString();
        EXPECT_EQ(Bitmap::load(written).size(), f.size) << f.file.toStdString();
        // The report's byte count must equal the size of the file actually written.
        EXPECT_EQ(QFileInfo(written).size(), report.bytes);
        if (f.limit > 0)
            EXPECT_LE(report.bytes, f.limit) << f.file.toStdString();
    }
    // The round preview: corners transparent, the middle as the avatar.
    const Bitmap round = Bitmap::load(dir.filePath("round.png"));
    EXPECT_EQ(round.pixel(0, 0).a, 0);
    EXPECT_EQ(round.pixel(399, 399).a, 0);
    EXPECT_EQ(round.pixel(200, 200), d.AvatarImage.pixel(200, 200));
    // Column 1 at mid-height lies just inside the circle, so it is opaque, while the square's
    // corners are transparent.
    EXPECT_EQ(round.pixel(1, 200).a, 255);
}

TEST(ProfileLayouts, JpegTakesTheHighestQualityUnderTheLimitAndPngSaysItIsTooLarge)
{
    QTemporaryDir dir;
    const Bitmap picture = noise(1500, 500);
    const qint64 limit = 400'000; // far below what this noise takes at full quality
    QString error;
    const LimitedWrite jpeg = writeLimitedPicture(picture, dir.filePath("noise.jpg"), limit, &error);
    ASSERT_FALSE(jpeg.path.isEmpty()) << error.toStdString();
    EXPECT_LE(QFileInfo(jpeg.path).size(), limit);
    EXPECT_GT(jpeg.quality, 1);
    EXPECT_LT(jpeg.quality, 100);
    // One step higher in quality must go over the limit, which proves the chosen quality is the
    // highest that fits. Its encoded size equals the reported bytes.
    EXPECT_GT(encodeJpeg(picture, jpeg.quality + 1).size(), limit); // the highest that fits
    EXPECT_EQ(encodeJpeg(picture, jpeg.quality).size(), jpeg.bytes);

    const LimitedWrite png = writeLimitedPicture(picture, dir.filePath("noise.png"), limit, &error);
    // A PNG that is over the limit is not written, is marked overLimit, and gets an error that
    // mentions JPEG.
    EXPECT_TRUE(png.path.isEmpty());
    EXPECT_TRUE(png.overLimit);
    EXPECT_GT(png.bytes, limit);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("noise.png")));
    EXPECT_TRUE(error.contains("JPEG")) << error.toStdString();

    // Not even the lowest quality fits: nothing written, and said so.
    const LimitedWrite tiny = writeLimitedPicture(picture, dir.filePath("tiny.jpg"), 1000, &error);
    EXPECT_TRUE(tiny.path.isEmpty());
    EXPECT_TRUE(tiny.overLimit);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tiny.jpg")));
}

TEST_P(ProfilePages, ShippedStartingPointsOpenInTheirLayout)
{
    const ProfileLayout& layout = *findProfileLayout(GetParam().id);
    for (const char* design : {"Sunset", "Bokeh", "Minimal"}) {
        SCOPED_TRACE(design);
        // Starting-point files are named by the layout's display name followed by the design name.
        const QString path = sourceDir() + "/data/Templates/" + layout.displayName() + " " + design + ".cvt";
        Document d;
        OpenTemplate(d, path);
        EXPECT_EQ(&d.layout(), &layout);
        EXPECT_EQ(d.cover().size(), layout.coverSize);
        EXPECT_EQ(d.AvatarImage.size(), layout.avatarSize());
        bool text = false, social = false, qr = false;
        for (int i = 0; i < d.layerCount(); ++i) {
            text = text || d.entry(i).kind() == TextLayer;
            social = social || d.DocumentLayers.layerName(i) == "Social";
            qr = qr || qrCodeOf(d, i) != nullptr;
        }
        // Every design contains a text layer. Only Bokeh has a layer named "Social", and only
        // Minimal has a QR code.
        EXPECT_TRUE(text);
        EXPECT_EQ(social, design == std::string("Bokeh"));
        EXPECT_EQ(qr, design == std::string("Minimal"));
    }
}
