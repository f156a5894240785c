#pragma once

// What the "Render" generators of the main window do to the document. The
// window asks the user (the designers' dialogs), calls these and refreshes
// the layer list and the preview.

#include "app/document.h"
#include "imaging/bokeh.h"

#include <QString>

namespace corvane {

// List names of the generated layers.
inline const QString kWhiteBokehName = QStringLiteral("White Bokeh");
inline const QString kColorBokehName = QStringLiteral("Color Bokeh");
inline const QString kAdvancedBokehName = QStringLiteral("Advanced Bokeh");
inline const QString kPolkaDotName = QStringLiteral("Polka Dot");

// Appends `picture` as a new top image layer at the cover position: opacity
// 255, the default blend mode, visible, its entry captioned `name`, icon
// ImageLayer, checked. Returns the new index.
int addGeneratedLayer(Document& doc, const Bitmap& picture, const QString& name);

// "White Bokeh" and "Random Color Bokeh": three scattered passes in one
// colour, the size of the layout's cover. Return the new layer's index.
int addWhiteBokeh(Document& doc, RandomGenerator& random);
int addRandomColorBokeh(Document& doc, RandomGenerator& random);

// "Advanced Bokeh" confirmed: the designer's flattened stack.
int addAdvancedBokeh(Document& doc, const Bitmap& flattened);

// "Polka Dot" confirmed: the dialog's pattern.
int addPolkaDot(Document& doc, const Bitmap& pattern);

} // namespace corvane
