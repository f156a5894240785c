/*
 * Keeps one set of blur, pixelate and angle dialogs per main window and runs the filter and
 * layer-rotate commands through them. of() finds the instance by its object name among the
 * window's direct children, or makes it, so the dialogs and their last values live as long as the
 * window. Each command shows its dialog, goes on only on OK, reads the values into FilterParams
 * and applies the change under BusyCursor.
 */
#include "app/ui/filter_dialogs.h"

#include "app/document.h"
#include "app/layer_commands.h"
#include "ui/prompts.h"
#include "imaging/ui/angle_box.h"
#include "imaging/ui/blur_box.h"
#include "imaging/ui/pixel_box.h"

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

namespace corvane {

namespace {

// Shows the wait cursor for the life of the object, so every return after it restores the cursor;
// copying is deleted so each set cursor is undone exactly once.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

FilterDialogs::FilterDialogs(QWidget* window) : QObject(window)
{
    // of() looks the instance up by this name; with another name every call would build a new set
    // of dialogs.
    setObjectName(QStringLiteral("FilterDialogs"));
    BlurBox = new TBlurBox(window);
    PixelBox = new TPixelBox(window);
    AngleBox = new TAngleBox(window);
}

FilterDialogs& FilterDialogs::of(QWidget* window)
{
    if (auto* d = window->findChild<FilterDialogs*>(QStringLiteral("FilterDialogs"), Qt::FindDirectChildrenOnly))
        return *d;
    return *new FilterDialogs(window);
}

bool FilterDialogs::runFilter(Document& doc, FilterTarget target, FilterKind kind)
{
    FilterParams p;
    switch (filterInfo(kind).dialog) {
    case FilterDialog::Blur: {
        bool ran = false, applied = false;
        // Reads the dialog's current values and filters. It captures locals by reference, so it
        // may only run while this call is still on the stack.
        auto apply = [&] {
            p.radius = BlurBox->BlurSize->value();
            p.style = BlurBox->StyleBox->currentIndex();
            applied = applyFilter(doc, target, kind, p);
            ran = true;
        };
        // The dialog runs the blur under its waiting banner when OK is clicked.
        BlurBox->work = apply;
        const int result = prompts().runDialog(BlurBox);
        // Cleared so the box keeps no function that points at this call's locals.
        BlurBox->work = nullptr;
        if (result != kModalOk)
            return false;
        // OK came back without the dialog having run the work, so the filter runs here instead and
        // OK always applies exactly once.
        if (!ran) {
            BusyCursor busy;
            apply();
        }
        return applied;
    }
    case FilterDialog::Pixelate:
        if (prompts().runDialog(PixelBox) != kModalOk)
            return false;
        p.size = PixelBox->PxSize->value();
        p.quality = PixelBox->QBox->currentIndex();
        break;
    case FilterDialog::Angle:
        AngleBox->prepareForEmboss();
        if (prompts().runDialog(AngleBox) != kModalOk)
            return false;
        p.angle = AngleBox->angle();
        break;
    // No dialog, so the filter runs with FilterParams as default-constructed.
    case FilterDialog::None:
        break;
    }
    BusyCursor busy;
    return applyFilter(doc, target, kind, p);
}

bool FilterDialogs::runRotateLayer(Document& doc, int index)
{
    // A bad index returns false before any dialog shows.
    if (!doc.DocumentLayers.isValidIndex(index))
        return false;
    AngleBox->prepareForRotate(QStringLiteral("Rotate Layer"), doc.DocumentLayers.layerBitmap(index), index);
    const bool ok = prompts().runDialog(AngleBox) == kModalOk;
    if (ok) {
        BusyCursor busy;
        // The layer replaced is the one whose index the box holds, not `index` directly.
        replaceLayerPicture(doc, AngleBox->LayerIndex, AngleBox->RotatedPicture());
    }
    AngleBox->MiniPreview->setPicture(Bitmap()); // no need to hold a large copy between uses
    return ok;
}

} // namespace corvane
