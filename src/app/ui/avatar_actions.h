#pragma once

#include "app/filter_commands.h"
#include "app/ui/command_host.h"

namespace corvane {

// The Avatar Image menu: slicing or generating the avatar, its turns, its
// "Apply Filter" submenu and removing the filters.
class AvatarActions : public CommandUnit {
    Q_OBJECT
public:
    AvatarActions(CommandHost& host, QMenuBar* bar);

    QMenu *AvatarMenu = nullptr, *AvatarFilters = nullptr;
    QAction *ASlice = nullptr, *ALoadFromFile = nullptr, *AClear = nullptr, *AFlipVertical = nullptr,
            *AFlipHorizontal = nullptr, *ARotateCW = nullptr, *ARotateCCW = nullptr, *ARestore = nullptr;

public slots:
    void ASliceClick();
    void ALoadFromFileClick();
    void AClearClick();
    void AFlipVerticalClick();
    void AFlipHorizontalClick();
    void ARotateCWClick();
    void ARotateCCWClick();
    void AGrayscaleClick();
    void ANegativeClick();
    void ABlurClick();
    void ASmoothClick();
    void ASharpenClick();
    void AMedianClick();
    void AEmbossClick();
    void APixelateClick();
    void AContourClick();
    void ARestoreClick();

private:
    void runFilter(FilterKind kind);
};

} // namespace corvane
