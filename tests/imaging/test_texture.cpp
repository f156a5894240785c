/*
 * Tests tiling a texture, loading texture files and checking texture names. The numbered helper
 * makes tile offsets visible. TileFill repeats a tile from the top-left corner of a target, and
 * TiledBitmap builds a tiled bitmap of a given size. LoadTexture reads a file and reports failures
 * in an error string. isSafeTextureName and textureFilePath decide which names give a path inside
 * the textures folder.
 */
#include "imaging/texture.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Every pixel different, so a wrong tile offset shows.
Bitmap numbered(int w, int h)
{
    // Red and green step by 3 per column and row, and blue is x XOR y. Alpha is 0 on the diagonal
    // x == y, which gives the tests transparent pixels at known places.
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, Pixel(uint8_t(x * 3), uint8_t(y * 3), uint8_t(x ^ y), uint8_t(x == y ? 0 : 255)));
    return b;
}

} // namespace

TEST(Texture, TilesFromTheTopLeftCornerKeepingAlpha)
{
    const Bitmap tile = numbered(64, 64);
    Bitmap target(520, 300, Pixel(255, 255, 255));
    TileFill(target, tile);
    // 520 / 64 = 8.125 across, 300 / 64 = 4.6875 down.
    struct { int x, y; } spots[] = {{0, 0}, {63, 63}, {64, 0}, {511, 10}, {512, 0}, {519, 299}, {130, 257}, {7, 7}};
    // The spots include the first pixel of the ninth column of tiles (512 = 8 * 64), the last
    // pixel of the partial tiles (519, 299) and points inside later tiles. Each must equal the
    // tile pixel at its coordinates modulo 64.
    for (auto s : spots)
        EXPECT_EQ(target.pixel(s.x, s.y), tile.pixel(s.x % 64, s.y % 64)) << s.x << "," << s.y;
    // Transparent texture pixels replace, not blend.
    EXPECT_EQ(target.pixel(70, 6), tile.pixel(6, 6));
    // 70 mod 64 = 6, so target pixel (70, 6) takes tile pixel (6, 6), which lies on the diagonal
    // where alpha is 0.
    EXPECT_EQ(target.pixel(70, 6).a, 0);

    // A tile larger than the asked size is cropped to its top-left 520x260 part.
    const Bitmap big = TiledBitmap(numbered(600, 400), 520, 260);
    EXPECT_EQ(big, numbered(600, 400).copy(QRect(0, 0, 520, 260)));
    // A tile of the asked size comes back as it is, and stays apart from it.
    const Bitmap exact = numbered(520, 260);
    Bitmap same = TiledBitmap(exact, 520, 260);
    EXPECT_EQ(same, exact);
    same.setPixel(0, 0, Pixel(9, 9, 9));
    EXPECT_EQ(exact, numbered(520, 260));
    Bitmap untouched(10, 10, Pixel(1, 2, 3));
    // An empty tile leaves the target as it was.
    TileFill(untouched, Bitmap());
    EXPECT_EQ(untouched.pixel(5, 5), Pixel(1, 2, 3));
}

TEST(Texture, CvxIsPngByExactExtensionOnly)
{
    QTemporaryDir dir;
    const Bitmap tile = numbered(16, 8);
    auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_TRUE(tile.save(path("t.png")));
    ASSERT_TRUE(tile.save(path("t.bmp")));
    // The same PNG and BMP bytes are copied under other names, so between cases only the extension
    // or the content differs.
    QFile::copy(path("t.png"), path("paper.cvx"));
    QFile::copy(path("t.bmp"), path("bmp.cvx"));
    QFile::copy(path("t.bmp"), path("bmp.CVX"));
    QFile garbage(path("junk.cvx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a picture at all");
    garbage.close();

    QString error;
    EXPECT_EQ(LoadTexture(path("paper.cvx"), &error), tile) << error.toStdString();
    // A ".cvx" must be PNG, whatever it holds.
    EXPECT_TRUE(LoadTexture(path("bmp.cvx"), &error).isEmpty());
    EXPECT_TRUE(error.contains("bmp.cvx")) << error.toStdString();
    // Capital letters are not the texture extension: the general loader decides.
    EXPECT_EQ(LoadTexture(path("bmp.CVX"), &error).size(), QSize(16, 8));
    EXPECT_EQ(LoadTexture(path("t.bmp"), &error).size(), QSize(16, 8));

    // A file that holds no picture, a missing ".cvx" and a missing ".png" all give an empty bitmap
    // and an error that names the file.
    for (const char* bad : {"junk.cvx", "missing.cvx", "missing.png"}) {
        error.clear();
        EXPECT_TRUE(LoadTexture(path(bad), &error).isEmpty()) << bad;
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << error.toStdString();
    }
}

TEST(Texture, ShippedTexturesAreSeamlessPng)
{
    const QDir dir(test::binDir() + "/Textures");
    const QStringList files = dir.entryList({"*.cvx"}, QDir::Files);
    EXPECT_GE(files.size(), 12);
    for (const QString& f : files) {
        QString error;
        const Bitmap t = LoadTexture(dir.filePath(f), &error);
        ASSERT_FALSE(t.isEmpty()) << error.toStdString();
        // Seamless: the step across the wrap-around is no larger than the
        // largest step between neighbouring columns (rows) inside.
        auto diff = [](Pixel a, Pixel b) {
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
        };
        auto colStep = [&](int x0, int x1) {
            long sum = 0;
            for (int y = 0; y < t.height(); ++y)
                sum += diff(t.pixel(x0, y), t.pixel(x1, y));
            return sum;
        };
        auto rowStep = [&](int y0, int y1) {
            long sum = 0;
            for (int x = 0; x < t.width(); ++x)
                sum += diff(t.pixel(x, y0), t.pixel(x, y1));
            return sum;
        };
        long maxCol = 0, maxRow = 0;
        for (int x = 1; x < t.width(); ++x)
            maxCol = std::max(maxCol, colStep(x - 1, x));
        for (int y = 1; y < t.height(); ++y)
            maxRow = std::max(maxRow, rowStep(y - 1, y));
        // The wrap-around steps compare the last column with the first and the last row with the
        // first, which is the seam seen when the texture is tiled.
        EXPECT_LE(colStep(t.width() - 1, 0), maxCol) << f.toStdString();
        EXPECT_LE(rowStep(t.height() - 1, 0), maxRow) << f.toStdString();
    }
}

TEST(Texture, NamesStayInsideTheTexturesFolder)
{
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {
        {"Wood.cvx", true}, {"Marble 2.cvx", true}, {"", false}, {"..", false}, {".", false},
        {"../secret.cvx", false}, {"a/b.cvx", false}, {"a\\b.cvx", false}, {"C:evil.cvx", false},
        {"/etc/passwd", false}, {"x..cvx", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeTextureName(QString::fromUtf8(c.name)), c.safe) << c.name;
        // textureFilePath gives an empty string exactly for the names isSafeTextureName rejects,
        // and joins accepted names to the folder with a "/".
        EXPECT_EQ(textureFilePath("/data/Textures", QString::fromUtf8(c.name)).isEmpty(), !c.safe) << c.name;
    }
    EXPECT_EQ(textureFilePath("/data/Textures", "Wood.cvx"), "/data/Textures/Wood.cvx");
}
