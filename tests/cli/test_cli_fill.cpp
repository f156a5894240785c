/*
 * Tests the fill command's three kinds (gradient, double and texture) by loading the written PNG
 * and checking chosen pixels. It also checks that bad options give exit code 2 and unreadable
 * texture files exit code 1. The last test runs the real program rather than the in-process
 * runCli, so option parsing goes through the full program start-up.
 */
#include "imaging/bitmap.h"
#include "imaging/gradient.h"

#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using test::runCli;

TEST(CliFill, GradientWritesTheRenderedPicture)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("g.png");
    // Style 3 is expected to be radial. The centre (75,75) gets the start colour, black, and the
    // corner (0,0) the end colour, white.
    const auto r = runCli({"fill", "gradient", "--style", "3", "--start", "000000", "--end", "ffffff", "--size",
                           "150x150", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Bitmap b = Bitmap::load(out);
    ASSERT_EQ(b.size(), QSize(150, 150));
    EXPECT_EQ(b.pixel(75, 75), Pixel(0, 0, 0));
    EXPECT_EQ(b.pixel(0, 0), Pixel(255, 255, 255));

    // RRGGBB is red first; the sine wave starts half way.
    ASSERT_EQ(runCli({"fill", "gradient", "--style", "0", "--start", "ff0000", "--end", "ff0000", "--sine", "--size",
                      "4x2", out}).code, 0);
    // Start and end are both ff0000, so any point of the wave yields pure red. This makes the
    // pixel check independent of the wave's phase.
    EXPECT_EQ(Bitmap::load(out).pixel(3, 1), Pixel(255, 0, 0));

    // A style outside the list gives a transparent picture, not an error.
    ASSERT_EQ(runCli({"fill", "gradient", "--style", "14", "--size", "8x8", out}).code, 0);
    EXPECT_EQ(Bitmap::load(out).pixel(4, 4), Pixel::transparent());
}

TEST(CliFill, DoubleGradientSplitsAsAsked)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("d.png");
    // With --percent 0.5 and --direction H, the 100-pixel width splits at column 50. The primary
    // gradient fills columns 0..49 horizontally, and the secondary fills 50..99 vertically from
    // its start colour at row 0.
    const auto r = runCli({"fill", "double", "--gs1", "ff0000", "--ge1", "00ff00", "--gs2", "0000ff", "--ge2",
                           "ffffff", "--percent", "0.5", "--ppos", "H", "--spos", "V", "--direction", "H", "--size",
                           "100x40", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Bitmap b = Bitmap::load(out);
    EXPECT_EQ(b.pixel(0, 39), Pixel(255, 0, 0));   // primary grades left to right
    EXPECT_EQ(b.pixel(50, 0), Pixel(0, 0, 255));   // secondary starts at column 50
    EXPECT_EQ(b.pixel(99, 0), Pixel(0, 0, 255));   // and grades top to bottom
    // At the bottom row the secondary has moved towards white, so it no longer equals its start
    // colour.
    EXPECT_NE(b.pixel(99, 39), Pixel(0, 0, 255));
}

TEST(CliFill, TextureTilesAndReportsUnreadableFiles)
{
    QTemporaryDir dir;
    // Only two of the six tile pixels are set. The test expects the rest to come out transparent.
    Bitmap tile(3, 2);
    tile.setPixel(0, 0, Pixel(10, 20, 30));
    tile.setPixel(2, 1, Pixel(200, 100, 50, 128));
    ASSERT_TRUE(tile.save(dir.filePath("t.png")));
    // The PNG is copied under another extension, so the texture must be recognised by its content.
    QFile::copy(dir.filePath("t.png"), dir.filePath("t.cvx"));
    const QString out = dir.filePath("o.png");
    const auto r = runCli({"fill", "texture", dir.filePath("t.cvx"), "--size", "10x5", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Bitmap b = Bitmap::load(out);
    ASSERT_EQ(b.size(), QSize(10, 5));
    // Tiling repeats the 3x2 tile. (9,4) maps to tile (9%3, 4%2) = (0,0), and (8,3) maps to (2,1).
    // (7,3) maps to (1,1), which was never set, so it is transparent.
    EXPECT_EQ(b.pixel(9, 4), Pixel(10, 20, 30));
    EXPECT_EQ(b.pixel(8, 3), Pixel(200, 100, 50, 128));
    EXPECT_EQ(b.pixel(7, 3), Pixel::transparent());

    // The file starts like a GIF but holds no picture. The run must fail with exit code 1 and name
    // the file.
    test::writeFile(dir.filePath("junk.cvx"), "GIF89a but not really");
    const auto bad = runCli({"fill", "texture", dir.filePath("junk.cvx"), "--size", "10x5", out});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains("junk.cvx")) << bad.err.toStdString();
}

TEST(CliFill, UsageErrors)
{
    // Each case is a usage error: a five-digit colour, a non-hex colour, a non-numeric style, a
    // missing --size, a percent above 1, an unknown position letter, a texture with no file, and
    // an unknown fill kind.
    const QStringList cases[] = {
        {"fill", "gradient", "--start", "12345", "--size", "8x8", "o.png"},
        {"fill", "gradient", "--end", "GG0000", "--size", "8x8", "o.png"},
        {"fill", "gradient", "--style", "two", "--size", "8x8", "o.png"},
        {"fill", "gradient", "o.png"},
        {"fill", "double", "--percent", "1.5", "--size", "8x8", "o.png"},
        {"fill", "double", "--ppos", "X", "--size", "8x8", "o.png"},
        {"fill", "texture", "--size", "8x8", "o.png"},
        {"fill", "plasma", "--size", "8x8", "o.png"},
    };
    for (const QStringList& args : cases)
        EXPECT_EQ(runCli(args).code, 2) << args.join(' ').toStdString();
}

// The real program: "--style" must reach the command (Qt's own argument
// handling must not take it).
TEST(CliFill, ProgramHonoursTheStyleOption)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("p.png");
    const auto r = test::runCliProcess({"fill", "gradient", "--style", "3", "--start", "000000", "--end", "FFFFFF",
                                        "--size", "20x20", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(Bitmap::load(out).pixel(10, 10), Pixel(0, 0, 0)); // radial: the centre is the start colour
}
