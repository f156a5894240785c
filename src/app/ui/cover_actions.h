#pragma once

#include "app/filter_commands.h"
#include "app/ui/command_host.h"

namespace corvane {

// The Cover Photo menu: loading, filling and rendering the cover, its size,
// position and turns, and its "Apply Filter" submenu.
class CoverActions : public CommandUnit {
    Q_OBJECT
public:
    CoverActions(CommandHost& host, QMenuBar* bar);

    QMenu *CoverMenu = nullptr, *RenderMenu = nullptr, *CoverFilters = nullptr;
    QAction *LoadCover = nullptr, *MenuItem3 = nullptr, *MenuItem11 = nullptr, *MenuItem12 = nullptr,
            *MenuItem8 = nullptr, *MenuItem14 = nullptr, *ReloadCover = nullptr, *ClearCover = nullptr,
            *ResizeCover = nullptr, *ScaleCover = nullptr, *ResetPos = nullptr, *FlipVCover = nullptr,
            *FlipHCover = nullptr, *RotateCWCover = nullptr, *RotateCCWCover = nullptr;

public slots:
    void CoverBtnClick();
    void MenuItem3Click(); // "Fill With.."
    void MenuItem11Click(); // "White Bokeh"
    void MenuItem12Click(); // "Random Color Bokeh"
    void MenuItem8Click(); // "Advanced Bokeh"
    void MenuItem14Click(); // "Polka Dot"
    void ReloadCoverClick();
    void ClearCoverClick();
    void ResizeCoverClick();
    void ScaleCoverClick();
    void ResetPosClick();
    void FlipVCoverClick();
    void FlipHCoverClick();
    void RotateCWCoverClick();
    void RotateCCWCoverClick();
    void CGrayscaleClick();
    void CNegativeClick();
    void CBlurClick();
    void CSharpenClick();
    void CSmoothClick();
    void CMedianClick();
    void CPixelateClick();
    void CEmbossClick();
    void CContourClick();

private:
    void runFilter(FilterKind kind);

    QString m_lastCoverFile; // the picture the cover was last loaded from ("Reload")
};

} // namespace corvane
