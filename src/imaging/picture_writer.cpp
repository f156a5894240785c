/*
 * Decides by extension whether a written picture keeps its alpha. Pictures without it are laid
 * over opaque white through a two-layer stack, flattened into one, before Bitmap::save writes
 * them; an empty picture is saved as it is.
 */
#include "imaging/picture_writer.h"

#include "imaging/layered_bitmap.h"

#include <QFileInfo>

namespace corvane {

bool keepsTransparency(const QString& path)
{
    static const QStringList withAlpha = {QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                          QStringLiteral("webp"), QStringLiteral("ico"), QStringLiteral("cur")};
    return withAlpha.contains(QFileInfo(path).suffix().toLower());
}

Bitmap overWhite(const Bitmap& picture)
{
    LayeredBitmap stack(picture.width(), picture.height());
    stack.addLayer(Bitmap(picture.width(), picture.height(), Pixel(255, 255, 255)));
    stack.addLayer(picture);
    return FlattenStack(stack);
}

bool writePictureFile(const Bitmap& picture, const QString& path, QString* error)
{
    if (keepsTransparency(path) || picture.isEmpty())
        return picture.save(path, error);
    return overWhite(picture).save(path, error);
}

} // namespace corvane
