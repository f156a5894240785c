/*
 * Tests the social and avatar commands by comparing their output with what the designer classes
 * produce directly. For social, a SocialButton starts from the YouTube icon and gets the case's
 * settings. RenderSocialPreview is then called, and flattened() must equal the written file. For
 * avatar, an AvatarCrop gets the source with the fit flag and is moved by the offset; avatar()
 * must match. Bad option values must exit with code 2 and write nothing.
 */
#include "designers/avatar_crop.h"
#include "designers/social_button.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::runCli;

namespace {

// Loads a bundled picture relative to the test binaries' directory, the same place the command
// looks up named icons and bar patterns.
Bitmap dataPicture(const QString& relative) { return Bitmap::load(QDir(test::binDir()).filePath(relative)); }

} // namespace

TEST(CliSocial, WritesTheDesignersPicture)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("button.png");
    struct Case {
        QStringList args;
        std::function<void(SocialButton&)> setUp;
    } cases[] = {
        {{}, [](SocialButton&) {}},
        {{"--text", "Hello world", "--size", "24", "--color", "FF8000", "--shadow", "off", "--text-x", "10",
          "--text-y", "-4", "--align", "left", "--icon", "twitter", "--icon-x", "5", "--icon-y", "6"},
         [](SocialButton& b) {
             b.settings.text = "Hello world";
             b.settings.textSize = 24;
             // RRGGBB hex maps red first: FF8000 gives Pixel(255, 128, 0).
             b.settings.textColor = Pixel(255, 128, 0);
             b.settings.shadow = false;
             b.settings.textPos = QPoint(10, -4);
             b.settings.align = TextAlign::Left;
             b.setIcon(dataPicture("Icons/Twitter_32.png"));
             b.settings.iconPos = QPoint(5, 6);
         }},
        {{"--shadow-color", "0000FF", "--shadow-x", "-2", "--shadow-y", "1", "--blur", "-3", "--icon", "none",
          "--bar", "pattern:wheat", "--bar-x", "0", "--bar-y", "-10", "--bar-width", "500", "--bar-height", "90",
          "--round", "200", "--border", "4", "--border-color", "102030", "--opacity", "180"},
         [](SocialButton& b) {
             b.settings.shadowColor = Pixel(0, 0, 255);
             b.settings.shadowOffset = QPoint(-2, 1);
             b.settings.blurSize = -3;
             b.clearIcon();
             b.BarImage = dataPicture("BackBars/Wheat.jpg");
             b.settings.barPos = QPoint(0, -10);
             b.settings.barSize = QSize(500, 90);
             b.settings.round = 200;
             b.settings.border = 4;
             b.settings.borderColor = Pixel(0x10, 0x20, 0x30);
             b.settings.opacity = 180;
         }},
        {{"--bar", "solid", "--bar-color", "00FF00"},
         [](SocialButton& b) {
             b.settings.barFill = BarFill::Solid;
             b.settings.barColor = Pixel(0, 255, 0);
         }},
        {{"--bar", "none"}, [](SocialButton& b) { b.settings.barFill = BarFill::None; }},
    };
    for (const Case& c : cases) {
        const auto r = runCli(QStringList{"social", out} + c.args);
        ASSERT_EQ(r.code, 0) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // The default icon is YouTube, so each case sets only what its options change.
        SocialButton want(dataPicture("Icons/Youtube_32.png"));
        c.setUp(want);
        // Rendering must come after every setting is applied, so the flattened picture reflects
        // them all.
        want.RenderSocialPreview();
        EXPECT_EQ(Bitmap::load(out), want.flattened()) << c.args.join(' ').toStdString();
    }

    // Bad values are usage errors and write nothing.
    const QString none = dir.filePath("none.png");
    // Each case is refused: a text size of 3, an unknown icon or pattern, an unknown alignment, a
    // bar x of -1, and "yes" for --shadow. Negative text and bar y offsets, and "off", are
    // accepted above.
    for (const QStringList& bad : {QStringList{"--size", "3"}, QStringList{"--icon", "myspace"},
                                   QStringList{"--bar", "pattern:bricks"}, QStringList{"--align", "middle"},
                                   QStringList{"--bar-x", "-1"}, QStringList{"--shadow", "yes"}}) {
        const auto r = runCli(QStringList{"social", none} + bad);
        EXPECT_EQ(r.code, 2) << bad.join(' ').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(none));
}

TEST(CliAvatar, FitAndOffset)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("avatar.png");
    const Bitmap src = test::photoLike(146, 74, 5);
    ASSERT_TRUE(src.save(in));
    struct Case {
        QStringList args;
        bool fit;
        QPoint offset;
    } cases[] = {
        {{}, false, {}},
        {{"--fit"}, true, {}},
        {{"--offset", "5,-3"}, false, {5, -3}},
        {{"--fit", "--offset", "-10,4"}, true, {-10, 4}},
    };
    for (const Case& c : cases) {
        const auto r = runCli(QStringList{"avatar", in, out} + c.args);
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        AvatarCrop crop;
        // The fit choice is made when the source is set, and the offset is applied afterwards as a
        // move.
        crop.setSource(src, c.fit);
        crop.moveBy(c.offset);
        EXPECT_EQ(Bitmap::load(out), crop.avatar()) << c.args.join(' ').toStdString();
    }
    // An offset needs both X and Y, so a single number is a usage error. A missing input file is
    // exit code 1.
    EXPECT_EQ(runCli({"avatar", in, out, "--offset", "5"}).code, 2);
    EXPECT_EQ(runCli({"avatar", dir.filePath("missing.png"), out}).code, 1);
}
