/*
 * Adds generated pictures as new image layers through addGeneratedLayer, which places each one at
 * the layout's cover position.
 */
#include "app/generator_commands.h"

namespace corvane {

int addGeneratedLayer(Document& doc, const Bitmap& picture, const QString& name)
{
    // The name is passed twice, as the layer name and as the entry caption; 255 is full opacity,
    // and the entry is an ImageLayer that is checked.
    return doc.addLayer(picture, doc.layout().coverPosition, 255, name, name, ImageLayer, true);
}

int addWhiteBokeh(Document& doc, RandomGenerator& random)
{
    // The bokeh picture is made at the layout's cover size, so placed at coverPosition it spans
    // the cover area.
    return addGeneratedLayer(doc, WhiteBokeh(random, doc.layout().coverSize), kWhiteBokehName);
}

int addRandomColorBokeh(Document& doc, RandomGenerator& random)
{
    return addGeneratedLayer(doc, RandomColorBokeh(random, doc.layout().coverSize), kColorBokehName);
}

int addAdvancedBokeh(Document& doc, const Bitmap& flattened)
{
    const int index = addGeneratedLayer(doc, flattened, kAdvancedBokehName);
    return index;
}

int addPolkaDot(Document& doc, const Bitmap& pattern) { return addGeneratedLayer(doc, pattern, kPolkaDotName); }

} // namespace corvane
