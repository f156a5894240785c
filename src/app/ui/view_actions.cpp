/*
 * Builds the View menu's actions and forwards each one to the command host. The four zoom items
 * ask the host for a preview scale. The checkable safe-areas item stores its state in QSettings
 * and passes it to the host.
 */
#include "app/ui/view_actions.h"

#include <QMenu>
#include <QSettings>

namespace corvane {

const char* const ViewActions::kSafeAreasKey = "View/ShowSafeAreas";

ViewActions::ViewActions(CommandHost& host, QMenuBar* bar) : CommandUnit(host, "ViewActions")
{
    ViewMenu = addMenu(bar, "ViewMenu", QStringLiteral("View"));
    FitView = addItem(ViewMenu, "FitView", QStringLiteral("Fit"), QKeySequence(Qt::CTRL | Qt::Key_0),
                      &ViewActions::FitViewClick, false);
    ActualSize = addItem(ViewMenu, "ActualSize", QStringLiteral("100%"), QKeySequence(Qt::CTRL | Qt::Key_1),
                         &ViewActions::ActualSizeClick, false);
    // The single shortcut given here is replaced by setShortcuts just below, which lists it again
    // together with Ctrl+=.
    ZoomIn = addItem(ViewMenu, "ZoomIn", QStringLiteral("Zoom In"), QKeySequence(QKeySequence::ZoomIn),
                     &ViewActions::ZoomInClick, false);
    // Ctrl+= as well: the plus sign needs Shift on many keyboards.
    ZoomIn->setShortcuts({QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut = addItem(ViewMenu, "ZoomOut", QStringLiteral("Zoom Out"), QKeySequence(QKeySequence::ZoomOut),
                      &ViewActions::ZoomOutClick, false);
    ViewMenu->addSeparator();
    ShowSafeAreas = addItem(ViewMenu, "ShowSafeAreas", QStringLiteral("Show Safe Areas"), QKeySequence(), false);
    ShowSafeAreas->setCheckable(true);
    // The stored choice is applied before toggled is connected, so restoring it at startup neither
    // writes the setting back nor calls the host.
    ShowSafeAreas->setChecked(QSettings().value(QLatin1String(kSafeAreasKey), false).toBool());
    connect(ShowSafeAreas, &QAction::toggled, this, &ViewActions::ShowSafeAreasClick);
}

// Each zoom item only passes a PreviewZoom step to the host; the host works out the resulting
// scale.
void ViewActions::FitViewClick() { m_host.zoomPreview(PreviewZoom::Fit); }
void ViewActions::ActualSizeClick() { m_host.zoomPreview(PreviewZoom::Actual); }
void ViewActions::ZoomInClick() { m_host.zoomPreview(PreviewZoom::In); }
void ViewActions::ZoomOutClick() { m_host.zoomPreview(PreviewZoom::Out); }

void ViewActions::ShowSafeAreasClick(bool on)
{
    // The setting is written on every toggle, so the next start restores the last choice.
    QSettings().setValue(QLatin1String(kSafeAreasKey), on);
    m_host.showSafeAreas(on);
}

} // namespace corvane
