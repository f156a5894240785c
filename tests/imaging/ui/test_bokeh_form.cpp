/*
 * Drives the bokeh designer form and its parameter box through their public slots, widgets and
 * synthetic mouse events, without showing dialogs. ScopedScriptedPrompts supplies the answers:
 * each queued callback stands for one modal dialog and returns its result, and queued colours
 * answer colour pickers. The Designer helper wraps a form with fixed shape settings and reads back
 * list captions and icons. Most checks compare the layer list with the form's LayeredBitmap stack,
 * and the form's surface with a fresh composition of that stack on white.
 */
#include "imaging/ui/bokeh_form.h"

#include "ui/prompts.h"
#include "imaging/ui/layer2_box.h"
#include "imaging/ui/angle_box.h"
#include "imaging/ui/bokeh_box.h"
#include "imaging/ui/knob.h"
#include "imaging/ui/notifier.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace corvane;

namespace {

// A designer whose "Add" dialog confirms a few small opaque shapes.
struct Designer {
    TBokehForm form;
    ScopedScriptedPrompts prompts;

    Designer()
    {
        form.setRandomSeed(17);
        form.BokehBox->Ammo->setValue(6);
        form.BokehBox->MaxSize->setValue(40);
        form.BokehBox->MinSize->setValue(10);
        form.BokehBox->setFillColor(0x2040C0);
    }
    void add(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            // Each Add click consumes one queued dialog answer. Queuing an OK before the click
            // makes the parameter dialog confirm, so each iteration adds one layer.
            prompts.dialogs.push_back([](QDialog*) { return kModalOk; });
            form.AddLayerBtnClick();
        }
    }
    void select(int i)
    {
        // Clearing first leaves exactly one selected item, or none for a negative index.
        form.LayerList->clearSelection();
        if (i >= 0)
            form.LayerList->item(i)->setSelected(true);
    }
    QStringList captions() const
    {
        QStringList c;
        for (int i = 0; i < form.LayerList->count(); ++i)
            c << form.LayerList->item(i)->text();
        return c;
    }
    QList<int> icons() const
    {
        QList<int> c;
        for (int i = 0; i < form.LayerList->count(); ++i)
            c << TBokehForm::itemIcon(form.LayerList->item(i));
        return c;
    }
    // List item i and stack layer i describe the same layer.
    void expectInStep() const
    {
        const LayeredBitmap& s = form.stack();
        ASSERT_EQ(form.LayerList->count(), s.layerCount());
        for (int i = 0; i < s.layerCount(); ++i) {
            EXPECT_EQ(form.LayerList->item(i)->text(), s.layerRawName(i)) << i;
            EXPECT_EQ(form.LayerList->item(i)->checkState() == Qt::Checked, s.layerVisible(i)) << i;
        }
    }
    Bitmap freshSurface() const
    {
        LayeredBitmap plain = form.stack();
        // Dropping the frozen ranges of a copy makes DrawStack compose every layer afresh. That
        // result is the reference the form's cached drawing must match.
        plain.releaseRanges();
        Bitmap b(520, 260, Pixel(255, 255, 255));
        DrawStack(plain, b, 0, 0);
        return b;
    }
};

// Sends the event synchronously. A move reports no button of its own and any other event the left
// button, while buttons carries what is held. A move with Qt::NoButton held is therefore a hover.
void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(BokehForm, StartState)
{
    TBokehForm form;
    EXPECT_EQ(form.windowTitle(), "Bokeh Maker");
    ASSERT_EQ(form.LayerList->count(), 1);
    EXPECT_EQ(form.LayerList->item(0)->text(), "Background");
    EXPECT_EQ(TBokehForm::itemIcon(form.LayerList->item(0)), TBokehForm::BackgroundItem);
    EXPECT_EQ(form.LayerList->item(0)->checkState(), Qt::Checked);
    ASSERT_EQ(form.stack().layerCount(), 1);
    EXPECT_EQ(form.stack().layerBitmap(0), Bitmap(520, 260));
    EXPECT_TRUE(form.AddLayerBtn->isEnabled());
    for (QToolButton* b : {form.RemoveLayer, form.RestoreLayer, form.UpLayer, form.DownLayer, form.CopyLayer,
                           form.LProps, form.MoveBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(form.OKBtn->isEnabled());
    EXPECT_EQ(form.surface(), Bitmap(520, 260, Pixel(255, 255, 255)));
}

// The list and the stack lose, gain and swap the same layers; names go on
// counting after a removal.
TEST(BokehForm, ListAndStackStayInStep)
{
    // With no dialog answer queued, the first Add click below adds no layer.
    Designer d;
    // Cancelling the parameters adds nothing.
    d.form.AddLayerBtnClick();
    EXPECT_EQ(d.form.LayerList->count(), 1);

    d.add(3);
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer2", "New Layer3"}));
    EXPECT_EQ(d.icons(), QList<int>({2, 1, 1, 1}));
    EXPECT_EQ(d.form.LayerList->currentRow(), 3);
    EXPECT_TRUE(d.form.LayerList->item(3)->isSelected());
    EXPECT_TRUE(d.form.OKBtn->isEnabled());
    // Only the first bokeh layer gets LinearBlend and later ones get Normal. New layers start at
    // offset (0, 0).
    EXPECT_EQ(d.form.stack().blendOperation(1), BlendOperation::LinearBlend);
    EXPECT_EQ(d.form.stack().blendOperation(2), BlendOperation::Normal);
    EXPECT_EQ(d.form.stack().layerOffset(3), QPoint(0, 0));
    d.expectInStep();
    // The image cache keys identify the layer pictures, so later checks can tell which picture
    // sits at which index after removals and swaps.
    const qint64 key1 = d.form.stack().layerBitmap(1).image().cacheKey();
    const qint64 key3 = d.form.stack().layerBitmap(3).image().cacheKey();

    // The middle one: first to the trash, then for good.
    d.select(2);
    // The first removal only trashes the layer: it stays in both the list and the stack, hidden
    // and deselected, with icon 0.
    d.form.RemoveLayerClick();
    EXPECT_EQ(d.icons(), QList<int>({2, 1, 0, 1}));
    EXPECT_FALSE(d.form.stack().layerVisible(2));
    EXPECT_FALSE(d.form.LayerList->item(2)->isSelected());
    d.expectInStep();
    d.select(2);
    // The second removal deletes the layer, and the former layer 3 moves to index 2, as its cache
    // key shows.
    d.form.RemoveLayerClick();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer3"}));
    EXPECT_EQ(d.form.stack().layerBitmap(2).image().cacheKey(), key3);
    d.expectInStep();

    // The name counter is not reused after a deletion, so the next layer is New Layer4, not New
    // Layer2.
    d.add();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer3", "New Layer4"}));

    // Up on the first bokeh layer does nothing; up elsewhere swaps both.
    d.select(1);
    // Row 1 is the lowest bokeh place because the background holds row 0, so up leaves the layer
    // where it is.
    d.form.UpLayerClick();
    EXPECT_EQ(d.form.stack().layerBitmap(1).image().cacheKey(), key1);
    d.select(3);
    d.form.UpLayerClick();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer4", "New Layer3"}));
    EXPECT_EQ(d.form.stack().layerBitmap(3).image().cacheKey(), key3);
    EXPECT_TRUE(d.form.LayerList->item(2)->isSelected()); // the selection follows the layer
    d.expectInStep();

    // Down swaps back; not from the last line nor from the background.
    d.form.DownLayerClick();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer3", "New Layer4"}));
    // This down starts from the last row and the next one from the background. Neither changes the
    // order that the first down left, with row 2 swapped back to row 3.
    d.form.DownLayerClick();
    d.select(0);
    d.form.DownLayerClick();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer3", "New Layer4"}));
    d.expectInStep();

    // Duplicate: same caption, icon and check, same picture and opacity, at
    // (0, 0) with the default operation.
    d.form.stack().setLayerOpacity(1, 90);
    d.form.stack().setLayerOffset(1, QPoint(12, 7));
    d.select(1);
    d.form.CopyLayerClick();
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1", "New Layer3", "New Layer4", "New Layer1"}));
    EXPECT_EQ(d.icons().last(), 1);
    EXPECT_EQ(d.form.stack().layerBitmap(4), d.form.stack().layerBitmap(1));
    EXPECT_EQ(d.form.stack().layerOpacity(4), 90);
    EXPECT_EQ(d.form.stack().layerOffset(4), QPoint(0, 0));
    EXPECT_EQ(d.form.stack().blendOperation(4), BlendOperation::Normal);
    d.expectInStep();

    // Trash and restore.
    d.select(2);
    d.form.RemoveLayerClick();
    d.select(2);
    // Restoring shows the layer again with icon 1 and clears the selection, as removal does, and
    // raises no message.
    d.form.RestoreLayerClick();
    EXPECT_EQ(d.icons(), QList<int>({2, 1, 1, 1, 1}));
    EXPECT_TRUE(d.form.stack().layerVisible(2));
    EXPECT_FALSE(d.form.LayerList->item(2)->isSelected());
    d.expectInStep();
    EXPECT_TRUE(d.prompts.messages.empty());

    // Restore on a layer that is not in the trash only explains.
    d.select(3);
    // Row 3 is not in the trash, so restore only queues the explanatory message and changes no
    // icon.
    d.form.RestoreLayerClick();
    ASSERT_EQ(d.prompts.messages.size(), 1u);
    EXPECT_EQ(d.prompts.messages[0].text,
              "This only works for partially deleted layers.\nThe ones that have a trashcan icon next to them ;)");
    EXPECT_EQ(d.icons(), QList<int>({2, 1, 1, 1, 1}));
}

TEST(BokehForm, SelectionEnablesCommandsAndTrashStaysHidden)
{
    Designer d;
    d.add(2);
    QList<QToolButton*> live{d.form.RemoveLayer, d.form.CopyLayer, d.form.UpLayer,
                             d.form.DownLayer, d.form.LProps,    d.form.MoveBtn};
    // With a live layer selected, every button in live is enabled. Removing clears the selection,
    // which turns them all off, and RestoreLayer stays off.
    d.select(1);
    for (QToolButton* b : live)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    d.form.RemoveLayerClick(); // deselects
    for (QToolButton* b : live)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(d.form.RestoreLayer->isEnabled());

    d.select(1); // in the trash: only restore and delete
    EXPECT_TRUE(d.form.RestoreLayer->isEnabled());
    EXPECT_TRUE(d.form.RemoveLayer->isEnabled());
    for (QToolButton* b : {d.form.CopyLayer, d.form.UpLayer, d.form.DownLayer, d.form.LProps, d.form.MoveBtn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // A trashed layer cannot be ticked visible.
    d.form.LayerList->item(1)->setCheckState(Qt::Checked);
    // Ticking the trashed item is undone at once, so both its check and its layer stay off.
    EXPECT_EQ(d.form.LayerList->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(d.form.stack().layerVisible(1));
    // Unticking another hides its layer and repaints.
    d.form.LayerList->item(2)->setCheckState(Qt::Unchecked);
    // With layer 1 in the trash and layer 2 now hidden, only the untouched background is visible,
    // and it draws as plain white. Ticking layer 2 again must bring back the fresh composition.
    EXPECT_FALSE(d.form.stack().layerVisible(2));
    EXPECT_EQ(d.form.surface(), Bitmap(520, 260, Pixel(255, 255, 255)));
    d.form.LayerList->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(d.form.surface(), d.freshSurface());
    EXPECT_NE(d.form.surface(), Bitmap(520, 260, Pixel(255, 255, 255)));

    // Emptying the list disables OK.
    while (d.form.LayerList->count() > 0) {
        // Each pass selects the last item. A live item goes to the trash on its first pass and is
        // deleted on the next, the background included, so the loop ends with nothing left.
        d.select(d.form.LayerList->count() - 1);
        d.form.RemoveLayerClick(); // to the trash, or for good when already there
    }
    EXPECT_EQ(d.form.LayerList->count(), 0);
    EXPECT_EQ(d.form.stack().layerCount(), 0);
    EXPECT_FALSE(d.form.OKBtn->isEnabled());
}

// Move mode: the layers around the selected one are pre-composed and a drag
// shifts only the selected layer.
TEST(BokehForm, DragInMoveMode)
{
    Designer d;
    d.form.setBackground(test::photoLike(520, 260));
    d.add(3);
    d.select(2);
    mouse(d.form.BZone, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    mouse(d.form.BZone, QEvent::MouseMove, {30, 15}, Qt::LeftButton);
    EXPECT_EQ(d.form.stack().layerOffset(2), QPoint(0, 0)); // not in move mode

    d.form.MoveBtnClick();
    EXPECT_TRUE(d.form.moveMode());
    EXPECT_TRUE(d.form.MoveBtn->isChecked());
    EXPECT_EQ(d.form.BZone->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(d.form.stack().frozenRangeCount(), 1); // the layers below, over the opaque cover

    mouse(d.form.BZone, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    // The two moves bring the pointer from the press at (10, 10) to (20, 31). The layer offset
    // becomes (20, 31) - (10, 10) = (10, 21), and layer 1 is not shifted.
    mouse(d.form.BZone, QEvent::MouseMove, {25, 30}, Qt::LeftButton);
    mouse(d.form.BZone, QEvent::MouseMove, {20, 31}, Qt::LeftButton);
    EXPECT_EQ(d.form.stack().layerOffset(2), QPoint(10, 21));
    EXPECT_EQ(d.form.stack().layerOffset(1), QPoint(0, 0));
    EXPECT_EQ(d.form.stack().frozenRangeCount(), 1); // still cached during the drag
    // What the surface shows is a composition without cached ranges.
    EXPECT_EQ(d.form.surface(), d.freshSurface());

    // Without the left button, or on an unticked layer, nothing moves.
    mouse(d.form.BZone, QEvent::MouseMove, {60, 60}, Qt::NoButton);
    // Neither the hover move above nor a new drag after unticking layer 2 moves it from (10, 21).
    d.form.LayerList->item(2)->setCheckState(Qt::Unchecked);
    mouse(d.form.BZone, QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    mouse(d.form.BZone, QEvent::MouseMove, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(d.form.stack().layerOffset(2), QPoint(10, 21));

    // Leaving move mode releases the frozen range.
    d.form.MoveBtnClick();
    EXPECT_FALSE(d.form.moveMode());
    EXPECT_EQ(d.form.stack().frozenRangeCount(), 0);
}

// After every command the surface shows what OK gives: the flattened stack
// (over the cover, which the designer always has as its background).
TEST(BokehForm, SurfaceIsTheResultAfterEveryCommand)
{
    Designer d;
    d.form.setBackground(test::photoLike(520, 260));
    d.form.BokehBox->setFillColor(0xF0E0D0); // light shapes, translucent, mixed in linear light
    d.add(3);
    // Each drag is a press, a move to the midpoint and a move to the end, so it passes an
    // intermediate position before reaching its target.
    auto drag = [&](QPoint from, QPoint to) {
        mouse(d.form.BZone, QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(d.form.BZone, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(d.form.BZone, QEvent::MouseMove, to, Qt::LeftButton);
    };
    // The steps run in order on shared form state. The selected layer is dragged, moved up to row
    // 1, dragged to negative offsets, copied, hidden and shown, trashed and restored, with and
    // without the background. Move mode stays on until the last step.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"select the top layer", [&] { d.select(3); }},
        {"move mode", [&] { d.form.MoveBtnClick(); }},
        {"drag", [&] { drag({40, 40}, {95, 70}); }},
        {"up", [&] { d.form.UpLayerClick(); }},
        {"drag after up", [&] { drag({10, 10}, {-20, 35}); }},
        {"up to the lowest place", [&] { d.form.UpLayerClick(); }},
        {"drag there", [&] { drag({0, 0}, {30, -25}); }},
        {"down", [&] { d.form.DownLayerClick(); }},
        {"copy", [&] { d.form.CopyLayerClick(); }},
        {"untick", [&] { d.form.LayerList->item(2)->setCheckState(Qt::Unchecked); }},
        {"drag another", [&] { d.select(1); drag({5, 5}, {60, 44}); }},
        {"tick", [&] { d.form.LayerList->item(2)->setCheckState(Qt::Checked); }},
        {"remove", [&] { d.select(3); d.form.RemoveLayerClick(); }},
        {"restore", [&] { d.select(3); d.form.RestoreLayerClick(); }},
        {"hide the background", [&] { d.form.LayerList->item(0)->setCheckState(Qt::Unchecked); }},
        {"drag without it", [&] { d.select(2); drag({5, 5}, {-15, 9}); }},
        {"show it", [&] { d.form.LayerList->item(0)->setCheckState(Qt::Checked); }},
        {"move mode off", [&] { d.form.MoveBtnClick(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // After each step the surface, possibly drawn from frozen ranges, must equal a composition
        // with no cached ranges.
        EXPECT_EQ(d.form.surface(), d.freshSurface()) << name;
        // When the background is shown, the flattened stack drawn alone over white must give the
        // same surface, so what OK returns is what is displayed. With the background hidden, this
        // check is skipped.
        if (d.form.stack().layerVisible(0)) {
            Bitmap result(520, 260, Pixel(255, 255, 255));
            LayeredBitmap shown(520, 260);
            shown.addLayer(d.form.flattened());
            DrawStack(shown, result, 0, 0);
            EXPECT_EQ(d.form.surface(), result) << name;
        }
    }
}

// The result holds what the user sees: the cover's top-left part when the
// background is ticked, only the shapes otherwise.
TEST(BokehForm, AdvancedBokehResult)
{
    Designer d;
    d.add(1);
    const Bitmap cover = test::photoLike(700, 400);
    const Bitmap shapes = d.form.stack().layerBitmap(1);

    d.prompts.dialogs.push_back([](QDialog*) { return kModalOk; });
    // One queued OK confirms the designer. run puts the 700x400 cover into layer 0 unchanged and
    // returns a 520x260 result.
    const auto withCover = d.form.run(cover);
    ASSERT_TRUE(withCover.has_value());
    ASSERT_EQ(withCover->size(), QSize(520, 260));
    EXPECT_EQ(d.form.stack().layerBitmap(0), cover);
    int coverPixels = 0;
    // Wherever the shapes layer is fully transparent, the result must show the cover pixel at the
    // same coordinates, that is, the cover's top-left 520x260 part. coverPixels proves that such
    // places exist.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 520; ++x)
            if (shapes.pixel(x, y).a == 0) {
                ASSERT_EQ(withCover->pixel(x, y), cover.pixel(x, y)) << x << "," << y;
                ++coverPixels;
            }
    EXPECT_GT(coverPixels, 0);

    d.form.LayerList->item(0)->setCheckState(Qt::Unchecked);
    d.prompts.dialogs.push_back([](QDialog*) { return kModalOk; });
    const auto alone = d.form.run(cover);
    ASSERT_TRUE(alone.has_value());
    EXPECT_EQ(*alone, shapes); // one layer left: it is the picture

    d.prompts.dialogs.push_back([](QDialog*) { return kModalCancel; });
    EXPECT_FALSE(d.form.run(cover).has_value());
}

// A background deleted for good comes back at the bottom instead of the cover
// overwriting a bokeh layer.
TEST(BokehForm, DeletedBackgroundComesBack)
{
    Designer d;
    d.add(1);
    // Removing row 0 twice trashes and then deletes the background, so only New Layer1 remains, at
    // index 0.
    d.select(0);
    d.form.RemoveLayerClick();
    d.select(0);
    d.form.RemoveLayerClick();
    ASSERT_EQ(d.captions(), QStringList({"New Layer1"}));
    const Bitmap shapes = d.form.stack().layerBitmap(0);

    d.prompts.dialogs.push_back([](QDialog*) { return kModalCancel; });
    // Even with the dialog cancelled, run puts a background item back at row 0 and moves the
    // unchanged shapes layer to index 1.
    d.form.run(test::photoLike(520, 260));
    EXPECT_EQ(d.captions(), QStringList({"Background", "New Layer1"}));
    EXPECT_EQ(d.icons(), QList<int>({2, 1}));
    EXPECT_EQ(d.form.stack().layerBitmap(1), shapes);
    d.expectInStep();
}

TEST(BokehForm, LayerPropertiesOnTheSelectedLayer)
{
    Designer d;
    d.add(2);
    d.select(2);
    // The callback runs while the properties dialog is open. It checks that the dialog is
    // Layer2Box, picks blend entry 14 and an x offset of 33, and expects the surface to be
    // recomposed at once.
    d.prompts.dialogs.push_back([&](QDialog* dlg) {
        EXPECT_EQ(dlg, d.form.Layer2Box);
        d.form.Layer2Box->BlendBox->setCurrentIndex(14);
        d.form.Layer2Box->LX->setValue(33);
        EXPECT_EQ(d.form.surface(), d.freshSurface()); // live on the designer's surface
        return kModalCancel;
    });
    d.form.LPropsClick();
    // Cancelling brings back the Normal blend and the (0, 0) offset, and the surface follows.
    EXPECT_EQ(d.form.stack().blendOperation(2), BlendOperation::Normal);
    EXPECT_EQ(d.form.stack().layerOffset(2), QPoint(0, 0));
    EXPECT_EQ(d.form.surface(), d.freshSurface());

    // Not for a layer in the trash.
    d.form.RemoveLayerClick();
    // The removal above trashed row 2. A double-click on it after reselecting opens no dialog, so
    // the count of shown dialogs does not grow.
    d.select(2);
    d.form.LayerListDblClick(d.form.LayerList->item(2));
    EXPECT_EQ(d.prompts.dialogsShown.size(), 3); // two "Add" dialogs and one properties dialog
}

TEST(BokehForm, HelpShowsANotification)
{
    TBokehForm form;
    form.HelpBtnClick();
    auto* n = form.findChild<Notifier*>(QStringLiteral("Notifier"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->title(), "Bokeh");
    EXPECT_TRUE(n->text().startsWith("Press a plus sign to add a bokeh player.\n"));
    EXPECT_TRUE(n->text().endsWith("You can easily move the bokeh with a \"Move\" tool."));
    // A second one replaces the first.
    form.HelpBtnClick();
    // Delivering the posted deferred deletions removes the replaced notifier before the children
    // are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form.findChildren<Notifier*>().size(), 1);

    // It fades away on its own.
    QPointer<Notifier> brief = Notifier::notify(&form, "Title", "Text", 0);
    // The notifier made with a last argument of 0 deletes itself. The loop runs events for at most
    // five seconds and stops as soon as the QPointer becomes null.
    QElapsedTimer clock;
    clock.start();
    while (brief && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(brief.isNull());
}

// ---------------------------------------------------------------- parameters

TEST(BokehBox, DefaultsAndPairedControls)
{
    TBokehBox box;
    EXPECT_EQ(box.windowTitle(), "Add Bokeh...");
    RandomGenerator r(1);
    const BokehShapeSettings s = box.settings(r);
    EXPECT_EQ(s, BokehShapeSettings());

    // Paired controls copy their values: alpha slider to spin and spin to slider, and angle and
    // blur both ways between knob and spin.
    box.MinAlpha->setValue(40);
    EXPECT_EQ(box.MinASpin->value(), 40);
    box.MaxASpin->setValue(200);
    EXPECT_EQ(box.MaxAlpha->value(), 200);
    box.AngleKnob->setValue(90);
    EXPECT_EQ(box.AngleSpin->value(), 90);
    box.AngleSpin->setValue(270);
    EXPECT_EQ(box.AngleKnob->value(), 270);
    box.BlurKnob->setValue(12);
    EXPECT_EQ(box.BlurSpin->value(), 12);
    box.BlurSpin->setValue(60);
    EXPECT_EQ(box.BlurKnob->value(), 60);

    // Every angle knob points right at 0 and turns clockwise, as the rotate and emboss knob does.
    TAngleBox angles;
    // Modulo 360, angleOfValue of the bokeh knob must equal that of the TAngleBox knob at each
    // quarter turn. Value 0 maps to 90.
    for (int v : {0, 90, 180, 270})
        EXPECT_DOUBLE_EQ(std::fmod(box.AngleKnob->angleOfValue(v), 360.0),
                         std::fmod(angles.AngleKnob->angleOfValue(v), 360.0)) << v;
    EXPECT_DOUBLE_EQ(std::fmod(box.AngleKnob->angleOfValue(0), 360.0), 90.0); // clockwise from twelve o'clock
}

// The minimum and the maximum never cross: the other one follows.
TEST(BokehBox, MinimumAndMaximumRules)
{
    // Each case starts a fresh box at min0 and max0, then sets either the maximum or the minimum
    // to value. For example, a maximum of 50 against a minimum of 100 drags the minimum down to
    // 50, while 150 between 100 and 200 leaves the minimum at 100.
    struct Case {
        const char* what;
        int min0, max0;
        bool setMax;
        int value, minAfter, maxAfter;
    };
    const Case cases[] = {
        {"alpha", 100, 200, true, 100, 100, 100}, // max down to min: min follows (not above)
        {"alpha", 100, 200, true, 50, 50, 50},
        {"alpha", 100, 200, true, 150, 100, 150},
        {"alpha", 100, 200, false, 200, 200, 200}, // min up to max: max follows
        {"alpha", 100, 200, false, 250, 250, 250},
        {"alpha", 100, 200, false, 150, 150, 200},
        {"size", 30, 150, true, 30, 30, 30},
        {"size", 30, 150, true, 10, 10, 10},
        {"size", 30, 150, false, 150, 150, 150},
        {"size", 30, 150, false, 299, 299, 299},
        {"size", 30, 150, false, 100, 100, 150},
    };
    for (const Case& c : cases) {
        TBokehBox box;
        const bool alpha = std::string(c.what) == "alpha";
        QSpinBox* mn = alpha ? box.MinASpin : box.MinSize;
        QSpinBox* mx = alpha ? box.MaxASpin : box.MaxSize;
        mn->setValue(c.min0);
        mx->setValue(c.max0);
        (c.setMax ? mx : mn)->setValue(c.value);
        EXPECT_EQ(mn->value(), c.minAfter) << c.what << (c.setMax ? " max=" : " min=") << c.value;
        EXPECT_EQ(mx->value(), c.maxAfter) << c.what << (c.setMax ? " max=" : " min=") << c.value;
        if (alpha) {
            EXPECT_EQ(box.MinAlpha->value(), c.minAfter);
            EXPECT_EQ(box.MaxAlpha->value(), c.maxAfter);
        }
    }
}

TEST(BokehBox, ConfirmedValues)
{
    TBokehBox box;
    ScopedScriptedPrompts p;
    // The queued colours answer the two pickers in order: the outline gets (10, 20, 30), and
    // std::nullopt cancels the fill picker.
    p.colors.push_back(QColor(10, 20, 30));
    p.colors.push_back(std::nullopt);
    box.OColorClick();
    box.FColorClick(); // cancelled: stays white
    box.ShapeBox->setCurrentIndex(1);
    box.Ammo->setValue(500);
    box.OWidth->setValue(0);
    box.AngleSpin->setValue(33);
    box.BlurSpin->setValue(7);
    box.RFColor->setChecked(true);
    RandomGenerator r(3);
    BokehShapeSettings s = box.settings(r);
    EXPECT_EQ(s.shape, BokehShape::Squares);
    EXPECT_EQ(s.count, 500);
    // The outline colour is packed with red in the low byte: 10 = 0x0A, 20 = 0x14 and 30 = 0x1E
    // give 0x1E140A.
    EXPECT_EQ(s.outlineColor, 0x1E140Au);
    EXPECT_EQ(s.fillColor, 0xFFFFFFu);
    EXPECT_TRUE(s.randomFill);
    EXPECT_FALSE(s.randomOutline);
    EXPECT_EQ(s.outlineWidth, 0);
    EXPECT_EQ(s.angle, 33);
    EXPECT_EQ(s.blurRadius, 7);

    // Random angle and blur: drawn on confirmation within their ranges.
    box.RAngle->setChecked(true);
    box.RBlur->setChecked(true);
    // With both random boxes checked, each settings call draws a new angle and blur radius. Over
    // 400 draws they must stay within 0 to 360 and 0 to 60, give more than 150 distinct angles,
    // and hit all 61 blur values.
    std::set<int> angles, blurs;
    for (int i = 0; i < 400; ++i) {
        s = box.settings(r);
        ASSERT_GE(s.angle, 0);
        ASSERT_LE(s.angle, 360);
        ASSERT_GE(s.blurRadius, 0);
        ASSERT_LE(s.blurRadius, 60);
        angles.insert(s.angle);
        blurs.insert(s.blurRadius);
    }
    EXPECT_GT(angles.size(), 150u);
    EXPECT_EQ(blurs.size(), 61u);
}
