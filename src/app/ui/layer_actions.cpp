/*
 * Builds the Layers menu and runs each layer command on the entry the host reports as selected,
 * wrapping every change to the document in a history step named after the command. A handler reads
 * the selection index, applies a layer command through history().apply and then tells the host
 * what to refresh: the layer list, the selection, a status panel or the preview. Layer Properties
 * branches by the layer: text layers go to the text designer, QR layers to the QR dialog, and
 * every other layer to TLayerBox, whose live edits are gathered into one ScopedStep that ends
 * after the dialog closes.
 */
#include "app/ui/layer_actions.h"

#include "app/layer_commands.h"
#include "app/qr_commands.h"
#include "app/text_commands.h"
#include "app/ui/filter_dialogs.h"
#include "app/ui/layer_box.h"
#include "app/ui/size_box.h"
#include "designers/ui/qr_box.h"
#include "designers/ui/text_box.h"
#include "ui/placement.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSpinBox>

namespace corvane {

LayerActions::LayerActions(CommandHost& host, QMenuBar* bar, QAction* importLayer)
    : CommandUnit(host, "LayerActions")
{
    // An empty key sequence, so each item in this menu is added without a shortcut.
    const QKeySequence none;
    LayersMenu = addMenu(bar, "LayersMenu", QStringLiteral("Layers"));
    // The import action comes from the caller and is only placed here, first in the menu.
    LayersMenu->addAction(importLayer);
    LayersMenu->addSeparator();
    RemoveLayer = addItem(LayersMenu, "RemoveLayer", QStringLiteral("Delete Layer"), none, &LayerActions::LDeleteClick);
    CopyLayer = addItem(LayersMenu, "CopyLayer", QStringLiteral("Duplicate Layer"), none, &LayerActions::LCopyClick);
    ReloadLayer = addItem(LayersMenu, "ReloadLayer", QStringLiteral("Restore Layer"), none,
                          &LayerActions::ReloadLayerClick);
    LayersMenu->addSeparator();
    VLayer = addItem(LayersMenu, "VLayer", QStringLiteral("Flip Vertical"), none, &LayerActions::VLayerClick);
    HLayer = addItem(LayersMenu, "HLayer", QStringLiteral("Flip Horizontal"), none, &LayerActions::HLayerClick);
    RotateLayer = addItem(LayersMenu, "RotateLayer", QStringLiteral("Rotate"), none, &LayerActions::RotateLayerClick);
    SizeLayer = addItem(LayersMenu, "SizeLayer", QStringLiteral("Resize"), none, &LayerActions::SizeLayerClick);
    LReset = addItem(LayersMenu, "LReset", QStringLiteral("Reset Position"), none, &LayerActions::LResetClick);
    // Reset Position starts disabled; nothing in this file turns it on.
    LReset->setEnabled(false);
    LayersMenu->addSeparator();
    LayerOptions = addItem(LayersMenu, "LayerOptions", QStringLiteral("Layer Properties"), none,
                           &LayerActions::LPropClick);
}

void LayerActions::LDeleteClick()
{
    const int index = m_host.selectedIndex();
    // An index of -1 means no entry is selected, so there is nothing to delete.
    if (index < 0)
        return;
    // When the command reports DeleteOutcome::Nothing, the list and the selection are left as they
    // are.
    if (history().apply(tr("Delete Layer"), [&] { return deleteLayer(doc(), index); }) == DeleteOutcome::Nothing)
        return;
    m_host.refreshLayerList();
    m_host.LayerListSelectItem();
}

void LayerActions::ReloadLayerClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    // restoreLayer returns the kind of the restored layer; DeletedLayer means nothing was
    // restored, so the list is not rebuilt.
    const LayerKind kind = history().apply(tr("Restore Layer"), [&] { return restoreLayer(doc(), index); });
    if (kind == DeletedLayer)
        return;
    // A restored text layer stays selected.
    m_host.refreshLayerList(kind == TextLayer ? index : -1);
    m_host.LayerListSelectItem();
}

void LayerActions::LCopyClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    // The index that duplicateLayer returns is handed straight to selectEntry.
    m_host.selectEntry(history().apply(tr("Duplicate Layer"), [&] { return duplicateLayer(doc(), index); }));
}

void LayerActions::LUpClick()
{
    const int from = m_host.selectedIndex();
    // A negative result means the layer did not move and the list stays as it is; otherwise the
    // list is rebuilt with the layer selected at its new index.
    const int to = history().apply(tr("Move Layer Up"), [&] { return moveLayerUp(doc(), from); });
    if (to >= 0)
        m_host.refreshLayerList(to);
}

void LayerActions::LDownClick()
{
    const int from = m_host.selectedIndex();
    const int to = history().apply(tr("Move Layer Down"), [&] { return moveLayerDown(doc(), from); });
    if (to >= 0)
        m_host.refreshLayerList(to);
}

void LayerActions::VLayerClick()
{
    const int index = m_host.selectedIndex();
    // The lambda returns nothing, so the flip is recorded with no result to check.
    history().apply(tr("Flip Layer Vertically"), [&] { flipLayer(doc(), index, true); });
}

void LayerActions::HLayerClick()
{
    const int index = m_host.selectedIndex();
    history().apply(tr("Flip Layer Horizontally"), [&] { flipLayer(doc(), index, false); });
}

void LayerActions::RotateLayerClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    // A false result ends the command without touching the status bar; on success, panel 1 shows
    // the layer's new size, since rotating can change its width and height.
    if (!history().apply(tr("Rotate Layer"),
                         [&] { return FilterDialogs::of(window()).runRotateLayer(doc(), index); }))
        return;
    m_host.setStatusPanel(1, sizeText(doc().DocumentLayers.layerBitmap(index).size()));
}

void LayerActions::SizeLayerClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    TSizeBox* box = m_host.SizeBox;
    const Bitmap& b = doc().DocumentLayers.layerBitmap(index);
    // The size box starts from the layer's current width and height.
    box->prepare(b.width(), b.height(), false);
    if (prompts().runDialog(box) != kModalOk)
        return;
    QSize size;
    // The LongWork shows progress and can be cancelled; cancelling throws WorkCancelled, which
    // ends the command before the status bar is updated.
    try {
        LongWork work(window(), tr("Resizing the picture..."), true);
        size = history().apply(tr("Resize Layer"), [&] {
            // The width, height and proportion settings are read inside the step, after the dialog
            // has closed with OK.
            return resizeLayer(doc(), index, QSize(box->WSpin->value(), box->HSpin->value()), box->Prop->isChecked(),
                               work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    }
    m_host.setStatusPanel(1, sizeText(size));
}

void LayerActions::LResetClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    history().apply(tr("Reset Layer Position"), [&] { resetLayerPosition(doc(), index); });
    // Panel 2 shows the offset the layer has after the reset.
    m_host.setStatusPanel(2, positionText(doc().DocumentLayers.layerOffset(index)));
}

void LayerActions::LPropClick()
{
    const int index = m_host.selectedIndex();
    if (index < 0)
        return;
    // Text layers are edited in the text designer instead of the properties dialog.
    if (doc().entry(index).kind() == TextLayer) {
        editTextLayer(index);
        return;
    }
    if (const QrCodeSettings* stored = qrCodeOf(doc(), index)) {
        // A QR layer opens in the QR dialog with its settings; OK draws it anew.
        const QrCodeSettings before = *stored;
        const std::optional<QrCodeSettings> settings = m_host.QRBox->run(before);
        if (!settings || *settings == before)
            return;
        QString error;
        // When editQrLayer fails, the error it wrote is shown and the selection is left alone.
        if (!history().apply(tr("Edit QR Code"), [&] { return editQrLayer(doc(), index, *settings, &error); })) {
            m_host.showError(error);
            return;
        }
        m_host.selectEntry(index);
        return;
    }
    // The dialog shows its changes on the document while it is open; they
    // become one step on OK and are put back on Cancel.
    TLayerBox* box = m_host.LayerBox;
    // Every live change the dialog makes falls inside this one step.
    ScopedStep step(history(), tr("Layer Properties"));
    // Each live change calls layerChanged, which rebuilds the list and repaints the preview.
    box->handIn(&doc(), index, [this] { layerChanged(); });
    // On any exit the guard hands the document back out of the box, so later changes to its
    // controls no longer reach the document.
    const auto handBack = qScopeGuard([box] { box->handIn(nullptr, -1, {}); });
    // FormShow loads the values that handIn recorded, so it has to come after handIn.
    box->FormShow();
    // Centred on the window, clear of the list whose caption it changes live.
    placeCentredOn(box, window()->frameGeometry(), m_host.layerListOnScreen());
    const int result = prompts().runDialog(box);
    if (result == kModalOk) {
        doc().setLayerVisible(index, box->SeeMe->isChecked());
        doc().DocumentLayers.setLayerOpacity(index, box->ASpin->value());
        doc().setEntryCaption(index, box->NameBox->text());
    } else if (result == kModalCancel) {
        // Cancel writes back the visibility, opacity and caption recorded by handIn.
        box->restoreHandedIn();
    }
    // The step ends before the list refresh and repaint, so those show the document as it was
    // recorded.
    step.end();
    m_host.refreshLayerList(index);
    m_host.LayerListSelectItem();
    m_host.repaintZone();
}

void LayerActions::layerChanged()
{
    // The current selection is kept while the list is rebuilt with the changed caption or check
    // mark.
    m_host.refreshLayerList(m_host.selectedIndex());
    m_host.repaintZone();
}

void LayerActions::editTextLayer(int index)
{
    // The designer opens with the layer's settings and shows the text in the
    // layer's place, the layer itself hidden meanwhile; OK makes the edit
    // one step, Cancel leaves the layer as it was.
    TTextBox* box = m_host.TextBox;
    // Remembered because the layer is hidden while the designer is open.
    const bool wasVisible = doc().DocumentLayers.layerVisible(index);
    ScopedStep step(history(), tr("Edit Text Layer"));
    // The layer's place on the text canvas (its corner is the layer's start).
    box->LoadTextLayer(textLayerSettings(doc(), index),
                       doc().DocumentLayers.layerOffset(index) - textCanvas(doc().layout()).topLeft());
    // The guard hides the designer's overlay on every exit, after OK as well as Cancel.
    const auto hideOverlay = qScopeGuard([box] { box->TextOverlay.setLayerVisible(0, false); });
    doc().DocumentLayers.setLayerVisible(index, false);
    placeClearOf(box, m_host.headerOnScreen());
    const bool ok = prompts().runDialog(box) == kModalOk;
    if (ok)
        replaceTextLayer(doc(), index, box->flattenedOverlay(), box->CurrentTextSettings);
    // After OK the layer shows even if it was hidden before; after Cancel it gets back its old
    // visibility, so a hidden layer stays hidden.
    doc().setLayerVisible(index, ok || wasVisible);
    step.end();
    m_host.refreshLayerList(index);
    m_host.LayerListSelectItem();
    m_host.repaintZone();
}

} // namespace corvane
