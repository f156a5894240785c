// What every corvane-cli command has in common.
#include "imaging/picture_export.h"
#include "support/qr_reader.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

namespace {

// A picture with transparent, half-transparent and opaque parts.
Bitmap partlyTransparent()
{
    Bitmap b = test::photoLike(48, 36, 5);
    // Alpha goes by column: columns 0 to 15 are transparent, 16 to 31 are at 128, and 32 to 47 are
    // opaque.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.row(y)[x].a = x < 16 ? 0 : x < 32 ? 128 : 255;
    return b;
}

} // namespace

// Formats without transparency get the picture over white: a transparent
// area is white, never black, whichever command writes it.
TEST(CliCommands, JpegAndBmpOutputsAreThePictureOverWhite)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    ASSERT_TRUE(partlyTransparent().save(in));
    const QString sample = test::binDir() + "/Templates/Sample.cvt";
    // OUT stands for the output file.
    const QList<QStringList> cases = {
        {"qr", "OUT", "hello", "--light", "transparent"},
        {"text", "OUT"},
        {"social", "OUT"},
        {"avatar", in, "OUT"},
        {"compose", "OUT", in + "@4,4,200"},
        {"rotate", in, "OUT", "--angle", "30"},
        {"filter", "blur", in, "OUT", "--radius", "3"},
        {"fill", "texture", in, "--size", "60x40", "OUT"},
        {"polka", "OUT"},
        {"render", sample, "--cover", "OUT"},
    };
    // Each command first writes a PNG. That PNG, put over white, is what the BMP and JPEG versions
    // of the same command must hold.
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        QStringList args = c;
        // indexOf finds the single "OUT" placeholder, which is swapped for the real path.
        args.replace(args.indexOf("OUT"), dir.filePath("out.png"));
        const auto r = runCli(args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        const Bitmap expected = overWhite(Bitmap::load(dir.filePath("out.png")));
        for (const char* ext : {"bmp", "jpg"}) {
            SCOPED_TRACE(ext);
            const QString out = dir.filePath(QString("out.") + ext);
            args = c;
            args.replace(args.indexOf("OUT"), out);
            ASSERT_EQ(runCli(args).code, 0);
            const Bitmap written = Bitmap::load(out);
            ASSERT_EQ(written.size(), expected.size());
            if (QString(ext) == "bmp") {
                // BMP keeps every pixel, so the match must be exact.
                EXPECT_EQ(written, expected);
                continue;
            }
            // JPEG: its losses stay far below the distance of black from white.
            int darker = 0;
            for (int y = 0; y < expected.height(); ++y)
                for (int x = 0; x < expected.width(); ++x) {
                    const Pixel w = written.row(y)[x], e = expected.row(y)[x];
                    // A pixel counts as darker only if its channel sum is more than 192 below the
                    // expected one. Expected white sums to 765, so any written sum of 573 or more
                    // passes.
                    darker += w.r + w.g + w.b + 3 * 64 < e.r + e.g + e.b;
                }
            EXPECT_EQ(darker, 0);
        }
    }
}

TEST(CliCommands, EveryCommandAnswersHelpAndVersion)
{
    const QStringList commands = {"avatar", "bokeh", "compose", "convert", "fill",   "filter", "gamma",
                                  "info",   "pak",   "polka",   "qr",      "render", "rotate", "sample",
                                  "social", "text",  "thumbnail"};
    const QString help = runCli({"--help"}).out;
    for (const QString& c : commands) {
        SCOPED_TRACE(c.toStdString());
        // The name must follow two spaces at the start of a line and be followed by a space or
        // newline, so one command name cannot match as the prefix of another.
        const QString line = "\n  corvane-cli " + c;
        EXPECT_TRUE(help.contains(line + " ") || help.contains(line + "\n")) << "missing from --help";
        // Four forms of asking for help, including --help placed after a file argument. Each must
        // print usage on stdout with nothing on stderr.
        for (const QStringList& args : {QStringList{c, "--help"}, {c, "-h"}, {"help", c}, {c, "OUT", "--help"}}) {
            const auto r = runCli(args);
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_TRUE(r.out.startsWith("Usage: corvane-cli " + c)) << r.out.toStdString();
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        }
        const auto v = runCli({c, "--version"});
        EXPECT_EQ(v.code, 0);
        EXPECT_TRUE(v.out.startsWith("corvane-cli (Corvane-T) ")) << v.out.toStdString();
    }
    for (const QStringList& args : {QStringList{"--help"}, {"-h"}, {"help"}}) {
        const auto r = runCli(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith("Usage: corvane-cli COMMAND")) << r.out.toStdString();
    }
    for (const QStringList& args : {QStringList{"--version"}, {"version"}}) {
        const auto r = runCli(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.out.startsWith("corvane-cli (Corvane-T) ")) << r.out.toStdString();
    }
    // No command: the usage as an error; an unknown one is an error too.
    EXPECT_EQ(runCli({}).code, 2);
    EXPECT_EQ(runCli({"--nothing"}).code, 2);
    EXPECT_EQ(runCli({"help", "nothing"}).code, 2);
    // The real program, with its own command line handling.
    const auto p = test::runCliProcess({"--version"});
    EXPECT_EQ(p.code, 0);
    EXPECT_TRUE(p.out.startsWith("corvane-cli (Corvane-T) ")) << p.out.toStdString();
}

// After "--" every argument is a file name or text, even one that starts
// with a dash or spells an option.
TEST(CliCommands, EndOfOptionsMarkerInEveryCommand)
{
    QTemporaryDir dir;
    // The current folder is switched so bare names starting with a dash are used, and it is
    // restored at the end.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(partlyTransparent().save("-in.png"));
    ASSERT_TRUE(QFile::copy(test::binDir() + "/Templates/Sample.cvt", "-t.cvt"));
    struct Case {
        QStringList args;
        QString written;
    } cases[] = {
        {{"render", "--cover", "-h.png", "--", "-t.cvt"}, "-h.png"},
        {{"info", "--", "-t.cvt"}, ""},
        {{"convert", "--", "-t.cvt", "-c.cvt"}, "-c.cvt"},
        {{"thumbnail", "-s", "64", "--", "-t.cvt", "-th.png"}, "-th.png"},
        {{"pak", "list", "--", "-t.cvt"}, ""},
        {{"compose", "--", "-co.png", "-in.png"}, "-co.png"},
        {{"gamma", "--"}, ""},
        {{"sample", "--", "-sample"}, "-sample/sample.cvt"},
        {{"fill", "texture", "--size", "10x10", "--", "-in.png", "-f.png"}, "-f.png"},
        {{"filter", "blur", "--", "-in.png", "-b.png"}, "-b.png"},
        {{"rotate", "--angle", "30", "--", "-in.png", "-r.png"}, "-r.png"},
        {{"bokeh", "white", "--", "-w.png"}, "-w.png"},
        {{"polka", "--", "-p.png"}, "-p.png"},
        {{"qr", "--", "-q.png", "--help"}, "-q.png"},
        {{"text", "--", "-x.png"}, "-x.png"},
        {{"social", "--", "-s.png"}, "-s.png"},
        {{"avatar", "--", "-in.png", "-a.png"}, "-a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto r = runCli(c.args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_TRUE(QFileInfo(c.written).isFile());
        }
    }
    // For qr, the "--help" after "--" must become the encoded text, and reading the code back
    // proves it.
    const test::QrReading qr = test::readQr(Bitmap::load("-q.png"));
    EXPECT_EQ(qr.text, "--help");
    // Before "--", an unknown option is still a usage error.
    EXPECT_EQ(runCli({"qr", "-q.png", "--nothing"}).code, 2);
    QDir::setCurrent(before);
}

// A texture is named the same way by every command: with or without its
// extension, in any letter case, or by its path.
TEST(CliCommands, TextureNamesWorkTheSameEverywhere)
{
    QTemporaryDir dir;
    // The texture's full path gives the reference picture that every spelling of its name must
    // reproduce.
    const QString wood = test::binDir() + "/Textures/Wood.cvx";
    const QList<QStringList> commands = {
        {"text", "OUT", "--fill", "texture", "--texture", "NAME"},
        {"fill", "texture", "NAME", "--size", "70x50", "OUT"},
    };
    for (const QStringList& c : commands) {
        // Fills the NAME and OUT placeholders, so both commands are driven the same way.
        const auto run = [&](const QString& name, const QString& out) {
            QStringList args = c;
            args.replace(args.indexOf("NAME"), name);
            args.replace(args.indexOf("OUT"), dir.filePath(out));
            return runCli(args);
        };
        SCOPED_TRACE(c.first().toStdString());
        ASSERT_EQ(run(wood, "path.png").code, 0);
        const Bitmap expected = Bitmap::load(dir.filePath("path.png"));
        for (const QString name : {"Wood", "Wood.cvx", "wood", "WOOD.CVX"}) {
            SCOPED_TRACE(name.toStdString());
            const auto r = run(name, "named.png");
            ASSERT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_EQ(Bitmap::load(dir.filePath("named.png")), expected);
        }
        // An unknown texture exits with code 1, lists the available textures in its error, and
        // writes no file.
        const auto missing = run("Nothing", "missing.png");
        EXPECT_EQ(missing.code, 1);
        EXPECT_TRUE(missing.err.contains("Wood")) << "the error lists the textures";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.png")));
    }
}
