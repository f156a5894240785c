// The preview's scale: fitting today's pages, the zoom commands and Ctrl +
// wheel, the drag in layout pixels at any scale, and the safe areas.
#include "main_form_fixture.h"

#include "app/export.h"
#include "app/layout_commands.h"
#include "app/ui/view_actions.h"

#include <QMouseEvent>
#include <QSettings>
#include <QWheelEvent>

namespace {

class MainFormZoom : public MainForm {
protected:
    void showAt(QSize size)
    {
        form.resize(size);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
    }
    void changeLayout(const ProfileLayout& to)
    {
        ASSERT_TRUE(form.history().apply(kChangeLayoutStep, [&] { return corvane::changeLayout(doc(), to); }));
        QCoreApplication::processEvents();
    }
    void addLayers()
    {
        const ProfileLayout& l = doc().layout();
        doc().setCover(test::photoLike(l.coverSize.width(), l.coverSize.height(), 1));
        doc().addLayer(test::photoLike(400, 240, 2, 150), l.coverPosition + QPoint(301, 97), 255, "a", "a", ImageLayer);
        doc().addLayer(test::photoLike(300, 200, 3, 220), l.coverPosition + QPoint(1100, 250), 180, "b", "b",
                       ImageLayer);
        form.refreshLayerList();
        form.repaintZone();
    }
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent e(QPointF(at), QPointF(form.Zone->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(form.Zone, &e);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(form.Zone->mapToGlobal(at)), button, held, modifiers);
        QCoreApplication::sendEvent(form.Zone, &e);
    }
};

} // namespace

TEST_F(MainFormZoom, TodaysPagesFitTheWindowAndTheZoomSteps)
{
    showAt(QSize(1280, 800));
    EXPECT_EQ(form.previewScale(), 1.0); // the classic page as it always was
    EXPECT_EQ(form.Zone->size(), QSize(550, 350));

    changeLayout(kXLayout);
    const QSize room = form.Box->maximumViewportSize();
    EXPECT_TRUE(form.previewFits());
    EXPECT_LT(form.previewScale(), 1.0);
    EXPECT_LE(form.Zone->width(), room.width());
    EXPECT_LE(form.Zone->height(), room.height());
    EXPECT_GE(form.Zone->width(), room.width() - 1); // the width decides for a 1540 x 760 page here
    // "Fit" follows the window.
    const double fitted = form.previewScale();
    form.resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_LT(form.previewScale(), fitted);
    EXPECT_LE(form.Zone->width(), form.Box->maximumViewportSize().width());

    const struct {
        QAction* action;
        double scale;
        QSize zone;
    } steps[] = {
        {form.View->ActualSize, 1, {1540, 760}},
        {form.View->ZoomIn, 1.5, {2310, 1140}},
        {form.View->ZoomOut, 1, {1540, 760}},
        {form.View->ZoomOut, 0.75, {1155, 570}},
        {form.View->ZoomOut, 2.0 / 3, {1027, 507}},
    };
    for (const auto& s : steps) {
        s.action->trigger();
        EXPECT_EQ(form.previewScale(), s.scale) << s.action->text().toStdString();
        EXPECT_EQ(form.Zone->size(), s.zone);
        EXPECT_FALSE(form.previewFits());
    }
    EXPECT_EQ(form.findChild<QLabel*>("ZoomPanel")->text(), "67%");
    EXPECT_TRUE(form.View->ZoomIn->shortcuts().contains(QKeySequence(QKeySequence::ZoomIn)));
    EXPECT_TRUE(form.View->ZoomOut->shortcuts().contains(QKeySequence(QKeySequence::ZoomOut)));
    // Ctrl + wheel: one notch a step; the wheel alone scrolls.
    wheel(QPoint(300, 200), 120, Qt::ControlModifier);
    EXPECT_EQ(form.previewScale(), 0.75);
    wheel(QPoint(300, 200), -240, Qt::ControlModifier);
    EXPECT_EQ(form.previewScale(), 0.5);
    wheel(QPoint(300, 200), 120, Qt::NoModifier);
    EXPECT_EQ(form.previewScale(), 0.5);
    form.View->FitView->trigger();
    EXPECT_TRUE(form.previewFits());

    // Back to the classic page: pixel for pixel again.
    form.Edit->UndoItemClick();
    EXPECT_EQ(&doc().layout(), &kTwitterLayout);
    EXPECT_EQ(form.previewScale(), 1.0);
    EXPECT_EQ(form.Zone->size(), QSize(550, 350));
}

// At 100 % the preview's header is the header as exported, pixel for pixel,
// wherever the mock-up (card outline, page, avatar) leaves it open.
TEST_F(MainFormZoom, PreviewAtFullSizeIsTheComposedHeader)
{
    for (const ProfileLayout* layout : {&kXLayout, &kLinkedInLayout}) {
        SCOPED_TRACE(layout->id);
        changeLayout(*layout);
        addLayers();
        form.View->ActualSize->trigger();
        const Bitmap surface = form.redrawSurface();
        const Bitmap header = exportedHeader(doc());
        Bitmap mockUp(layout->preview.width(), layout->preview.height());
        DrawStack(doc().overlay(), mockUp, 0, 0);
        const QRect shown = layout->exportedHeader;
        int open = 0, differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (mockUp.pixel(shown.left() + x, shown.top() + y).a == 0) {
                    ++open;
                    differing += surface.pixel(shown.left() + x, shown.top() + y) != header.pixel(x, y);
                }
        EXPECT_GT(open, shown.width() * shown.height() * 8 / 10);
        EXPECT_EQ(differing, 0);
    }
}

// At 50 % the mouse's pixel is two of the layout's: the layer moves twice the
// mouse's distance and the status bar says where it is in layout pixels. Once
// the drag ends, the preview is the reduced copies composed whole.
TEST_F(MainFormZoom, CtrlDragAtHalfScaleMovesTheLayerTwiceTheMouseDistance)
{
    showAt(QSize(1280, 800));
    changeLayout(kXLayout);
    addLayers();
    form.setPreviewScale(0.5);
    form.selectEntry(1);
    const QPoint start = doc().DocumentLayers.layerOffset(1);
    const int steps = form.history().count();

    mouse(QEvent::MouseButtonPress, QPoint(200, 100), Qt::ControlModifier);
    for (QPoint at : {QPoint(203, 101), QPoint(230, 110), QPoint(180, 140), QPoint(217, 131)}) {
        mouse(QEvent::MouseMove, at, Qt::ControlModifier);
        QCoreApplication::processEvents(); // paints only the area the step changed
    }
    const QPoint moved = start + 2 * QPoint(17, 31);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), moved);
    EXPECT_EQ(form.statusPanel(2), positionText(moved));
    mouse(QEvent::MouseButtonRelease, QPoint(217, 131), Qt::ControlModifier);
    EXPECT_EQ(form.history().count(), steps + 1);
    EXPECT_EQ(form.updateSurface(QRect(0, 0, 1, 1)), composeScaledPreview(doc(), 0.5));
    // Nothing of the layout's stacks was composed ahead for it.
    EXPECT_EQ(doc().DocumentLayers.frozenRangeCount(), 0);

    form.Edit->UndoItemClick();
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), start);
}

// "Show Safe Areas" draws dashed outlines on the preview widget only: the
// composed surface and the exported files stay as they were. The choice is
// remembered.
TEST_F(MainFormZoom, SafeAreasShowOnTheWidgetOnlyAndAreRemembered)
{
    changeLayout(kXLayout);
    addLayers();
    form.View->ActualSize->trigger();
    const QRect band = kXLayout.safeAreas()[1].rect; // the phones' top and bottom band
    const auto darkOnTopEdge = [&] {
        const QImage shot = form.Zone->grab().toImage();
        int dark = 0;
        for (int x = band.left() + 200; x < band.right() - 200; ++x)
            dark += qGray(shot.pixel(x, band.top())) < 40;
        return dark;
    };
    const int before = darkOnTopEdge();
    const Bitmap surface = form.redrawSurface();
    ASSERT_FALSE(exportDocument(doc(), kExportCover, dir.filePath("off.png")).isEmpty());

    form.View->ShowSafeAreas->trigger();
    EXPECT_TRUE(form.safeAreasShown());
    EXPECT_TRUE(QSettings().value(ViewActions::kSafeAreasKey).toBool());
    EXPECT_GT(darkOnTopEdge(), before + (band.width() - 400) / 3); // dashes
    EXPECT_EQ(form.redrawSurface(), surface);
    ASSERT_FALSE(exportDocument(doc(), kExportCover, dir.filePath("on.png")).isEmpty());
    EXPECT_EQ(test::readFile(dir.filePath("on.png")), test::readFile(dir.filePath("off.png")));
    {
        TMainForm next;
        EXPECT_TRUE(next.safeAreasShown());
        EXPECT_TRUE(next.View->ShowSafeAreas->isChecked());
    }
    form.View->ShowSafeAreas->trigger();
    EXPECT_FALSE(form.safeAreasShown());
    EXPECT_FALSE(QSettings().value(ViewActions::kSafeAreasKey).toBool());
}
