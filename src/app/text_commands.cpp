/*
 * Carries out the text layer commands on the document. A new text layer gets a fresh name, its
 * picture at the text canvas corner and its settings stored under that name; editing one again
 * replaces its picture, offset, settings and caption in place.
 */
#include "app/text_commands.h"

namespace corvane {

QString newTextLayerName(const Document& doc)
{
    // The loop has no upper bound and stops at the first number free in both places: with "Text1"
    // and "Text2" taken it returns "Text3".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Text%1").arg(n);
        bool used = doc.hasTextSettings(name);
        for (int i = 0; i < doc.layerCount() && !used; ++i)
            used = doc.DocumentLayers.layerName(i).compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

int addTextLayer(Document& doc, const Bitmap& picture, const TextLayerSettings& settings)
{
    const QString name = newTextLayerName(doc);
    const int index = doc.addLayer(picture, textCanvas(doc.layout()).topLeft(), 255, name, settings.Text, TextLayer);
    StoreTextLayer(doc.TextSettingsTree, name, settings, false);
    return index;
}

void replaceTextLayer(Document& doc, int index, const Bitmap& picture, const TextLayerSettings& settings)
{
    // An index outside the stack leaves the document unchanged.
    if (!doc.DocumentLayers.isValidIndex(index))
        return;
    doc.DocumentLayers.replaceBitmap(index, picture);
    doc.DocumentLayers.setLayerOffset(index, textCanvas(doc.layout()).topLeft());
    StoreTextLayer(doc.TextSettingsTree, doc.DocumentLayers.layerName(index), settings, true);
    doc.setEntryCaption(index, settings.Text);
}

const XmlElement* textLayerSettings(const Document& doc, int index)
{
    return doc.DocumentLayers.isValidIndex(index) ? doc.textSettings(doc.DocumentLayers.layerName(index)) : nullptr;
}

} // namespace corvane
