// The preview composed at a reduced scale from the layers' reduced copies.
#include "app/document.h"
#include "app/layer_commands.h"
#include "app/preview.h"
#include "imaging/reduce.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane;
using corvane::test::photoLike;

namespace {

// An X page with a photo cover, translucent layers at odd places (one partly
// off the header, one multiplied), a hidden layer and a mostly transparent
// layer of the header's size.
void fill(Document& d)
{
    d.setCover(photoLike(1500, 500, 1));
    d.addLayer(photoLike(300, 180, 2, 160), QPoint(97, 61), 255, "a", "a", ImageLayer);
    d.addLayer(photoLike(420, 260, 3), QPoint(1301, 333), 200, "b", "b", ImageLayer);
    const int m = d.addLayer(photoLike(250, 250, 4), QPoint(603, 101), 255, "m", "m", ImageLayer);
    d.DocumentLayers.setBlendOperation(m, BlendOperation::Multiply);
    d.addLayer(Bitmap(900, 400, Pixel(255, 0, 0)), QPoint(40, 40), 255, "hidden", "hidden", ImageLayer, false);
    Bitmap text(1500, 500);
    for (int y = 200; y < 260; ++y)
        for (int x = 500; x < 900; ++x)
            text.setPixel(x, y, Pixel(255, 255, 255, 230));
    d.addLayer(text, QPoint(20, 20), 255, "text", "text", TextLayer);
}

// Share of pixels whose channels all lie within `tolerance` of the other's.
double sameShare(const Bitmap& a, const Bitmap& b, int tolerance)
{
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            same += std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance &&
                    std::abs(p.b - q.b) <= tolerance;
        }
    return double(same) / (qint64(a.width()) * a.height());
}

} // namespace

// At every scale the reduced preview is the whole preview made smaller: each
// layer at its place times the scale (the edges within a pixel of it).
TEST(ScaledPreview, ShowsTheWholePreviewReduced)
{
    Document d(kXLayout);
    fill(d);
    const Bitmap whole = composePreview(d);
    for (double scale : {0.25, 0.5, 2.0 / 3, 0.7}) {
        SCOPED_TRACE(scale);
        const Bitmap reduced = composeScaledPreview(d, scale);
        ASSERT_EQ(reduced.size(), QSize(qRound(1540 * scale), qRound(760 * scale)));
        const Bitmap expected = ReduceArea(whole, reduced.width(), reduced.height());
        EXPECT_GT(sameShare(reduced, expected, 24), 0.98) << sameShare(reduced, expected, 24);
        // The text's middle, the multiplied layer's and the page far from any edge.
        for (QPoint p : {QPoint(720, 250), QPoint(728, 226), QPoint(1000, 700)}) {
            const QPoint at(int(p.x() * scale), int(p.y() * scale));
            EXPECT_EQ(sameShare(reduced.copy(QRect(at, QSize(1, 1))), expected.copy(QRect(at, QSize(1, 1))), 12), 1.0)
                << p.x() << "," << p.y();
        }
    }
}

// A copy is made once per picture and goes with it: pixels written, a layer
// hidden or moved, each shows at the next composition, which keeps no copy
// of a picture no layer shows. A part of the surface composed again after a
// move reads as the whole composed afresh.
TEST(ScaledPreview, CopiesFollowThePictures)
{
    Document d(kXLayout);
    fill(d);
    ScaledPreview preview(0.5);
    Bitmap surface;
    preview.compose(d, surface);
    const int copies = preview.copyCount();
    const qint64 bytes = preview.copyBytes();
    preview.compose(d, surface);
    EXPECT_EQ(preview.copyCount(), copies);
    EXPECT_EQ(preview.copyBytes(), bytes);
    // The text layer of the header's size costs only where it shows (400 x 60 halved).
    d.setLayerVisible(5, false);
    preview.compose(d, surface);
    EXPECT_EQ(preview.copyCount(), copies - 1);
    EXPECT_EQ(bytes - preview.copyBytes(), 200 * 30 * 4);
    d.setLayerVisible(5, true);

    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"pixels written", [&] { d.DocumentLayers.layerBitmapForEdit(1).fill(Pixel(0, 0, 255)); }},
        {"picture replaced", [&] { d.DocumentLayers.replaceBitmap(2, Bitmap(420, 260, Pixel(0, 255, 0))); }},
        {"shown", [&] { d.setLayerVisible(4, true); }},
        {"hidden", [&] { d.setLayerVisible(4, false); }},
        {"moved", [&] { d.DocumentLayers.setLayerOffset(1, QPoint(-41, 277)); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QRect before = preview.layerArea(d, 1);
        c.change();
        if (QString(c.what) == "moved")
            preview.compose(d, surface, nullptr, before.united(preview.layerArea(d, 1)));
        else
            preview.compose(d, surface);
        EXPECT_EQ(surface, composeScaledPreview(d, 0.5));
        EXPECT_EQ(preview.copyCount(), copies + (d.entry(4).checked ? 1 : 0));
    }
}

// The text designer's overlay shows at every scale where its layer will show:
// its stack lies on the designer's canvas (the header on the newer pages).
TEST(ScaledPreview, TextOverlayShowsWhereItsLayerWill)
{
    for (const ProfileLayout* layout : profileLayouts()) {
        SCOPED_TRACE(layout->displayName().toStdString());
        const QRect canvas = textCanvas(*layout);
        // Words well inside the header window, clear of the avatar.
        const QRect header = layout->headerWindow.translated(-canvas.topLeft());
        Bitmap words(canvas.width(), canvas.height());
        const QRect block(header.center() + QPoint(header.width() / 8, -header.height() / 6),
                          QSize(header.width() / 5, header.height() / 5));
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                words.setPixel(x, y, Pixel(250, 240, 20, 220));
        Document d(*layout);
        d.setCover(photoLike(layout->coverSize.width(), layout->coverSize.height(), 7));
        LayeredBitmap overlay(canvas.width(), canvas.height());
        overlay.addLayer(words);
        Document committed(*layout);
        committed.setCover(photoLike(layout->coverSize.width(), layout->coverSize.height(), 7));
        committed.addLayer(words, canvas.topLeft(), 255, "text", "text", TextLayer);
        for (double scale : {0.25, 0.5}) {
            SCOPED_TRACE(scale);
            EXPECT_EQ(composeScaledPreview(d, scale, &overlay), composeScaledPreview(committed, scale));
        }
    }
}
