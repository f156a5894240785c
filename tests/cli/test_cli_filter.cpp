#include "app/filter_commands.h"
#include "imaging/filters.h"
#include "imaging/rotate.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

TEST(CliFilter, EveryFilterByItsMenuName)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.png");
    const Bitmap src = test::photoLike(40, 30, 3);
    ASSERT_TRUE(src.save(in));
    struct Case {
        QStringList args;
        FilterKind kind;
        FilterParams params;
    } cases[] = {
        {{"grayscale"}, FilterKind::Grayscale, {}},
        {{"Negative"}, FilterKind::Negative, {}},
        {{"blur"}, FilterKind::Blur, {}},
        {{"blur", "--radius", "7", "--style", "disk"}, FilterKind::Blur, {7, 1, 1, 1, 0}},
        {{"blur", "--style", "2"}, FilterKind::Blur, {30, 2, 1, 1, 0}},
        {{"sharpen"}, FilterKind::Sharpen, {}},
        {{"smooth"}, FilterKind::Smooth, {}},
        {{"median"}, FilterKind::Median, {}},
        {{"pixelate", "--size", "6", "--quality", "SPLINE"}, FilterKind::Pixelate, {30, 3, 6, 3, 0}},
        {{"pixelate", "--size", "5", "--quality", "0"}, FilterKind::Pixelate, {30, 3, 5, 0, 0}},
        {{"emboss", "--angle", "33.5"}, FilterKind::Emboss, {30, 3, 1, 1, 33.5}},
        {{"contour"}, FilterKind::Contour, {}},
    };
    for (const Case& c : cases) {
        QStringList args{"filter", c.args.first(), in, out};
        args += c.args.mid(1);
        const auto r = runCli(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_EQ(Bitmap::load(out), *FilteredPicture(src, c.kind, c.params)) << args.join(' ').toStdString();
    }
}

TEST(CliFilter, BadInput)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.png"), tiny = dir.filePath("tiny.png");
    const Bitmap src = test::photoLike(20, 10, 3);
    ASSERT_TRUE(src.save(in));
    ASSERT_TRUE(Bitmap(1, 1, Pixel(9, 8, 7)).save(tiny));
    // Usage errors.
    const QStringList usage[] = {
        {"filter", "blur", in, out, "--radius", "0"},   {"filter", "blur", in, out, "--radius", "-3"},
        {"filter", "pixelate", in, out, "--size", "0"}, {"filter", "pixelate", in, out, "--size", "-1"},
        {"filter", "sharpen", in, out, "--radius", "3"}, {"filter", "emboss", in, out, "--angle", "east"},
        {"filter", "posterize", in, out},               {"filter", "blur", in},
        {"rotate", in, out},                            {"rotate", in, out, "--angle", "nan"},
    };
    for (const QStringList& a : usage)
        EXPECT_EQ(runCli(a).code, 2) << a.join(' ').toStdString();
    EXPECT_EQ(runCli({"filter", "blur", dir.filePath("missing.png"), out}).code, 1);

    // A style or quality outside the lists applies nothing.
    for (const QStringList& a : {QStringList{"filter", "blur", in, out, "--style", "5"},
                                 QStringList{"filter", "pixelate", in, out, "--size", "4", "--quality", "cubic"}}) {
        const auto r = runCli(a);
        EXPECT_EQ(r.code, 0) << a.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("nothing applied"));
        EXPECT_EQ(Bitmap::load(out), src);
    }
    // A 1 x 1 picture goes through every filter.
    for (const QString& f : {"grayscale", "negative", "blur", "sharpen", "smooth", "median", "pixelate", "emboss",
                             "contour"}) {
        EXPECT_EQ(runCli({"filter", f, tiny, out}).code, 0) << f.toStdString();
        EXPECT_EQ(Bitmap::load(out).size(), QSize(1, 1));
    }
}

TEST(CliFilter, RotateByAnyAngle)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.png");
    const Bitmap src = test::photoLike(30, 20, 4);
    ASSERT_TRUE(src.save(in));
    const auto r = runCli({"rotate", in, out, "--angle", "-20"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(Bitmap::load(out), RotateBitmap(src, -20));
    EXPECT_TRUE(r.out.contains("(36x30)")) << r.out.toStdString(); // 28.19 + 6.84, 10.26 + 18.79
}
