/*
 * Tests the text-layer commands on a Document: how new text layers are named, adding and replacing
 * a text layer as one undoable step, duplicating, and restoring deleted layers. A text layer's
 * settings are kept as a child element of TextSettingsTree under the layer's name. The tests check
 * that this element follows the layer through undo, redo, copying and moving. Two helpers supply
 * the inputs: settings built from a text alone, and a fixed-size picture filled with one pixel.
 */
#include "app/layer_commands.h"
#include "app/text_commands.h"

#include "support/history_step.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Only the text is set on the design; every other field keeps its default before
// CommitTextSettings turns it into layer settings.
TextLayerSettings settingsWithText(const char* text)
{
    TextDesign d;
    d.Text = QString::fromUtf8(text);
    return CommitTextSettings(d);
}

// The size is fixed, so two pictures compare equal exactly when their fill pixels do.
Bitmap textPicture(Pixel p)
{
    return Bitmap(550, 350, p);
}

} // namespace

TEST(TextCommands, NewNamesAreUniqueAndValidXmlNames)
{
    Document d;
    // A fresh document has no text names taken, so numbering starts at 1.
    EXPECT_EQ(newTextLayerName(d), "Text1");
    d.addLayer(Bitmap(4, 4), {}, 255, "Text1", "a", TextLayer);
    d.addLayer(Bitmap(4, 4), {}, 255, "TEXT2", "b", ImageLayer); // letter case does not make a name new
    d.TextSettingsTree.root.addChild("text3");                   // left by a layer removed for good
    d.addLayer(Bitmap(4, 4), {}, 255, QString(), "c", ImageLayer); // reads "Layer4"
    // Text1, TEXT2 and the leftover text3 element all count as taken, so the next name is Text4;
    // the unnamed layer shown as "Layer4" does not block it.
    EXPECT_EQ(newTextLayerName(d), "Text4");
    // The name reads back from "info.xml" in any XML reader.
    StoreTextLayer(d.TextSettingsTree, newTextLayerName(d), settingsWithText("x"), false);
    // Writes the tree to XML and parses it back, then checks that the element just stored is the
    // last child and keeps the generated name.
    EXPECT_EQ(readXml(writeXml(d.TextSettingsTree), "info.xml").root.children.back().name, "Text4");
}

TEST(TextCommands, NewTextLayerIsOneStep)
{
    Document d;
    const TextLayerSettings s = settingsWithText("Hello there");
    // The lambda's return value, the new layer's index, passes back through test::step.
    const int index = test::step(d, [&] { return addTextLayer(d, textPicture(Pixel(1, 2, 3, 4)), s); });
    // Index 0 is the cover layer a new document starts with, so the first added layer lands at 1.
    ASSERT_EQ(index, 1);
    const LayeredBitmap& stack = d.DocumentLayers;
    EXPECT_EQ(stack.layerName(1), "Text1");
    EXPECT_EQ(stack.layerOffset(1), QPoint(0, 0));
    EXPECT_EQ(stack.layerOpacity(1), 255);
    EXPECT_EQ(stack.layerBitmap(1), textPicture(Pixel(1, 2, 3, 4)));
    // The list entry's caption is the settings' text, not the layer name "Text1".
    EXPECT_EQ(d.entry(1), (LayerEntry{"Hello there", TextLayer, true}));
    ASSERT_TRUE(textLayerSettings(d, 1));
    // The stored element must equal the one built from the layer name and the settings, so the
    // name is its key.
    EXPECT_EQ(*textLayerSettings(d, 1), textSettingsElement("Text1", s));
    EXPECT_TRUE(d.DocumentModified());

    // Undo removes both the layer and its settings element and clears the modified flag, since the
    // document was unmodified before the step.
    d.history().undo();
    EXPECT_EQ(d.layerCount(), 1);
    EXPECT_FALSE(d.hasTextSettings("Text1"));
    EXPECT_FALSE(d.DocumentModified());
    d.history().redo();
    EXPECT_EQ(d.entry(1).caption, "Hello there");
    EXPECT_TRUE(d.hasTextSettings("Text1"));
}

TEST(TextCommands, EditReplacesPictureSettingsAndCaption)
{
    Document d;
    addTextLayer(d, textPicture(Pixel(1, 1, 1)), settingsWithText("Old"));
    // The offset is changed outside the history, so the test can see both the replace resetting it
    // and undo bringing it back.
    d.DocumentLayers.setLayerOffset(1, QPoint(30, 40)); // dragged since
    const TextLayerSettings s = settingsWithText("New");
    test::step(d, [&] { replaceTextLayer(d, 1, textPicture(Pixel(9, 9, 9)), s); });
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1), textPicture(Pixel(9, 9, 9)));
    // Replacing puts the picture at the origin whatever offset the layer had.
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_EQ(d.entry(1).caption, "New");
    // Still one element: the replace overwrites the Text1 element in place instead of adding a
    // second one.
    ASSERT_EQ(d.TextSettingsTree.root.children.size(), 1u);
    EXPECT_EQ(*textLayerSettings(d, 1), textSettingsElement("Text1", s));
    d.history().undo();
    EXPECT_EQ(d.entry(1).caption, "Old");
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(30, 40));
    EXPECT_EQ(textLayerSettings(d, 1)->childValue("Text"), "Old");
}

TEST(TextCommands, DuplicateOfATextLayerKeepsItsOwnSettings)
{
    Document d;
    addTextLayer(d, textPicture(Pixel(1, 1, 1)), settingsWithText("First"));
    addTextLayer(d, textPicture(Pixel(2, 2, 2)), settingsWithText("Second"));
    // The copy is appended after the two text layers, at index 3.
    const int copy = test::step(d, [&] { return duplicateLayer(d, 1); });
    ASSERT_EQ(copy, 3);
    // The copy takes the next free text name, not the original's name.
    EXPECT_EQ(d.DocumentLayers.layerName(3), "Text3");
    EXPECT_EQ(d.entry(3), (LayerEntry{"First", TextLayer, true}));
    // The copy's settings are the original's, not those last confirmed.
    XmlElement expected = *textLayerSettings(d, 1);
    expected.name = "Text3";
    ASSERT_TRUE(textLayerSettings(d, 3));
    EXPECT_EQ(*textLayerSettings(d, 3), expected);
    // They stay the copy's wherever it moves.
    d.moveLayer(3, 1);
    EXPECT_EQ(textLayerSettings(d, 1)->childValue("Text"), "First");
    EXPECT_EQ(d.DocumentLayers.layerName(1), "Text3");

    // A text layer without settings gets none; an image layer's copy no name.
    d.addLayer(Bitmap(4, 4), {}, 255, "Bare", "Bare", TextLayer);
    // This layer has no element under "Bare", so its copy must not get one either.
    const int bare = duplicateLayer(d, d.layerCount() - 1);
    EXPECT_FALSE(textLayerSettings(d, bare));
    d.addLayer(Bitmap(4, 4), {}, 255, "Picture", "Picture", ImageLayer);
    // The element count is taken before the image copy, to show the copy adds none.
    const size_t elements = d.TextSettingsTree.root.children.size();
    const int image = duplicateLayer(d, d.layerCount() - 1);
    // An empty raw name means the copied image layer stores no name of its own.
    EXPECT_EQ(d.DocumentLayers.layerRawName(image), QString());
    EXPECT_EQ(d.TextSettingsTree.root.children.size(), elements);
}

TEST(TextCommands, DeletedTextLayerRestoresAsText)
{
    Document d;
    addTextLayer(d, textPicture(Pixel(1, 1, 1)), settingsWithText("Title"));
    d.addLayer(Bitmap(4, 4), {}, 255, "Photo", "Photo", TextLayer);
    deleteLayer(d, 1);
    // Both deletes use indexes 1 and 2, and restoreLayer uses the same indexes below, so a deleted
    // layer keeps its slot.
    deleteLayer(d, 2);
    // The kind returned depends on whether a settings element exists under the layer's name.
    // "Photo" was added as a TextLayer but has no element, so it comes back as an ImageLayer.
    EXPECT_EQ(restoreLayer(d, 1), TextLayer);  // its settings are there
    EXPECT_EQ(restoreLayer(d, 2), ImageLayer); // none stored under its name
    EXPECT_TRUE(d.DocumentLayers.layerVisible(1));
}
