/*
 * Checks the "text" command of the command-line tool by running it through runCli and comparing
 * the PNG it writes, pixel for pixel, with a picture rendered in-process from a TextDesign set up
 * the same way. designed() gives the reference for plain and gradient fills, and the texture test
 * builds its own reference from a loaded texture. The error cases check the exit code, that
 * something was written to the error stream and that the output folder still holds no file.
 */
#include "imaging/profile_layout.h"
#include "designers/text_layer.h"
#include "imaging/texture.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using test::runCli;

namespace {

// Every written picture must have this size, and designed() renders at it.
const QSize kOverlay(550, 350);

// As the designer makes it: lines aligned inside the header window.
Bitmap designed(const TextDesign& d)
{
    // The fill is made at the overlay size and the lines are placed in kTwitterLayout's header
    // window. An expected picture therefore matches the command only if the command uses the same
    // window.
    return RenderTextPicture(d, MakeTextFill(d, kOverlay), kOverlay, kTwitterLayout.headerWindow);
}

} // namespace

TEST(CliText, DefaultsAreTheDesignerAtStartUp)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    const auto r = runCli({"text", out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Bitmap b = Bitmap::load(out);
    ASSERT_EQ(b.size(), kOverlay);
    // A default-constructed TextDesign stands for the designer at start-up, so a run with no
    // options must equal it.
    EXPECT_EQ(b, designed(TextDesign()));
}

TEST(CliText, OptionsSetTheDesign)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    TextDesign d;
    d.Text = "Two words";
    d.TexSize = 60;
    d.Bold = d.Italic = d.Underline = d.Strike = true;
    d.Align = TextAlign::Right;
    d.TX = 20;
    d.TY = -10;
    d.TexAlpha = 128;
    d.Shadow = false;
    d.Fill = int(FillKind::Solid);
    d.TexColor = Pixel(255, 0, 16);
    ASSERT_EQ(runCli({"text", out, "--text", "Two words", "--size", "60", "--bold", "--italic", "--underline",
                      "--strike", "--align", "right", "--x", "20", "--y", "-10", "--opacity", "128", "--shadow", "off",
                      "--fill", "solid", "--color", "FF0010"})
                  .code,
              0);
    EXPECT_EQ(Bitmap::load(out), designed(d));

    // Resetting to defaults shows that the second run starts from defaults too, and keeps none of
    // the first run's options.
    d = TextDesign();
    d.ShadowColor = Pixel(0, 0, 255);
    d.SX = -6;
    d.SY = 8;
    d.SAlpha = 99;
    d.BlurSize = 0;
    // --style, --start, --end and --sine fill the four GradientSettings fields in this order.
    d.Gradient = GradientSettings{3, Pixel(1, 2, 3).colorRef(), Pixel(250, 251, 252).colorRef(), true};
    ASSERT_EQ(runCli({"text", out, "--shadow-color", "0000ff", "--shadow-x", "-6", "--shadow-y", "8",
                      "--shadow-opacity", "99", "--blur", "0", "--style", "3", "--start", "010203", "--end", "FAFBFC",
                      "--sine"})
                  .code,
              0);
    EXPECT_EQ(Bitmap::load(out), designed(d));
}

TEST(CliText, TexturesByNameFromTheTexturesFolderOrByPath)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    TextDesign d;
    d.Fill = int(FillKind::Texture);
    const QString wood = QDir(test::binDir()).filePath("Textures/Wood.cvx");
    ASSERT_TRUE(QFile::exists(wood));
    const Bitmap expected = RenderTextPicture(d, LoadTextureAsPng(wood), kOverlay);
    // Given a bare file name, the command finds the texture in the Textures folder beside the
    // binary. The full path on the next run must give the same picture.
    ASSERT_EQ(runCli({"text", out, "--fill", "texture", "--texture", "Wood.cvx"}).code, 0);
    EXPECT_EQ(Bitmap::load(out), expected);
    ASSERT_EQ(runCli({"text", out, "--fill", "texture", "--texture", wood}).code, 0);
    EXPECT_EQ(Bitmap::load(out), expected);
}

TEST(CliText, ErrorsWriteNothing)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("t.png");
    struct Case {
        QStringList args;
        int code;
    };
    // Bad or missing arguments give 2, including ".." as a texture name. Failures after parsing
    // give 1: a texture file that is not there, or an output name with an unknown picture type.
    const Case cases[] = {
        {{"text"}, 2},
        {{"text", out, "--size", "3"}, 2},
        {{"text", out, "--align", "middle"}, 2},
        {{"text", out, "--color", "red"}, 2},
        {{"text", out, "--fill", "texture"}, 2},
        {{"text", out, "--fill", "texture", "--texture", "Missing.cvx"}, 1},
        {{"text", out, "--fill", "texture", "--texture", ".."}, 2},
        {{"text", out, "--frobnicate"}, 2},
        {{"text", dir.filePath("t.xyz")}, 1},
    };
    for (const Case& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
        // Listing only files shows that no partial picture is left behind in any case.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.args.join(' ').toStdString();
    }
}
