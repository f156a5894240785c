/*
 * Checks exporting: exportedHeader crops the visible layers, composed without overlay or avatar,
 * to the 520 x 260 header, and exportDocument writes the chosen part to a file whose format
 * follows the extension, adding .png when there is none. The failure cases check that nothing is
 * written, that the error names the path and the system reason, and that an existing file survives
 * a failed write. The head helper reads a file's first bytes so each format can be recognised by
 * its signature.
 */
#include "app/export.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace corvane;

namespace {

// Returns the first n bytes, or an empty array when the file cannot be opened, so a missing file
// fails any signature comparison.
QByteArray head(const QString& path, int n)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

} // namespace

TEST(Export, HeaderIsTheFixedRectangleOfTheComposedDocument)
{
    Document d;
    const Bitmap photo = test::photoLike(1000, 400, 4);
    d.setCover(photo);
    // The overlay and the avatar never show in the header.
    d.setAvatar(Bitmap(73, 73, Pixel(255, 0, 0)));
    Bitmap h = exportedHeader(d);
    ASSERT_EQ(h.size(), QSize(520, 260));
    // With the cover at its starting offset (16,21), the header is exactly the photo's top-left
    // 520 x 260.
    EXPECT_EQ(h, photo.copy(QRect(0, 0, 520, 260)));

    // Moved to (100, 100): what no layer covers comes out transparent; a
    // half-transparent layer on top is composed in.
    d.DocumentLayers.setLayerOffset(0, QPoint(100, 100));
    // Placed at (16,21), the blue layer starts at header pixel (0,0).
    d.addLayer(Bitmap(10, 10, Pixel(0, 0, 255)), {16, 21}, 255, "Blue", "Blue", ImageLayer);
    // The hidden layer would cover header x 24 to 33, so (25,5) must stay transparent.
    d.addLayer(Bitmap(10, 10, Pixel(0, 255, 0)), {40, 21}, 255, "Hidden", "Hidden", ImageLayer, false);
    h = exportedHeader(d);
    EXPECT_EQ(h.pixel(0, 0), Pixel(0, 0, 255));
    EXPECT_EQ(h.pixel(30, 5), Pixel::transparent());
    EXPECT_EQ(h.pixel(25, 5), Pixel::transparent()); // hidden layer
    EXPECT_EQ(h.pixel(84, 79), photo.pixel(0, 0));
    EXPECT_EQ(h.pixel(519, 259), photo.pixel(435, 180));
}

TEST(Export, FormatFollowsTheExtension)
{
    QTemporaryDir dir;
    Document d;
    d.clearCover();
    // A half-transparent green layer over a cleared cover shows how each format treats alpha.
    d.addLayer(Bitmap(100, 100, Pixel(10, 200, 30, 128)), {16, 21}, 255, "Half", "Half", ImageLayer);

    struct Case {
        const char* name;
        const char* written;
        QByteArray magic;
    };
    // written is the path exportDocument returns: a name without an extension gets .png, and an
    // upper-case extension is kept as given.
    const Case cases[] = {
        {"h.png", "h.png", QByteArray("\x89PNG", 4)},
        {"h.PNG", "h.PNG", QByteArray("\x89PNG", 4)},
        {"h.bmp", "h.bmp", "BM"},
        {"h.jpg", "h.jpg", QByteArray("\xFF\xD8", 2)},
        {"plain", "plain.png", QByteArray("\x89PNG", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QString written = exportDocument(d, "Cover", dir.filePath(c.name), &error);
        EXPECT_EQ(written, dir.filePath(c.written)) << error.toStdString();
        EXPECT_EQ(head(written, c.magic.size()), c.magic);
    }
    // PNG keeps the alpha channel.
    const Bitmap back = Bitmap::load(dir.filePath("plain.png"));
    EXPECT_EQ(back.pixel(5, 5), Pixel(10, 200, 30, 128));
    EXPECT_EQ(back.pixel(300, 200), Pixel::transparent());

    // BMP and JPEG hold no transparency: transparent parts come out white,
    // half-transparent ones over white, never over black.
    for (const char* name : {"h.bmp", "h.jpg"}) {
        SCOPED_TRACE(name);
        const Bitmap flat = Bitmap::load(dir.filePath(name));
        // JPEG's lossy coding may move white by a few levels, so its check allows a difference of
        // 6.
        const int tolerance = QByteArray(name).endsWith("jpg") ? 6 : 0;
        const Pixel empty = flat.pixel(300, 200), half = flat.pixel(5, 5);
        EXPECT_EQ(empty.a, 255);
        for (int c : {empty.r, empty.g, empty.b})
            EXPECT_GE(c, 255 - tolerance);
        // At alpha 128 over white the red channel is about 10 x 128/255 + 127, roughly 132, and
        // green about 227; over black they would be about 5 and 100.
        EXPECT_GT(half.r, 100); // 10 over white, not over black
        EXPECT_GT(half.g, 200);
    }
}

TEST(Export, FailuresWriteNothing)
{
    QTemporaryDir dir;
    Document d;
    // Unsupported or empty extensions are refused, and the error must name the path.
    for (const char* name : {"h.tiff", "h.xyz", "h.gif", "h."}) {
        QString error;
        EXPECT_TRUE(exportDocument(d, "Cover", dir.filePath(name), &error).isEmpty()) << name;
        EXPECT_TRUE(error.contains(dir.filePath(name))) << error.toStdString();
    }
    QString error;
    // A missing folder makes the write fail with a non-empty error.
    EXPECT_TRUE(exportDocument(d, "Avatar", dir.filePath("missing/folder/a.png"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    // No file, temporary or final, may be left behind by any of the failures.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(Export, AFailingWriteSaysWhyAndKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("h.png");
    test::writeFile(path, "previous");
    Document d;
    d.setCover(test::photoLike(520, 260, 4));

    // A file size limit makes the writes fail part way, as a full disk does.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that going over the limit makes the write fail with EFBIG instead of
    // ending the process.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Caps the size of any file this process writes at 16 KiB.
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const QString written = exportDocument(d, "Cover", path, &error);
    // The old limit and signal handler are restored before any assertion can return early.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);

    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << error.toStdString();
    // The earlier contents survive, and no temporary file is left beside the target.
    EXPECT_EQ(test::readFile(path), "previous");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"h.png"});
}

TEST(Export, ClearedAvatarIsTransparent)
{
    QTemporaryDir dir;
    Document d;
    d.setAvatar(test::photoLike(73, 73));
    d.clearAvatar();
    // With no extension, .png is added, and the cleared avatar must load back as a blank 73 x 73
    // bitmap.
    const QString path = exportDocument(d, "Avatar", dir.filePath("avatar"));
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(Bitmap::load(path), Bitmap(73, 73));
}
