// corvane-cli render, info and convert.
#include "app/export.h"
#include "app/preview.h"
#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "app/template_io.h"
#include "template/xml_tree.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <random>

#include <gtest/gtest.h>

using namespace corvane;
using test::runCli;

namespace {

QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

// A small template: a photo cover, a text layer, a hidden layer, an avatar.
QString makeTemplate(const QTemporaryDir& dir, Document& d)
{
    d.setCover(test::photoLike(520, 260, 1));
    d.addLayer(test::photoLike(100, 40, 2, 180), {50, 60}, 255, "Title", "Hello there", TextLayer);
    // The settings child is keyed by the layer name "Title"; the info test expects the line "text
    // settings of Title:" followed by "  FontSize=30".
    d.TextSettingsTree.root.addChild("Title").addChild("FontSize", "30");
    // This layer has a negative x, alpha 77 and is not visible, so info must print "-5,300", "77"
    // and "no" for it.
    d.addLayer(test::photoLike(30, 30, 3), {-5, 300}, 77, "Hidden one", "Hidden one", ImageLayer, false);
    // The 73x73 avatar is what info later reports as "avatar: present (73x73)".
    d.setAvatar(test::photoLike(73, 73, 4));
    const QString path = dir.filePath("work.cvt");
    SaveTemplate(d, path);
    return path;
}

// A Facebook template: one layer, a wide cover and a large avatar.
QString makeFacebookTemplate(const QTemporaryDir& dir)
{
    // This package is built member by member rather than through SaveTemplate, so it keeps the
    // Facebook layout. Its 160x160 avatar and 851x315 cover only become 73x73 and 632x260 when the
    // command converts it.
    XmlDocument info;
    info.root = XmlElement("Corvane");
    info.root.addChild("info").addChild("version", "plus");
    XmlDocument layers;
    layers.root = XmlElement("LayersInfo");
    XmlElement& l = layers.root.addChild("Layers").addChild("Layer0", "Dots");
    for (const auto& [k, v] : {std::pair{"X", "0"}, {"Y", "0"}, {"Alpha", "255"}, {"Visible", "-1"}, {"Icon", "2"},
                               {"ID", "Dots"}})
        l.addAttribute(k, v);
    TemplatePackage p;
    // Each image goes in as an encoded PNG member, beside the two XML members that describe it.
    p.addMember(QByteArrayView("Avatar.png"), encodePngMember(test::photoLike(160, 160, 5)));
    p.addMember(QByteArrayView("Dots.png"), encodePngMember(test::photoLike(20, 20, 6, 100)));
    p.addMember(QByteArrayView("Cover.png"), encodePngMember(test::photoLike(851, 315, 7)));
    p.addMember(QByteArrayView("info.xml"), writeXml(info));
    p.addMember(QByteArrayView("layers.xml"), writeXml(layers));
    const QString path = dir.filePath("old.cvl");
    p.save(path);
    return path;
}

} // namespace

// The preview path is given without an extension, so the check reads "p.png". The header is
// compared with the document kept in memory. The preview is compared with the template reopened
// from disk.
TEST(TemplateCli, RenderWritesHeaderAvatarAndPreview)
{
    QTemporaryDir dir;
    Document d;
    const QString path = makeTemplate(dir, d);
    const auto r = runCli({"render", path, "--cover", dir.filePath("h.png"), "--avatar", dir.filePath("a.bmp"),
                           "--preview", dir.filePath("p")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    Document opened;
    OpenTemplate(opened, path);
    EXPECT_EQ(Bitmap::load(dir.filePath("h.png")), exportedHeader(d));
    EXPECT_EQ(Bitmap::load(dir.filePath("a.bmp")), d.AvatarImage);
    EXPECT_EQ(Bitmap::load(dir.filePath("p.png")), composePreview(opened));
}

TEST(TemplateCli, InfoListsLayersAvatarAndTextLayers)
{
    QTemporaryDir dir;
    Document d;
    const auto r = runCli({"info", makeTemplate(dir, d)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Each layer line has tab-separated fields: index, name, text, kind, x,y, width x height,
    // alpha and yes or no for visibility.
    const QStringList lines = r.out.split('\n');
    EXPECT_TRUE(lines.contains("layers: 3"));
    EXPECT_TRUE(lines.contains("0\tCover Photo\tCover Photo\tcover\t16,21\t520x260\t255\tyes"));
    EXPECT_TRUE(lines.contains("1\tTitle\tHello there\ttext\t50,60\t100x40\t255\tyes"));
    EXPECT_TRUE(lines.contains("2\tHidden one\tHidden one\timage\t-5,300\t30x30\t77\tno"));
    EXPECT_TRUE(lines.contains("avatar: present (73x73)"));
    EXPECT_TRUE(lines.contains("text layers: Title"));
    // indexOf matches whole lines only, so the settings heading must stand alone. Its entries
    // follow on the next lines as two spaces and key=value.
    const qsizetype settings = lines.indexOf("text settings of Title:");
    ASSERT_GE(settings, 0);
    EXPECT_EQ(lines.value(settings + 1), "  FontSize=30");

    // A Facebook template, answered both ways.
    const QString old = makeFacebookTemplate(dir);
    // Without --convert the Facebook template is converted. The cover becomes layer 1 at 632x260
    // and the avatar is scaled to 73x73.
    const auto yes = runCli({"info", old});
    ASSERT_EQ(yes.code, 0) << yes.err.toStdString();
    EXPECT_TRUE(yes.out.contains("1\tLayer2\tCover Photo\tcover\t16,21\t632x260\t255\tyes"));
    EXPECT_TRUE(yes.out.contains("avatar: present (73x73)"));
    const auto no = runCli({"info", old, "--convert", "no"});
    ASSERT_EQ(no.code, 0) << no.err.toStdString();
    // The trailing newline keeps this from matching a count such as "layers: 10".
    EXPECT_TRUE(no.out.contains("layers: 1\n"));
    EXPECT_TRUE(no.out.contains("avatar: none"));
}

TEST(TemplateCli, ConvertSavesACurrentTemplate)
{
    QTemporaryDir dir;
    const QString old = makeFacebookTemplate(dir);
    // The output name has no extension, so the check opens "new.cvt".
    const auto r = runCli({"convert", old, dir.filePath("new")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    Document d;
    const TemplateOpened opened = OpenTemplate(d, dir.filePath("new.cvt"));
    // A false facebook flag means the saved file uses the current layout, with the added cover
    // layer making two layers.
    EXPECT_FALSE(opened.facebook);
    ASSERT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).size(), QSize(632, 260));
    EXPECT_EQ(d.AvatarImage.size(), QSize(73, 73));

    // With "--convert no" the single Facebook layer is saved as it is, and no avatar is added.
    ASSERT_EQ(runCli({"convert", old, dir.filePath("kept.cvt"), "--convert", "no"}).code, 0);
    Document k;
    EXPECT_TRUE(OpenTemplate(k, dir.filePath("kept.cvt")).layersRead);
    EXPECT_EQ(k.layerCount(), 1);
    EXPECT_FALSE(k.hasAvatar());
}

TEST(TemplateCli, ErrorsWriteNothing)
{
    QTemporaryDir dir;
    Document d;
    const QString good = makeTemplate(dir, d);
    test::writeFile(dir.filePath("bad.cvt"), "not a template at all");
    test::writeFile(dir.filePath("existing.cvt"), "previous");
    // This listing is the baseline; every failing case must leave the folder's file names exactly
    // as they are here.
    const QStringList before = filesIn(dir);

    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    // Code 1 marks a failure while reading or writing files, and code 2 marks bad arguments. In
    // the h.tiff case the avatar is listed first, yet the check against "before" requires that not
    // even a.png appears.
    const Case cases[] = {
        {{"render", dir.filePath("absent.cvt"), "--cover", dir.filePath("h.png")}, 1, "absent.cvt"},
        {{"render", dir.filePath("bad.cvt"), "--cover", dir.filePath("h.png")}, 1, "This is not PAK file"},
        {{"render", good, "--avatar", dir.filePath("a.png"), "--cover", dir.filePath("h.tiff")}, 1, "h.tiff"},
        {{"render", good, "--cover", dir.filePath("nofolder/h.png")}, 1, "nofolder"},
        {{"render", good}, 2, "nothing to write"},
        {{"render", good, "--cover", dir.filePath("h.png"), "--convert", "maybe"}, 2, "maybe"},
        {{"info", dir.filePath("bad.cvt")}, 1, "bad.cvt"},
        {{"convert", dir.filePath("bad.cvt"), dir.filePath("existing.cvt")}, 1, "bad.cvt"},
        {{"convert", good, dir.filePath("out.png")}, 2, ".cvt"},
        {{"convert", good}, 2, "output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = runCli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // The listing is taken again after each case, so any output or leftover file from that
        // case fails it.
        EXPECT_EQ(filesIn(dir), before);
    }
    // The convert case aimed at existing.cvt must not have touched its old contents.
    QFile check(dir.filePath("existing.cvt"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "previous");
}

TEST(TemplateCli, AFullDiskIsNamedAndKeepsThePreviousFile)
{
    // A small file system of its own, mounted in a private namespace.
    QTemporaryDir dir;
    Document d;
    const QString previous = makeTemplate(dir, d);
    const QString big = dir.filePath("big.cvt");
    Bitmap noise(400, 400);
    // A fixed seed gives the same noise, and so the same file size, on every run.
    std::mt19937 random(9);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            noise.setPixel(x, y, Pixel(uint8_t(random()), uint8_t(random()), uint8_t(random())));
    d.addLayer(noise, {}, 255, "Noise", "Noise", ImageLayer); // some 480 KB that do not compress
    SaveTemplate(d, big);
    const QString mount = dir.filePath("full");
    ASSERT_TRUE(QDir().mkpath(mount));
    // Room for the previous file and 128 KB more.
    const QString size = QString::number(QFileInfo(previous).size() / 1024 + 128) + "k";
    // The script copies the previous file in as out.cvt and converts big.cvt over it. It then
    // prints the exit code, "kept" if out.cvt still equals the previous file, and every name left
    // in the mount. Exit 99 means the mount failed.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=$5 tmpfs \"$1\" || exit 99\n"
        "cp \"$2\" \"$1/out.cvt\"\n"
        "\"$3\" convert \"$4\" \"$1/out.cvt\"\n"
        "echo \"exit $?\"\n"
        "cmp -s \"$2\" \"$1/out.cvt\" && echo kept\n"
        "ls -A \"$1\"\n");
    QProcess p;
    // unshare -rm gives the shell a user namespace mapped to root and a private mount namespace.
    // "sh" fills $0, so $1 to $5 are mount, previous, the CLI path, big and size.
    p.start("unshare",
            {"-rm", "sh", "-c", script, "sh", mount, previous, test::binDir() + "/corvane-cli", big, size});
    ASSERT_TRUE(p.waitForFinished(60000));
    if (p.exitCode() == 99 || p.error() == QProcess::FailedToStart)
        GTEST_SKIP() << "no private mount namespace here";
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(mount + "/out.cvt - The file cannot be written: No space left on device")) << err.toStdString();
    // The expected output is exit code 1, an unchanged out.cvt, and no other file left behind in
    // the mount.
    EXPECT_EQ(out, "exit 1\nkept\nout.cvt\n") << out.toStdString();
}

TEST(TemplateCli, RunningOutOfMemoryIsAMessageNotAnAbort)
{
    // Ten different pictures of 3000 x 3000 pixels: 360 MB decoded, within the
    // budget but beyond the 256 MB of address space the program is given.
    QTemporaryDir dir;
    // Each picture decodes to 3000 x 3000 x 4 bytes, which is 36 MB.
    const QByteArray png = encodePngMember(Bitmap(3000, 3000, Pixel(10, 20, 30)));
    TemplatePackage p;
    XmlDocument layers;
    layers.root = XmlElement("LayersInfo");
    XmlElement& list = layers.root.addChild("Layers");
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "P" + QByteArray::number(i);
        p.addMember(name + ".png", png + QByteArray::number(i)); // different bytes after the end chunk
        XmlElement& l = list.addChild("Layer" + QByteArray::number(i), name);
        for (const char* a : {"X", "Y", "Alpha", "Visible", "Icon", "ID"})
            l.addAttribute(a, a == QByteArrayView("Alpha") ? "255" : "0");
    }
    XmlDocument info;
    info.root = XmlElement("Corvane");
    info.root.addChild("info").addChild("version", "t");
    p.addMember(QByteArrayView("info.xml"), writeXml(info));
    p.addMember(QByteArrayView("layers.xml"), writeXml(layers));
    const QString path = dir.filePath("big.cvt");
    p.save(path);

    QProcess cli;
    // The modifier runs in the child before the program starts, so only corvane-cli gets the
    // limit. 256 << 20 is 268435456 bytes, set as both the soft and the hard limit.
    cli.setChildProcessModifier([] {
        const rlimit limit{rlim_t(256) << 20, rlim_t(256) << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    cli.start(test::binDir() + "/corvane-cli", {"render", path, "--cover", dir.filePath("h.png")});
    ASSERT_TRUE(cli.waitForFinished(120000));
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    // A normal exit with code 1 shows the allocation failure was turned into a message rather than
    // a crash.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(cli.exitCode(), 1) << err.toStdString();
    // The message names the command and the template path, followed by " - " and the reason.
    EXPECT_TRUE(err.contains("corvane-cli render: " + path + " - ")) << err.toStdString();
    // The cover must not exist, even in part, after the failed render.
    EXPECT_FALSE(QFile::exists(dir.filePath("h.png")));
}

TEST(TemplateCli, SampleIsATemplateRenderedFromItself)
{
    QTemporaryDir dir;
    // sample writes a template and its three renderings into the given folder.
    const auto r = runCli({"sample", dir.path()});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // filesIn sorts by name, so this list must stay in alphabetical order.
    EXPECT_EQ(filesIn(dir), QStringList({"sample-avatar.png", "sample-preview.png", "sample.cvt", "sample.png"}));
    Document d;
    const TemplateOpened opened = OpenTemplate(d, dir.filePath("sample.cvt"));
    EXPECT_TRUE(opened.avatarRead);
    EXPECT_GT(d.layerCount(), 2);
    // All three images must match what the saved template renders to, so they come from the file
    // itself.
    EXPECT_EQ(Bitmap::load(dir.filePath("sample.png")), exportedHeader(d));
    EXPECT_EQ(Bitmap::load(dir.filePath("sample-avatar.png")), d.AvatarImage);
    EXPECT_EQ(Bitmap::load(dir.filePath("sample-preview.png")), composePreview(d));
}
