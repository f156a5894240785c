#pragma once

// What the text layer commands do to the document: a text layer made by the
// text designer, one edited again, and the names new text layers get. A text
// layer's picture is the designer's flattened overlay (the text already at
// its place) at the corner of the layout's text canvas ((0, 0) for the
// classic layout, the header's corner for the others); its settings element in the text settings tree is
// named after its stack name.

#include "app/document.h"
#include "designers/text_layer.h"

#include <QString>

namespace corvane {

// "Text" followed by the smallest number from 1 that is neither a layer's
// name nor the name of an element of the text settings tree (ASCII letter
// case ignored, as lookups compare): unique in the document, never the name
// of a stale element left by a removed layer, and a valid XML element name.
QString newTextLayerName(const Document& doc);

// A new text layer on top: `picture` at the text canvas's corner, opacity 255, shown, named
// newTextLayerName(), its entry captioned with the text and of kind
// TextLayer; `settings` are stored under its name. Returns its index.
int addTextLayer(Document& doc, const Bitmap& picture, const TextLayerSettings& settings);

// A text layer confirmed in the designer again: its picture becomes
// `picture` at the text canvas's corner, its settings element is replaced, its caption becomes
// the text. Visibility is left to the caller.
void replaceTextLayer(Document& doc, int index, const Bitmap& picture, const TextLayerSettings& settings);

// The settings element of a layer (by its stack name), or null.
const XmlElement* textLayerSettings(const Document& doc, int index);

} // namespace corvane
