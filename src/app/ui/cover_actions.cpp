/*
 * The Cover Photo menu. The constructor builds the menu with its Render and Apply Filter submenus
 * and binds each action to a handler. Each handler first gets its input (a file, a dialog's
 * answer, a rendered picture), then changes the document only as one named step through
 * history().apply, and afterwards tells the host what the status bar shows and which commands to
 * switch on or off. Long steps run under a LongWork; a WorkCancelled from them ends the handler
 * with no message. m_lastCoverFile is set only by a successful load and is the file Reload reads
 * again.
 */
#include "app/ui/cover_actions.h"

#include "app/cover_commands.h"
#include "app/filter_commands.h"
#include "app/generator_commands.h"
#include "app/ui/filter_dialogs.h"
#include "app/ui/size_box.h"
#include "imaging/ui/bokeh_form.h"
#include "imaging/ui/new_box.h"
#include "imaging/ui/polka_form.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QMenu>
#include <QSpinBox>

namespace corvane {

CoverActions::CoverActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "CoverActions")
{
    // An empty key sequence, for the items that have no shortcut.
    const QKeySequence none;
    CoverMenu = addMenu(bar, "CoverMenu", QStringLiteral("Cover Photo"));
    LoadCover = addItem(CoverMenu, "LoadCover", QStringLiteral("&Load  From File"),
                        QKeySequence(Qt::CTRL | Qt::Key_O), &CoverActions::CoverBtnClick);
    MenuItem3 = addItem(CoverMenu, "MenuItem3", QStringLiteral("Fill With.."), none, &CoverActions::MenuItem3Click);
    RenderMenu = addMenu(CoverMenu, "RenderMenu", QStringLiteral("Render"));
    // The Render items are made without icons (the last argument false).
    MenuItem11 = addItem(RenderMenu, "MenuItem11", QStringLiteral("White Bokeh"), none, &CoverActions::MenuItem11Click,
                         false);
    MenuItem12 = addItem(RenderMenu, "MenuItem12", QStringLiteral("Random Color Bokeh"), none,
                         &CoverActions::MenuItem12Click, false);
    MenuItem8 = addItem(RenderMenu, "MenuItem8", QStringLiteral("Advanced Bokeh"), none, &CoverActions::MenuItem8Click,
                        false);
    RenderMenu->addSeparator();
    MenuItem14 = addItem(RenderMenu, "MenuItem14", QStringLiteral("Polka Dot"), none, &CoverActions::MenuItem14Click,
                         false);
    CoverMenu->addSeparator();
    ReloadCover = addItem(CoverMenu, "ReloadCover", QStringLiteral("Reload"), QKeySequence(Qt::CTRL | Qt::Key_R),
                          &CoverActions::ReloadCoverClick);
    ClearCover = addItem(CoverMenu, "ClearCover", QStringLiteral("Clear"), QKeySequence(Qt::Key_Delete),
                         &CoverActions::ClearCoverClick);
    CoverMenu->addSeparator();
    ResizeCover = addItem(CoverMenu, "ResizeCover", QStringLiteral("Resize..."), none, &CoverActions::ResizeCoverClick);
    ScaleCover = addItem(CoverMenu, "ScaleCover", QStringLiteral("Scale To Fit"), none, &CoverActions::ScaleCoverClick);
    ResetPos = addItem(CoverMenu, "ResetPos", QStringLiteral("Reset Position"), none, &CoverActions::ResetPosClick);
    CoverMenu->addSeparator();
    FlipVCover = addItem(CoverMenu, "FlipVCover", QStringLiteral("Flip Vertical"), none,
                         &CoverActions::FlipVCoverClick);
    FlipHCover = addItem(CoverMenu, "FlipHCover", QStringLiteral("Flip Horizontal"), none,
                         &CoverActions::FlipHCoverClick);
    RotateCWCover = addItem(CoverMenu, "RotateCWCover", QStringLiteral("Rotate 90° Clockwise"), none,
                            &CoverActions::RotateCWCoverClick);
    RotateCCWCover = addItem(CoverMenu, "RotateCCWCover", QStringLiteral("Rotate 90° Counter-Clockwise"), none,
                             &CoverActions::RotateCCWCoverClick);
    CoverMenu->addSeparator();
    CoverFilters = addMenu(CoverMenu, "CoverFilters", QStringLiteral("Apply Filter"));
    // In the order of the filter table.
    for (const FilterInfo& f : filterTable()) {
        const QString caption = QString::fromLatin1(f.caption);
        // Each filter action is named "C" plus its caption, so a caption "X" gives an action "CX",
        // the same stem as the CXClick slots.
        QAction* a = addItem(CoverFilters, (QStringLiteral("C") + caption).toLatin1().constData(), caption, none, false);
        // The kind is captured by value, so each action keeps its own filter and calls runFilter
        // directly.
        onTriggered(a, [this, kind = f.kind] { runFilter(kind); });
        if (f.separatorAfter)
            CoverFilters->addSeparator();
    }
}

void CoverActions::CoverBtnClick()
{
    // Empty when the user cancelled the file dialog; nothing changes then.
    const QString file = askPictureFile();
    if (file.isEmpty())
        return;
    QString error;
    bool loaded = false;
    try {
        LongWork work(window(), tr("Reading the picture..."), true);
        // apply hands back loadCover's result; when it is false, `error` holds the text shown
        // below.
        loaded = history().apply(tr("Load Cover"), [&] { return loadCover(doc(), file, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    // On failure m_lastCoverFile keeps its old value, so Reload still reads the previous picture.
    if (!loaded) {
        m_host.showError(error);
        return;
    }
    m_lastCoverFile = file;
    m_host.setStatus(doc().coverStatus());
    m_host.EnableCommand(Command::Slice, true);
    // Entry 0 is the cover's layer (the one whose offset the other cover commands read); selecting
    // it also runs the selection handler.
    m_host.selectEntry(0);
    m_host.EnableCoverCommands(true);
    m_host.EnableDocumentCommands();
}

void CoverActions::MenuItem3Click()
{
    TNewBox* box = m_host.NewBox;
    // The dialog's picture gets the document's cover size from this layout.
    box->setLayout(doc().layout()); // a picture of the document's cover size
    if (prompts().runDialog(box) != kModalOk)
        return;
    history().apply(tr("Fill Cover"), [&] {
        // The cover becomes an exact copy of the dialog's picture, size included.
        doc().setCover(box->workingImage());
        // The new cover is placed at the layout's cover position, as layer 0's offset.
        doc().DocumentLayers.setLayerOffset(0, doc().layout().coverPosition);
        // The cover has no file of its own now; m_lastCoverFile is left as it was.
        doc().CoverFileName = kUntitledCoverImage;
    });
    // Only these four commands are switched on here; EnableCoverCommands is not called.
    m_host.EnableCommand(Command::ExportCover, true);
    m_host.EnableCommand(Command::ExportTemplate, true);
    setOn(ResetPos, true);
    m_host.EnableCommand(Command::Slice, true);
}

void CoverActions::MenuItem11Click()
{
    // Seeded from the clock, so each use gives a different pattern.
    RandomGenerator random = RandomGenerator::fromClock();
    // The step's result is passed to selectEntry as the list index to select.
    m_host.selectEntry(history().apply(tr("White Bokeh"), [&] { return addWhiteBokeh(doc(), random); }));
}

void CoverActions::MenuItem12Click()
{
    RandomGenerator random = RandomGenerator::fromClock();
    m_host.selectEntry(
        history().apply(tr("Random Color Bokeh"), [&] { return addRandomColorBokeh(doc(), random); }));
}

void CoverActions::MenuItem8Click()
{
    // The designer is made once and keeps its layers for the whole run.
    auto* designer = window()->findChild<TBokehForm*>(QStringLiteral("TBokehForm"), Qt::FindDirectChildrenOnly);
    if (!designer)
        designer = new TBokehForm(window());
    designer->setPictureSize(doc().layout().coverSize);
    // The designer starts from the current cover; no picture back means nothing changes.
    const std::optional<Bitmap> picture = designer->run(doc().cover());
    if (!picture)
        return;
    m_host.selectEntry(history().apply(tr("Advanced Bokeh"), [&] { return addAdvancedBokeh(doc(), *picture); }));
}

void CoverActions::MenuItem14Click()
{
    // The dialog is made once and keeps its colours and settings for the whole run.
    auto* polka = window()->findChild<TPolkaBox*>(QStringLiteral("TPolkaBox"), Qt::FindDirectChildrenOnly);
    if (!polka)
        polka = new TPolkaBox(window());
    polka->setPictureSize(doc().layout().coverSize);
    // No pattern back means the dialog was left without one; the document stays as it was.
    const std::optional<Bitmap> pattern = polka->run(doc().cover());
    if (!pattern)
        return;
    m_host.selectEntry(history().apply(tr("Polka Dot"), [&] { return addPolkaDot(doc(), *pattern); }));
}

void CoverActions::ReloadCoverClick()
{
    QString error;
    // Replaced by the step's result; it stays Failed only when that step does not complete.
    ReloadOutcome outcome = ReloadOutcome::Failed;
    try {
        LongWork work(window(), tr("Reading the picture..."), true);
        // Reads m_lastCoverFile again, the file of the last successful load.
        outcome = history().apply(tr("Reload Cover"),
                                  [&] { return reloadCover(doc(), m_lastCoverFile, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    switch (outcome) {
    case ReloadOutcome::Reloaded:
        // Panels 1 and 2 hold the cover's size and position; panel 0 keeps the file name.
        m_host.setStatusPanel(1, sizeText(doc().cover().size()));
        m_host.setStatusPanel(2, positionText(doc().DocumentLayers.layerOffset(0)));
        break;
    // A missing file is reported as a plain message titled "Reload", not through showError.
    case ReloadOutcome::Missing: prompts().message(window(), QStringLiteral("Reload"), error); break;
    case ReloadOutcome::Failed: m_host.showError(error); break;
    }
}

void CoverActions::ClearCoverClick()
{
    history().apply(tr("Clear Cover"), [&] { clearCoverPhoto(doc()); });
    // After clearing, the cover commands and Slice are switched off together.
    m_host.EnableCoverCommands(false);
    m_host.EnableCommand(Command::Slice, false);
}

void CoverActions::ResizeCoverClick()
{
    TSizeBox* box = m_host.SizeBox;
    // The dialog starts at the cover's current width and height.
    box->prepare(doc().cover().width(), doc().cover().height(), true);
    if (prompts().runDialog(box) != kModalOk)
        return;
    QSize size;
    try {
        LongWork work(window(), tr("Resizing the picture..."), true);
        size = history().apply(tr("Resize Cover"), [&] {
            // The size comes from the dialog's two spin boxes after OK, with the state of its Prop
            // check box.
            return resizeCover(doc(), QSize(box->WSpin->value(), box->HSpin->value()), box->Prop->isChecked(),
                               work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    }
    // The step returns the size the cover ended up with, which the status shows.
    m_host.setStatusPanel(1, sizeText(size));
    m_host.setStatusPanel(2, positionText(doc().DocumentLayers.layerOffset(0)));
}

void CoverActions::ScaleCoverClick()
{
    QSize size;
    {
        // No WorkCancelled is caught here; whatever the step throws goes on to runCommand. The
        // block ends the work before the status changes.
        LongWork work(window(), tr("Resizing the picture..."), false);
        size = history().apply(tr("Scale Cover To Fit"), [&] { return scaleCoverToFit(doc()); });
    }
    m_host.setStatusPanel(1, sizeText(size));
    m_host.setStatusPanel(2, positionText(doc().DocumentLayers.layerOffset(0)));
}

void CoverActions::ResetPosClick()
{
    history().apply(tr("Reset Cover Position"), [&] { resetCoverPosition(doc()); });
}

void CoverActions::FlipVCoverClick()
{
    history().apply(tr("Flip Cover Vertically"), [&] { turnCover(doc(), Turn::FlipVertical); });
}

void CoverActions::FlipHCoverClick()
{
    history().apply(tr("Flip Cover Horizontally"), [&] { turnCover(doc(), Turn::FlipHorizontal); });
}

void CoverActions::RotateCWCoverClick()
{
    // The work lives until the handler returns, around the whole rotation step.
    LongWork work(window(), tr("Rotating the picture..."), false);
    history().apply(tr("Rotate Cover Clockwise"), [&] { turnCover(doc(), Turn::Clockwise); });
}

void CoverActions::RotateCCWCoverClick()
{
    LongWork work(window(), tr("Rotating the picture..."), false);
    history().apply(tr("Rotate Cover Counter-Clockwise"), [&] { turnCover(doc(), Turn::CounterClockwise); });
}

void CoverActions::runFilter(FilterKind kind)
{
    // The step is named "<caption> Cover"; filterCaptions() is indexed by the kind's integer
    // value, so the caption at int(kind) must belong to that kind.
    history().apply(tr("%1 Cover").arg(filterCaptions().at(int(kind))),
                    [&] { return FilterDialogs::of(window()).runFilter(doc(), FilterTarget::Cover, kind); });
}

// Each slot runs the same filter step as the matching action built in the constructor.
void CoverActions::CGrayscaleClick() { runFilter(FilterKind::Grayscale); }
void CoverActions::CNegativeClick() { runFilter(FilterKind::Negative); }
void CoverActions::CBlurClick() { runFilter(FilterKind::Blur); }
void CoverActions::CSharpenClick() { runFilter(FilterKind::Sharpen); }
void CoverActions::CSmoothClick() { runFilter(FilterKind::Smooth); }
void CoverActions::CMedianClick() { runFilter(FilterKind::Median); }
void CoverActions::CPixelateClick() { runFilter(FilterKind::Pixelate); }
void CoverActions::CEmbossClick() { runFilter(FilterKind::Emboss); }
void CoverActions::CContourClick() { runFilter(FilterKind::Contour); }

} // namespace corvane
