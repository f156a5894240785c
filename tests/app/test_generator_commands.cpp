/*
 * Runs the four generator commands in turn on one document. Each new top layer's bitmap is
 * compared with one built directly by the imaging functions from the same inputs.
 */
#include "app/generator_commands.h"

#include "imaging/polka.h"
#include "support/history_step.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

// Every generator appends one visible image layer at the cover position with
// its own list name, and as a step of the history marks the document modified.
TEST(GeneratorCommands, AddLayersOnTop)
{
    Document doc;
    // Both generators share seed 4. The commands consume r, while replay builds the expected
    // pictures beforehand. The pictures match only if replay is called in the order the steps
    // consume r: white bokeh, then colour bokeh.
    RandomGenerator r(4), replay(4);
    struct Step {
        std::function<int()> run;
        QString name;
        Bitmap expected;
    };
    // The pattern and the flat picture are passed to the commands as they are, so these bitmaps
    // also serve as the expected layer contents.
    const Bitmap pattern = PolkaPattern({Pixel(1, 2, 3)}, 10, 2, 520, 260);
    const Bitmap flat = test::photoLike(520, 260);
    const Bitmap white = WhiteBokeh(replay, QSize(520, 260));
    const Bitmap color = RandomColorBokeh(replay, QSize(520, 260));
    const std::vector<Step> steps = {
        {[&] { return addWhiteBokeh(doc, r); }, "White Bokeh", white},
        {[&] { return addRandomColorBokeh(doc, r); }, "Color Bokeh", color},
        {[&] { return addPolkaDot(doc, pattern); }, "Polka Dot", pattern},
        {[&] { return addAdvancedBokeh(doc, flat); }, "Advanced Bokeh", flat},
    };
    for (const Step& s : steps) {
        const int before = doc.layerCount();
        // Marking the history as saved before each step makes DocumentModified reflect only that
        // step.
        doc.history().markSaved();
        const int i = test::step(doc, s.run);
        // The returned index equals the old layer count, so the new layer sits on top of the
        // stack.
        ASSERT_EQ(i, before) << s.name.toStdString();
        ASSERT_EQ(doc.layerCount(), before + 1);
        EXPECT_EQ(doc.entry(i).caption, s.name);
        EXPECT_EQ(doc.entry(i).icon, ImageLayer);
        EXPECT_TRUE(doc.entry(i).checked);
        EXPECT_TRUE(doc.DocumentLayers.layerVisible(i));
        EXPECT_EQ(doc.DocumentLayers.layerOffset(i), QPoint(16, 21));
        EXPECT_EQ(doc.DocumentLayers.layerOpacity(i), 255);
        EXPECT_EQ(doc.DocumentLayers.blendOperation(i), BlendOperation::Normal);
        EXPECT_EQ(doc.DocumentLayers.layerBitmap(i), s.expected) << s.name.toStdString();
        EXPECT_TRUE(doc.DocumentModified()) << s.name.toStdString();
    }
}
