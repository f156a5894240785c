// --layout on the commands that make pictures, and "layouts".
#include "app/document.h"
#include "app/template_io.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

namespace {

// The expected sizes for one layout id: the header, the avatar, and the sample preview.
struct LayoutCase {
    const char* id;
    QSize header, avatar, preview;
};

const LayoutCase kLayouts[] = {
    {"x", QSize(1500, 500), QSize(400, 400), QSize(1540, 760)},
    {"linkedin", QSize(1584, 396), QSize(400, 400), QSize(1624, 740)},
};

class CliLayouts : public ::testing::TestWithParam<LayoutCase> {};

// The id becomes each test's name suffix, giving Layouts/CliLayouts.PicturesComeAtThePageSizes/x
// and .../linkedin.
INSTANTIATE_TEST_SUITE_P(Layouts, CliLayouts, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.id); });

QSize sizeOf(const QString& path)
{
    return Bitmap::load(path).size();
}

} // namespace

TEST_P(CliLayouts, PicturesComeAtThePageSizes)
{
    const LayoutCase& c = GetParam();
    // Worked example: for x, f = 1500/520, so the button is lround(576*f) x lround(104*f) =
    // 1662x300. For linkedin, f = 1584/520, giving 1755x317.
    const double f = c.header.width() / 520.0; // the social button, drawn for the classic header, at this scale
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png");
    ASSERT_TRUE(test::photoLike(640, 480).save(in));
    const struct {
        QStringList args; // OUT stands for the output file
        QSize size;
    } cases[] = {
        {{"fill", "gradient", "--style", "1", "--start", "102030", "--end", "A0B0C0", "OUT"}, c.header},
        {{"fill", "texture", "Brick", "OUT"}, c.header},
        {{"bokeh", "white", "--seed", "2", "OUT"}, c.header},
        {{"bokeh", "custom", "--seed", "2", "OUT"}, c.header},
        {{"polka", "OUT"}, c.header},
        {{"text", "OUT", "--text", "Hello"}, c.header},
        {{"social", "OUT"}, QSize(std::lround(576 * f), std::lround(104 * f))},
        {{"avatar", in, "OUT"}, c.avatar},
        {{"avatar", in, "OUT", "--fit"}, c.avatar},
    };
    for (const auto& k : cases) {
        QStringList args = k.args;
        const QString out = dir.filePath("out.png");
        // The OUT placeholder is swapped for the real path, and --layout goes last, after all the
        // other options.
        args.replace(args.indexOf("OUT"), out);
        args << "--layout" << c.id;
        const auto r = runCli(args);
        ASSERT_EQ(r.code, 0) << args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_EQ(sizeOf(out), k.size) << args.join(' ').toStdString();
    }
}

TEST_P(CliLayouts, SampleAndRenderKeepOrConvertTheLayout)
{
    const LayoutCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_EQ(runCli({"sample", dir.path(), "--layout", c.id}).code, 0);
    const QString cvt = dir.filePath("sample.cvt");
    // The saved template must carry a layout.xml member, so the layout travels with it.
    EXPECT_TRUE(TemplatePackage::load(cvt).hasMember("layout.xml"));
    EXPECT_EQ(sizeOf(dir.filePath("sample.png")), c.header);
    EXPECT_EQ(sizeOf(dir.filePath("sample-avatar.png")), c.avatar);
    EXPECT_EQ(sizeOf(dir.filePath("sample-preview.png")), c.preview);

    // render: the template's own layout, or the one --layout converts to.
    const auto own = runCli({"render", cvt, "--cover", dir.filePath("own.jpg"), "--round-avatar",
                             dir.filePath("round.png")});
    ASSERT_EQ(own.code, 0) << own.err.toStdString();
    EXPECT_EQ(sizeOf(dir.filePath("own.jpg")), c.header);
    // The round avatar's corner pixel is fully transparent.
    EXPECT_EQ(Bitmap::load(dir.filePath("round.png")).pixel(0, 0).a, 0);
    const auto classic = runCli({"render", cvt, "--layout", "classic", "--cover", dir.filePath("classic.png"),
                                 "--avatar", dir.filePath("classic-avatar.png")});
    ASSERT_EQ(classic.code, 0) << classic.err.toStdString();
    // Converting to classic gives the classic header of 520x260 and an avatar of 73x73, whatever
    // layout the template was made for.
    EXPECT_EQ(sizeOf(dir.filePath("classic.png")), QSize(520, 260));
    EXPECT_EQ(sizeOf(dir.filePath("classic-avatar.png")), QSize(73, 73));
    // info prints the layout id with the layout's display name, as findProfileLayout returns it.
    EXPECT_TRUE(runCli({"info", cvt}).out.contains(QString("layout: %1 (\"%2\")\n").arg(c.id, findProfileLayout(c.id)->name)));
}

TEST(CliLayouts, LayoutsListsEveryPageAndUnknownNamesAreUsageErrors)
{
    const auto all = runCli({"layouts"});
    ASSERT_EQ(all.code, 0);
    for (const char* expected : {"classic: Twitter (classic)", "header: 520x260, no limit", "x: X",
                                 "header: 1500x500, at most 5 MB", "avatar: 400x400, shown round, at most 2 MB",
                                 "linkedin: LinkedIn", "header: 1584x396, at most 8 MB", "safe area \"Phone (sides)\""})
        EXPECT_TRUE(all.out.contains(expected)) << expected;
    // With --layout, only the named layout is listed.
    const auto one = runCli({"layouts", "--layout", "x"});
    EXPECT_FALSE(one.out.contains("linkedin"));

    QTemporaryDir dir;
    // An unknown id and an empty id are both usage errors. The message must list the known ids in
    // order.
    for (const QStringList& args : {QStringList{"polka", dir.filePath("p.png"), "--layout", "myspace"},
                                    QStringList{"sample", dir.path(), "--layout", ""}}) {
        const auto r = runCli(args);
        EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("classic, x, linkedin")) << r.err.toStdString();
    }
}
