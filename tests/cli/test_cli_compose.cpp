#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

TEST(CliCompose, FlattensAndDrawsLayers)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), b = dir.filePath("b@home.png"), out = dir.filePath("out.png");
    ASSERT_TRUE(Bitmap(4, 4, Pixel(0, 0, 0)).save(a));
    ASSERT_TRUE(Bitmap(2, 2, Pixel(255, 255, 255, 128)).save(b));

    // The canvas is 6x5. Layer a (4x4 black) covers 1..4 from (1,1), and b (2x2, white at alpha
    // 128) sits at (2,2) over a. Pixel (0,0) lies outside both layers, so it stays transparent.
    auto r = runCli({"compose", out, "--size", "6x5", a + "@1,1", b + "@2,2,255,normal"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    Bitmap o = Bitmap::load(out);
    ASSERT_EQ(o.size(), QSize(6, 5));
    EXPECT_EQ(o.pixel(0, 0), Pixel::transparent());
    EXPECT_EQ(o.pixel(1, 1), Pixel(0, 0, 0));
    EXPECT_EQ(o.pixel(2, 2), Pixel(170, 170, 170)); // half white over black, gamma-correct

    // Without --size the canvas comes out 550x350. With nothing beneath it, b drawn at 0,0 in
    // LinearBlend keeps its own colour and its alpha of 128.
    r = runCli({"compose", out, "--draw", b + "@0,0,255,LinearBlend"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    o = Bitmap::load(out);
    EXPECT_EQ(o.size(), QSize(550, 350));
    EXPECT_EQ(o.pixel(0, 0), Pixel(255, 255, 255, 128));

    // Only acceptance of the lower-case mode name is checked, not the pixels.
    r = runCli({"compose", out, a + "@0,0,255,screen"}); // "Screen " without its blank
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
}

TEST(CliCompose, ErrorsAreClearAndNeverCrash)
{
    QTemporaryDir dir;
    const QString a = dir.filePath("a.png"), out = dir.filePath("out.png");
    ASSERT_TRUE(Bitmap(4, 4, Pixel(0, 0, 0)).save(a));
    const QString junk = dir.filePath("junk.png");
    test::writeFile(junk, "not a picture");

    // Exit code 2 marks usage errors and 1 marks files that cannot be read or written. Each
    // message must contain the named text, the option or the file at fault.
    struct Case {
        QStringList args;
        int code;
        const char* mentions;
    } cases[] = {
        {{"compose"}, 2, "output"},
        {{"compose", out}, 2, "layer"},
        {{"compose", out, "--size", "0x5", a}, 2, "--size"},
        {{"compose", out, "--size"}, 2, "--size"},
        {{"compose", out, a + "@1"}, 2, "FILE"},
        {{"compose", out, a + "@1,2,300"}, 2, "opacity"},
        {{"compose", out, a + "@1,2,3,Sparkle"}, 2, "Sparkle"},
        {{"compose", out, "--bogus", a}, 2, "--bogus"},
        {{"compose", out, dir.filePath("missing.png")}, 1, "missing.png"},
        {{"compose", out, junk}, 1, "junk.png"},
        {{"compose", dir.filePath("out.xyz"), a}, 1, "out.xyz"},
        {{"nosuchcommand"}, 2, "nosuchcommand"},
    };
    for (const Case& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
    }
    // Every case fails, and none of them may leave an output file behind.
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.xyz")));
}

TEST(CliCompose, GammaPrintsBothTables)
{
    const auto r = test::runCliProcess({"gamma"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The first 256 lines hold one table and the following 65536 the other. The test spot-checks
    // single entries of each, including both ends.
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 256 + 65536);
    EXPECT_EQ(lines[1], "1");
    EXPECT_EQ(lines[128], "20305");
    EXPECT_EQ(lines[255], "65535");
    EXPECT_EQ(lines[256 + 32768], "170");
    EXPECT_EQ(lines.last(), "255");
}
