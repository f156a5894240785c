#pragma once

#include "app/ui/command_host.h"

namespace corvane {

// The View menu: the preview's scale ("Fit", "100%", one step in or out) and
// the layout's safe areas drawn over it. What the View menu shows never
// changes the document.
class ViewActions : public CommandUnit {
    Q_OBJECT
public:
    ViewActions(CommandHost& host, QMenuBar* bar);

    QMenu* ViewMenu = nullptr;
    QAction *FitView = nullptr, *ActualSize = nullptr, *ZoomIn = nullptr, *ZoomOut = nullptr,
            *ShowSafeAreas = nullptr;

    // Where the choice of "Show Safe Areas" is remembered.
    static const char* const kSafeAreasKey;

public slots:
    void FitViewClick();
    void ActualSizeClick();
    void ZoomInClick();
    void ZoomOutClick();
    void ShowSafeAreasClick(bool on);
};

} // namespace corvane
