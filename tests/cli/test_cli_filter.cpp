/*
 * Tests the filter and rotate commands by comparing their output with the library functions called
 * directly: FilteredPicture, RotateBitmap and RadialBlur. Output must match byte for byte. It also
 * covers usage errors, tiny inputs, and thread-count independence, using separate processes with
 * CORVANE_THREADS set. A further test checks that the README and the bash completion list exactly
 * the filters and options in filterTable().
 */
#include "app/filter_commands.h"
#include "imaging/filters.h"
#include "imaging/rotate.h"
#include "support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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
        // The command line is filter NAME IN OUT followed by the options, so options come after
        // the positional arguments.
        QStringList args{"filter", c.args.first(), in, out};
        args += c.args.mid(1);
        const auto r = runCli(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        // The expected picture comes from the library with the same kind and parameters. This
        // means the command's text-to-parameter mapping must match the table exactly.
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
    // A missing input file is a file error (exit code 1), not a usage error.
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

TEST(CliFilter, BlurIsTheSameOnAnyNumberOfThreads)
{
    // The program run with one and with three worker threads gives the bytes
    // this process (on the machine's own count) gives, for a blur done tap by
    // tap and for blurs done by transforms over several tiles.
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    // Every 5th row gets a pixel on every 7th column, starting at y%7. Colour and alpha vary with
    // position, so the blur has to handle non-opaque and uneven content the same way on every
    // tile.
    Bitmap src = test::photoLike(900, 640, 8);
    for (int y = 0; y < 640; y += 5)
        for (int x = y % 7; x < 900; x += 7)
            src.setPixel(x, y, Pixel(x % 256, y % 256, 40, uint8_t((x * y) % 256)));
    ASSERT_TRUE(src.save(in));
    // Each style gets its own radius: normal 3, disk 30, precise 200.
    const std::pair<const char*, int> blurs[] = {{"normal", 3}, {"disk", 30}, {"precise", 200}};
    for (const char* threads : {"1", "3"})
        for (const auto& [style, radius] : blurs) {
            const QString out = dir.filePath(QStringLiteral("out%1%2.png").arg(threads).arg(style));
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // CORVANE_THREADS is set only in the child's environment. This process keeps its own
            // thread count for the reference RadialBlur computed below.
            env.insert("CORVANE_THREADS", threads);
            p.setProcessEnvironment(env);
            p.start(test::binDir() + "/corvane-cli",
                    {"filter", "blur", in, out, "--radius", QString::number(radius), "--style", style});
            // Each run may take up to 120 seconds before the test gives up on it.
            ASSERT_TRUE(p.waitForFinished(120000));
            ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            const auto s = blurStyleFromText(style);
            ASSERT_TRUE(s);
            EXPECT_EQ(Bitmap::load(out), RadialBlur(src, radius, *s)) << threads << " threads, " << style;
        }
}

// The README's filter list is the table's: the usage line the command prints,
// and which filter takes which options; so are the shell completion's names
// and options.
TEST(CliFilter, ReadmeAndCompletionListWhatTheTableHolds)
{
    QFile f(test::sourceDir() + "/README.md");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // All runs of whitespace collapse to one space, so line wrapping in the README does not affect
    // the matches.
    const QString readme = QString::fromUtf8(f.readAll()).replace(QRegularExpression("\\s+"), " ");

    const auto help = runCli({"filter", "--help"});
    // The usage text is cut from "corvane-cli filter" up to the "  (NAME:" part that follows it,
    // then trimmed.
    const QString usage = help.out.mid(help.out.indexOf("corvane-cli filter")).section("  (NAME:", 0, 0).trimmed();
    ASSERT_TRUE(usage.startsWith("corvane-cli filter NAME IN OUT")) << help.out.toStdString();
    EXPECT_TRUE(readme.contains(usage)) << usage.toStdString();

    const auto listed = [](const QStringList& items) {
        // This joins items the way the README writes lists. For example, {a, b, c} gives "a, b and
        // c", {a} gives "a", and an empty list gives "".
        return items.size() < 2 ? items.join("") : items.mid(0, items.size() - 1).join(", ") + " and " + items.last();
    };
    QStringList plain, names, allOptions;
    for (const FilterInfo& filter : filterTable()) {
        names << QString::fromLatin1(filter.caption).toLower();
        const QString name = "`" + names.last() + "`";
        QStringList options;
        for (const FilterParamField& p : filter.params) {
            options << QStringLiteral("`--%1 %2`").arg(p.param->name, p.param->placeholder);
            // Each option appears once in allOptions, in the order first seen across the table.
            // The completion must list the options in that order.
            if (!allOptions.contains("--" + QString::fromLatin1(p.param->name)))
                allOptions << "--" + QString::fromLatin1(p.param->name);
        }
        // Filters without options are gathered together for the single "... take none" sentence.
        if (options.isEmpty())
            plain << name;
        else
            EXPECT_TRUE(readme.contains(name + " takes " + listed(options))) << name.toStdString();
    }
    EXPECT_TRUE(readme.contains(listed(plain) + " take none")) << listed(plain).toStdString();

    QFile c(test::sourceDir() + "/packaging/corvane-cli.bash-completion");
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QString completion = QString::fromUtf8(c.readAll());
    // The text between "        filter)" and the next ";;" is the completion's case for the filter
    // command. It must hold the names in table order and the options, each with the exact quoting
    // shown.
    const QString filterCase = completion.section("        filter)", 1, 1).section(";;", 0, 0);
    EXPECT_TRUE(filterCase.contains("compgen -W \"" + names.join(' ') + "\"")) << filterCase.toStdString();
    EXPECT_TRUE(filterCase.contains("options+=\" " + allOptions.join(' ') + "\"")) << filterCase.toStdString();
}
