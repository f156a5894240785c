/*
 * Checks that Undo and Redo in the Edit menu and on the toolbar follow the document's history. The
 * test looks at their shortcuts, captions and enabled states, at the drawn pixels of the zone, and
 * at undoing past a cover load back to the untouched window.
 */
#include "main_form_fixture.h"

TEST_F(MainForm, UndoAndRedoFollowTheHistory)
{
    ASSERT_TRUE(form.Edit->EditMenu);
    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus.mid(0, 3), QStringList({"File", "Edit", "Cover Photo"}));
    EXPECT_EQ(form.Edit->UndoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(form.Edit->RedoItem->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_TRUE(form.Edit->RedoItem->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    expectStates({{"UndoItem", false}, {"RedoItem", false}, {"UndoBtn", false}, {"RedoBtn", false}});

    loadCover(Bitmap(520, 260, kRed));
    // Reads a pixel of the drawing zone as it is painted on screen, not of the document.
    const auto pixel = [&] { return QColor(form.Zone->grab().toImage().pixel(100, 100)); };
    EXPECT_EQ(pixel(), QColor(255, 0, 0));
    form.findChild<QAction*>("CNegative")->trigger();
    // The negative of pure red is cyan.
    EXPECT_EQ(pixel(), QColor(0, 255, 255));
    EXPECT_EQ(form.Edit->UndoItem->text(), "Undo Negative Cover");
    expectStates({{"UndoItem", true}, {"UndoBtn", true}, {"RedoItem", false}});

    form.Edit->UndoItem->trigger(); // Ctrl+Z
    EXPECT_EQ(pixel(), QColor(255, 0, 0));
    EXPECT_EQ(form.Edit->RedoItem->text(), "Redo Negative Cover");
    form.Edit->RedoItem->trigger(); // Ctrl+Shift+Z
    EXPECT_EQ(pixel(), QColor(0, 255, 255));

    // Undo back before the cover was loaded: the window is as it was then.
    form.Edit->UndoItem->trigger();
    form.Edit->UndoItem->trigger();
    // Two undos revert both the negative and the cover load, so the cover commands turn off and
    // only Redo stays on.
    expectStates({{"CoverMenu", false}, {"ImageBtn", false}, {"UndoItem", false}, {"RedoItem", true}});
    EXPECT_EQ(form.statusPanel(0), "No cover image");
    EXPECT_FALSE(doc().DocumentModified());
    // With the document unmodified, closing is allowed and no unsaved-changes box is shown.
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(p.dialogsShown.isEmpty()); // nothing to lose: no question
    form.Edit->RedoItem->trigger();
    expectStates({{"CoverMenu", true}, {"ImageBtn", true}});
    // Redo restores the selection the load had made, the cover at entry 0.
    EXPECT_EQ(form.selectedIndex(), 0); // as the load left it
    EXPECT_EQ(form.statusPanel(0), "Cover Photo");
}
