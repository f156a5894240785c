#include "app/ui/main_form.h"
#include "app/ui/cover_actions.h"
#include "ui/prompts.h"
#include "imaging/ui/bokeh_form.h"
#include "imaging/ui/polka_form.h"
#include "support/test_support.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace corvane;

// The "Render" commands of the main window add their layer on top, select it,
// and only "Advanced Bokeh" marks the document modified.
TEST(RenderCommands, AddSelectedLayers)
{
    ScopedScriptedPrompts p;
    TMainForm form;
    Document& doc = form.document();
    const Bitmap cover = test::photoLike(520, 260);
    doc.setCover(cover);

    form.Cover->MenuItem11Click();
    form.Cover->MenuItem12Click();
    EXPECT_TRUE(doc.DocumentModified()); // every change marks the document

    // Cancelled designer and dialog: nothing changes.
    form.Cover->MenuItem8Click();
    form.Cover->MenuItem14Click();
    ASSERT_EQ(doc.layerCount(), 3);

    p.dialogs.push_back([](QDialog*) { return kModalOk; });
    form.Cover->MenuItem14Click();
    p.dialogs.push_back([](QDialog*) { return kModalOk; });
    form.Cover->MenuItem8Click();
    EXPECT_EQ(p.dialogsShown, QStringList({"TBokehForm", "TPolkaBox", "TPolkaBox", "TBokehForm"}));
    ASSERT_EQ(doc.layerCount(), 5);
    QStringList names;
    for (int i = 1; i < doc.layerCount(); ++i)
        names << form.LayerList->item(i)->text();
    EXPECT_EQ(names, QStringList({"White Bokeh", "Color Bokeh", "Polka Dot", "Advanced Bokeh"}));
    EXPECT_EQ(form.selectedIndex(), 4);
    EXPECT_TRUE(doc.DocumentModified());
    // The designer's result is the cover under its (so far empty) stack.
    EXPECT_EQ(doc.DocumentLayers.layerBitmap(4), cover);
    EXPECT_EQ(doc.DocumentLayers.layerOffset(4), QPoint(16, 21));
    // The dialogs are made once.
    EXPECT_EQ(form.findChildren<TBokehForm*>().size(), 1);
    EXPECT_EQ(form.findChildren<TPolkaBox*>().size(), 1);
}
