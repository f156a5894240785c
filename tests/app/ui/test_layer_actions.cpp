/*
 * Drives the main form's layer commands through the MainForm fixture, whose p queues dialog
 * answers and file choices and records messages. It checks which commands are enabled for the
 * cover, a text layer, a deleted layer and no selection. It also covers resizing with and without
 * the aspect ratio; moving, deleting, restoring, hiding and duplicating entries; and the layer
 * properties dialog, which applies changes while open and puts them back on cancel or on an
 * exception.
 */
#include "main_form_fixture.h"

TEST_F(MainForm, SelectionSwitchesLayerCommandsByKind)
{
    loadCover(Bitmap(30, 30, kRed));
    // Loading selects the cover entry.
    ASSERT_EQ(form.selectedIndex(), 0);
    // With the cover selected, no command that removes, reloads, deletes or moves it is enabled.
    expectStates({{"RemoveLayer", false}, {"ReloadLayer", false}, {"LDelete", false}, {"LUp", false},
                  {"LDown", false}, {"CopyLayer", true}, {"VLayer", true}, {"HLayer", true},
                  {"RotateLayer", true}, {"SizeLayer", true}, {"LayerOptions", true}, {"LReset", true},
                  {"LCopy", true}, {"LProp", true}});
    EXPECT_EQ(panels(), QStringList({"Cover Photo", "Size: 30x30", "16,21"}));

    doc().addLayer(Bitmap(4, 4, kBlue), QPoint(5, 6), 255, "T", "Title", TextLayer);
    doc().addLayer(Bitmap(4, 4, kBlue), QPoint(7, 8), 255, "G", "Gone", DeletedLayer, false);
    form.refreshLayerList();
    form.selectEntry(1);
    expectStates({{"ReloadLayer", false}, {"RemoveLayer", true}, {"LUp", true}, {"LayerOptions", true}});
    EXPECT_EQ(panels(), QStringList({"Title", "Size: 4x4", "5,6"}));
    form.selectEntry(2);
    // A deleted layer allows only reload, remove and delete; copying, moving, transforming and
    // properties are off.
    expectStates({{"ReloadLayer", true}, {"RemoveLayer", true}, {"LDelete", true}, {"LCopy", false},
                  {"LUp", false}, {"LDown", false}, {"LProp", false}, {"CopyLayer", false}, {"VLayer", false},
                  {"HLayer", false}, {"SizeLayer", false}, {"LayerOptions", false}, {"RotateLayer", false}});
    // Index -1 clears the selection; the first panel then shows the cover's file name instead of
    // its caption.
    form.selectEntry(-1);
    expectStates({{"RemoveLayer", false}, {"ReloadLayer", false}, {"LCopy", false}, {"LReset", false}});
    EXPECT_EQ(panels(), QStringList({"cover.png", "Size: 30x30", "16,21"}));
}

TEST_F(MainForm, LayerResizeWithAndWithoutKeepingTheAspectRatio)
{
    newDocument();
    p.openFiles.push_back(save(Bitmap(400, 100, kBlue), "bar.png"));
    form.Insert->ImportLayerClick();
    ASSERT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(form.statusPanel(0), "bar.png");
    EXPECT_TRUE(doc().DocumentModified());

    for (const bool keep : {true, false}) {
        p.dialogs.push_back([keep](QDialog* d) {
            auto* box = static_cast<TSizeBox*>(d);
            // The size box's second OK button stays hidden for a layer resize.
            EXPECT_FALSE(box->OKBtn1->isVisibleTo(box));
            box->WSpin->setValue(200);
            box->HSpin->setValue(200);
            box->Prop->setChecked(keep);
            return kModalOk;
        });
        form.Layers->SizeLayerClick();
        // With the ratio kept, 400x100 at width 200 gives height 100*200/400 = 50 and the typed
        // height is ignored; without it both typed values are taken.
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(1).size(), keep ? QSize(200, 50) : QSize(200, 200));
        EXPECT_EQ(form.statusPanel(1), keep ? "Size: 200x50" : "Size: 200x200");
    }
}

TEST_F(MainForm, LayerListCommands)
{
    newDocument();
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        p.openFiles.push_back(save(Bitmap(5, 5, kRed), name));
        form.Insert->ImportLayerClick();
    }
    auto texts = [this] {
        QStringList t;
        for (int i = 0; i < list()->count(); ++i)
            t << list()->item(i)->text();
        return t;
    };
    form.selectEntry(1);
    // Entry 1 is the first layer, right under the cover, so it stays put; entry 3 is last, so
    // moving it down does nothing.
    form.Layers->LUpClick(); // not below the cover
    form.selectEntry(3);
    form.Layers->LDownClick(); // already last
    EXPECT_EQ(texts(), QStringList({"Cover Photo", "one.png", "two.png", "three.png"}));
    // three.png at index 3 moves up to 2 and stays selected there.
    form.Layers->LUpClick();
    EXPECT_EQ(texts(), QStringList({"Cover Photo", "one.png", "three.png", "two.png"}));
    EXPECT_EQ(form.selectedIndex(), 2);

    // Delete once: trashcan, unticked, unselected; ticking it again is undone.
    form.Layers->LDeleteClick();
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_EQ(list()->currentRow(), -1); // the deleted entry loses the focus mark too
    EXPECT_EQ(list()->item(2)->data(Qt::UserRole).toInt(), DeletedLayer);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Unchecked);
    // A deleted entry refuses the tick and its layer stays hidden.
    list()->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(doc().DocumentLayers.layerVisible(2));

    // Restored as an image it loses the selection; as text it keeps it.
    form.selectEntry(2);
    // With no text settings named after it, the layer returns as an image and the selection is
    // dropped.
    form.Layers->ReloadLayerClick();
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_FALSE(on("LDelete"));
    // A text settings node named after the layer makes reload restore it as a text layer, which
    // keeps the selection and re-enables delete.
    doc().TextSettingsTree.root.addChild("two.png");
    form.selectEntry(3);
    form.Layers->LDeleteClick();
    form.selectEntry(3);
    form.Layers->ReloadLayerClick();
    EXPECT_EQ(list()->item(3)->data(Qt::UserRole).toInt(), TextLayer);
    EXPECT_EQ(form.selectedIndex(), 3);
    EXPECT_TRUE(on("LDelete"));

    // Hiding through the check box.
    list()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(doc().DocumentLayers.layerVisible(1));

    // Duplicate: the copy at (0,0), selected.
    form.selectEntry(3);
    // The offset is moved first, so the copy landing at (0,0) shows the offset is not carried
    // over.
    doc().DocumentLayers.setLayerOffset(3, QPoint(120, 40));
    form.Layers->LCopyClick();
    EXPECT_EQ(form.selectedIndex(), 4);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(4), QPoint(0, 0));
    EXPECT_EQ(list()->item(4)->text(), "two.png");
}

TEST_F(MainForm, LayerPropertiesApplyLiveAndCancelPutsThemBack)
{
    newDocument();
    p.openFiles.push_back(save(Bitmap(10, 10, kBlue), "logo.png"));
    form.Insert->ImportLayerClick();
    // Marking the saved state makes the modified flag after cancel depend only on the dialog.
    doc().history().markSaved();

    p.dialogs.push_back([this](QDialog* d) {
        auto* box = static_cast<TLayerBox*>(d);
        EXPECT_EQ(box->NameBox->text(), "logo.png");
        EXPECT_TRUE(box->NameBox->isEnabled());
        EXPECT_EQ(box->ASpin->value(), 255);
        box->NameBox->setText("Logo");
        // Name, opacity and visibility reach the list and document while the dialog is still open.
        EXPECT_EQ(list()->item(1)->text(), "Logo"); // the list follows while typing
        box->ABar->setValue(128);
        EXPECT_EQ(box->ASpin->value(), 128);
        EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 128);
        box->SeeMe->setChecked(false);
        EXPECT_FALSE(doc().DocumentLayers.layerVisible(1));
        // A caption already used by another entry disables OK; a different one enables it again.
        box->NameBox->setText("Cover Photo"); // the cover's caption is taken
        EXPECT_FALSE(box->OKBtn->isEnabled());
        box->NameBox->setText("Cover Photos");
        EXPECT_TRUE(box->OKBtn->isEnabled());
        return kModalCancel;
    });
    // Cancel restores the caption, opacity, visibility and check box.
    form.Layers->LPropClick();
    EXPECT_EQ(list()->item(1)->text(), "logo.png");
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 255);
    EXPECT_TRUE(doc().DocumentLayers.layerVisible(1));
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    EXPECT_FALSE(doc().DocumentModified());

    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TLayerBox*>(d);
        box->NameBox->setText("Logo");
        box->ASpin->setValue(77);
        return kModalOk;
    });
    form.Layers->LPropClick();
    EXPECT_EQ(list()->item(1)->text(), "Logo");
    EXPECT_EQ(doc().DocumentLayers.layerName(1), "logo.png"); // renaming changes the caption only
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 77);
    EXPECT_TRUE(doc().DocumentModified());

    // The cover's caption cannot be edited.
    p.dialogs.push_back([](QDialog* d) {
        // On the cover entry the name field is disabled.
        EXPECT_FALSE(static_cast<TLayerBox*>(d)->NameBox->isEnabled());
        return kModalCancel;
    });
    form.selectEntry(0);
    form.Layers->LPropClick();
}

// An exception while the dialog is open closes its step with the layer as it
// was; undo then works as before.
TEST_F(MainForm, LayerPropertiesThatThrowLeaveNoStepOpen)
{
    newDocument();
    p.openFiles.push_back(save(Bitmap(10, 10, kBlue), "logo.png"));
    form.Insert->ImportLayerClick();
    // The answer changes opacity and then throws before the dialog returns.
    p.dialogs.push_back([](QDialog* d) -> int {
        static_cast<TLayerBox*>(d)->ASpin->setValue(40);
        throw std::runtime_error("midway");
    });
    EXPECT_THROW(form.Layers->LPropClick(), std::runtime_error);
    // The step is closed and opacity is back at 255, although the throw came mid-dialog.
    EXPECT_FALSE(doc().history().inStep());
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 255);
    // After the throw, the dialog's controls no longer change the document.
    form.LayerBox->ASpin->setValue(90); // the dialog holds the document no longer
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 255);

    ASSERT_TRUE(form.Edit->UndoItem->isEnabled());
    // Undo takes back the import, leaving only the cover in document and list.
    form.Edit->UndoItem->trigger();
    EXPECT_EQ(doc().layerCount(), 1);
    EXPECT_EQ(list()->count(), 1);
}
