/*
 * Checks the command-line bokeh and polka commands against the imaging functions they wrap. Each
 * run's PNG must equal the picture the generator gives for the same seed and settings. Every
 * picture these checks compare is 520 x 260. Bad arguments must exit with code 2 and an error
 * text.
 */
#include "imaging/bokeh.h"
#include "imaging/polka.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

// Each command writes exactly the generator's picture for the seed and values given.
TEST(CliBokeh, WritesTheGeneratorsPictures)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");

    // The output file may come before or after the options, as this call and the next show.
    auto r = runCli({"bokeh", "white", "--seed", "5", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A new generator with the same seed repeats the command's draws, which makes pixel-exact
    // comparison possible.
    RandomGenerator w(5);
    EXPECT_EQ(Bitmap::load(out), WhiteBokeh(w, QSize(520, 260)));

    r = runCli({"bokeh", "color", out, "--seed", "6"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    RandomGenerator c(6);
    EXPECT_EQ(Bitmap::load(out), RandomColorBokeh(c, QSize(520, 260)));

    // A min-size of 50 above a max-size of 20 is accepted and passed on unchanged, as the settings
    // below expect. "FF8000" given as text is stored byte-swapped.
    r = runCli({"bokeh", "custom", "--seed", "7", "--shape", "squares", "--count", "40", "--min-size", "50",
                "--max-size", "20", "--outline", "FF8000", "--fill", "random", "--outline-width", "0",
                "--min-alpha", "10", "--max-alpha", "90", "--angle", "30", "--blur", "2", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    BokehShapeSettings s;
    s.shape = BokehShape::Squares;
    s.count = 40;
    s.minSize = 50;
    s.maxSize = 20;
    s.outlineColor = 0x0080FF; // $00BBGGRR
    s.randomFill = true;
    s.outlineWidth = 0;
    s.minAlpha = 10;
    s.maxAlpha = 90;
    s.angle = 30;
    s.blurRadius = 2;
    RandomGenerator g(7);
    const Bitmap custom = Bitmap::load(out);
    ASSERT_EQ(custom.size(), QSize(520, 260));
    EXPECT_EQ(custom, ScatterBokeh(520, 260, s, g));

    // "random" angle and blur are drawn first, as the parameters dialog does.
    r = runCli({"bokeh", "custom", "--seed", "8", "--count", "5", "--angle", "random", "--blur", "random", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    RandomGenerator h(8);
    BokehShapeSettings d;
    d.count = 5;
    // Order matters: the angle is drawn first, then the blur, then the scatter continues from the
    // same generator. The limits 361 and 61 are the first values the usage test rejects.
    d.angle = h.below(361);
    d.blurRadius = h.below(61);
    EXPECT_EQ(Bitmap::load(out), ScatterBokeh(520, 260, d, h));

    r = runCli({"polka", "--colors", "ff0000,00FF00", "--size", "10", "--spacing", "3", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Colour hex is read in either letter case, "ff0000" as well as "00FF00".
    EXPECT_EQ(Bitmap::load(out), PolkaPattern({Pixel(255, 0, 0), Pixel(0, 255, 0)}, 10, 3, 520, 260));
    r = runCli({"polka", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // With no options, the expected defaults are the two colours shown, size 25 and spacing 0.
    EXPECT_EQ(Bitmap::load(out), PolkaPattern({Pixel(178, 0, 255), Pixel(87, 0, 127)}, 25, 0, 520, 260));
}

TEST(CliBokeh, BadArgumentsAreUsageErrors)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.png");
    // Each entry is a usage error. The list covers a missing kind or output, an unknown kind or
    // shape, shape options on a non-custom kind, a negative seed, out-of-range values, malformed
    // hex, an empty colour list, and an extra file.
    const QList<QStringList> usage = {
        {"bokeh"},
        {"bokeh", "pink", out},
        {"bokeh", "white"},
        {"bokeh", "white", "--count", "3", out}, // only custom takes shape values
        {"bokeh", "white", "--seed", "-1", out},
        {"bokeh", "custom", "--shape", "stars", out},
        {"bokeh", "custom", "--count", "0", out},
        {"bokeh", "custom", "--max-size", "301", out},
        {"bokeh", "custom", "--outline", "12345", out},
        {"bokeh", "custom", "--outline-width", "41", out},
        {"bokeh", "custom", "--min-alpha", "256", out},
        {"bokeh", "custom", "--angle", "361", out},
        {"bokeh", "custom", "--blur", "61", out},
        {"polka", "--colors", ",", out},
        {"polka", "--colors", "GG0000", out},
        {"polka", "--size", "3", out},
        {"polka", "--spacing", "41", out},
        {"polka", out, "extra.png"},
    };
    for (const QStringList& args : usage) {
        const auto r = runCli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
    }
    // Valid arguments with an output folder that does not exist fail when writing, with code 1
    // rather than the usage code 2.
    const auto r = runCli({"polka", dir.filePath("missing/folder/out.png")});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
}
