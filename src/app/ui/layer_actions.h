#pragma once

#include "app/ui/command_host.h"

namespace corvane {

// The Layers menu and the commands of the layer toolbar under the layer list
// (delete, duplicate, up, down, properties), each on the selected entry.
class LayerActions : public CommandUnit {
    Q_OBJECT
public:
    // `importLayer` ("Import From File") leads the menu.
    LayerActions(CommandHost& host, QMenuBar* bar, QAction* importLayer);

    QMenu* LayersMenu = nullptr;
    QAction *RemoveLayer = nullptr, *CopyLayer = nullptr, *ReloadLayer = nullptr, *VLayer = nullptr,
            *HLayer = nullptr, *RotateLayer = nullptr, *SizeLayer = nullptr, *LReset = nullptr,
            *LayerOptions = nullptr;

public slots:
    void LDeleteClick();
    void LCopyClick();
    void LUpClick();
    void LDownClick();
    void ReloadLayerClick();
    void VLayerClick();
    void HLayerClick();
    void RotateLayerClick();
    void SizeLayerClick();
    void LResetClick();
    void LPropClick();

private:
    // "Layer Properties" of a text layer: the text designer edits it.
    void editTextLayer(int index);
    void layerChanged();
};

} // namespace corvane
