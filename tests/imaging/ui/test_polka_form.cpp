/*
 * Tests the polka-dot dialog TPolkaBox and the placement of the Notifier it opens for help. The
 * box keeps a colour list, shown as row captions and swatch icons, plus size and spacing sliders
 * with labels, and a preview stack with the cover in layer 0. run(cover) shows the dialog through
 * the prompts. On OK it returns the pattern built from the final slider values, and otherwise
 * nullopt, while pattern() is not recomputed each time a slider moves.
 */
#include "imaging/ui/polka_form.h"

#include "ui/prompts.h"
#include "imaging/polka.h"
#include "imaging/ui/notifier.h"
#include "support/test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QStringList captions(const TPolkaBox& box)
{
    QStringList c;
    // Collects the row texts in list order.
    for (int i = 0; i < box.CList->count(); ++i)
        c << box.CList->item(i)->text();
    return c;
}

// The colour of an item's swatch.
QColor swatchColor(const TPolkaBox& box, int i)
{
    // Samples the middle of a 24 x 24 rendering of the row's icon.
    return box.CList->item(i)->icon().pixmap(24, 24).toImage().pixelColor(12, 12);
}

} // namespace

TEST(PolkaBox, StartState)
{
    TPolkaBox box;
    EXPECT_EQ(box.windowTitle(), "Polka Dot Generator");
    EXPECT_EQ(captions(box), QStringList({"#B200FF", "#57007F"}));
    // colorText gives eight hex digits, RGB then alpha, while captions show only #RRGGBB.
    EXPECT_EQ(TPolkaBox::colorText(box.colors()[0]), "B200FFFF");
    EXPECT_EQ(swatchColor(box, 1), QColor(87, 0, 127));
    EXPECT_EQ(box.SizeL->text(), "Size: 25px");
    // The spacing label pads to two digits, so 0 shows as 00.
    EXPECT_EQ(box.SpacingLabel1->text(), "00");
    EXPECT_EQ(box.PSize->minimum(), 4);
    EXPECT_EQ(box.PSize->maximum(), 50);
    EXPECT_EQ(box.SpaceBar->maximum(), 40);
    // DelC needs a selected row, and none is selected at start.
    EXPECT_FALSE(box.DelC->isEnabled());
    EXPECT_TRUE(box.PrevBtn->isEnabled());
    EXPECT_EQ(box.Zone->size(), QSize(528, 272));

    box.PSize->setValue(4);
    box.SpaceBar->setValue(40);
    EXPECT_EQ(box.SizeL->text(), "Size: 4px");
    EXPECT_EQ(box.SpacingLabel1->text(), "40");
}

TEST(PolkaBox, EditingTheColourList)
{
    TPolkaBox box;
    ScopedScriptedPrompts p;
    p.colors.push_back(QColor(1, 2, 254));
    p.colors.push_back(std::nullopt);
    box.AddCClick();
    // The cancelled AddCClick adds nothing, and new colours go to the end of the list.
    box.AddCClick(); // cancelled
    EXPECT_EQ(captions(box), QStringList({"#B200FF", "#57007F", "#0102FE"}));

    // Double click replaces the selected colour.
    box.CList->item(1)->setSelected(true);
    EXPECT_TRUE(box.DelC->isEnabled());
    p.colors.push_back(QColor(0, 128, 0));
    // CListDblClick replaces the selected row in place, keeping its position.
    box.CListDblClick();
    EXPECT_EQ(captions(box), QStringList({"#B200FF", "#008000", "#0102FE"}));

    // Deleting keeps every remaining swatch on its own colour.
    box.CList->clearSelection();
    EXPECT_FALSE(box.DelC->isEnabled());
    box.CList->item(0)->setSelected(true);
    // The swatches are checked after the delete as well, so each icon must move with its colour.
    box.DelCClick();
    EXPECT_EQ(captions(box), QStringList({"#008000", "#0102FE"}));
    EXPECT_EQ(swatchColor(box, 0), QColor(0, 128, 0));
    EXPECT_EQ(swatchColor(box, 1), QColor(1, 2, 254));

    // No colours left: neither preview nor OK.
    while (box.CList->count() > 0) {
        box.CList->item(0)->setSelected(true);
        box.DelCClick();
    }
    EXPECT_FALSE(box.PrevBtn->isEnabled());
    EXPECT_FALSE(box.OKBtn->isEnabled());
    p.colors.push_back(QColor(255, 255, 0));
    box.AddCClick();
    EXPECT_TRUE(box.PrevBtn->isEnabled());
    EXPECT_TRUE(box.OKBtn->isEnabled());
}

// The preview shows the pattern over the cover; OK hands over the pattern of
// the final settings even without "Update Preview".
TEST(PolkaBox, PreviewAndResult)
{
    TPolkaBox box;
    ScopedScriptedPrompts p;
    const Bitmap cover = test::photoLike(600, 300);
    p.dialogs.push_back([&](QDialog*) {
        EXPECT_EQ(box.previewStack().layerBitmap(0), cover);
        // Inside run, the cover is layer 0 and pattern() is built at 520 x 260 with size 25 and
        // spacing 0, even for a 600 x 300 cover.
        EXPECT_EQ(box.pattern(), PolkaPattern(box.colors(), 25, 0, 520, 260));
        const Bitmap shown = box.Zone->render();
        EXPECT_EQ(shown.pixel(0, 0), cover.pixel(0, 0));        // between dots: the cover
        // (25, 25) lies on a dot of the first list colour.
        EXPECT_EQ(shown.pixel(25, 25), Pixel(178, 0, 255));     // a dot over it
        // x = 525 is past the 520-wide stack, so the zone shows white there.
        EXPECT_EQ(shown.pixel(525, 10), Pixel(255, 255, 255));  // beyond the stack: white
        box.PSize->setValue(4);
        box.SpaceBar->setValue(40);
        EXPECT_EQ(box.pattern(), PolkaPattern(box.colors(), 25, 0, 520, 260)); // only labels change
        box.OKBtn->click();
        return box.result();
    });
    const auto result = box.run(cover);
    ASSERT_TRUE(result.has_value());
    // The result uses the size 4 and spacing 40 set in the dialog, although no preview was
    // requested.
    EXPECT_EQ(*result, PolkaPattern(box.colors(), 4, 40, 520, 260));

    p.dialogs.push_back([](QDialog*) { return kModalCancel; });
    // Cancel gives nullopt.
    EXPECT_FALSE(box.run(cover).has_value());
}

TEST(PolkaBox, HelpShowsANotification)
{
    TPolkaBox box;
    box.HelpBtnClick();
    // The notifier is found by its object name as a child of the box.
    auto* n = box.findChild<Notifier*>(QStringLiteral("Notifier"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->title(), "Polka Dots");
    EXPECT_EQ(n->text(), "Just pick a colors,set the size and spacing.\nClick \"Update preview\" to see your results.");
}

TEST(Notifier, StandsBesideTheWindowNotOverItsButtons)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(260, 90);
    const struct {
        QRect window;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 600, 400), QPoint(711, 100)},  // room on the right
        {QRect(1500, 100, 400, 300), QPoint(1228, 100)}, // on the left
        {QRect(0, 100, 1920, 400), QPoint(0, 511)},      // below
        {QRect(0, 700, 1920, 380), QPoint(0, 598)},      // above
        {screen, QPoint(1647, 12)},                    // no room: over the top-right corner
    };
    for (const auto& c : cases) {
        const QPoint p = Notifier::placeBeside(c.window, screen, size);
        // The full-screen window leaves no free side, so overlap is allowed only in that case.
        if (c.window != screen) {
            EXPECT_FALSE(QRect(p, size).intersects(c.window)) << c.window.x() << "," << c.window.y();
        }
        EXPECT_EQ(p, c.expected) << c.window.x() << "," << c.window.y();
    }
}
