/*
 * Chooses how a picture reaches a file from its extension. A name without one gets .png, and only
 * png, bmp, jpg and jpeg pass exportWriterError. Formats that hold no alpha get the picture
 * composed over white through a two-layer stack first. writeExportPicture runs these steps in that
 * order and returns the name actually written.
 */
#include "imaging/picture_export.h"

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
    // An empty picture goes straight to save, with no composing over a zero-size stack.
    if (keepsTransparency(path) || picture.isEmpty())
        return picture.save(path, error);
    return overWhite(picture).save(path, error);
}


QString exportFileName(const QString& path)
{
    const QFileInfo info(path);
    // "photo" becomes "photo.png". "photo." and a path ending in a separator (empty file name)
    // stay unchanged, and then fail exportWriterError with an empty extension.
    if (!info.fileName().isEmpty() && info.suffix().isEmpty() && !info.fileName().endsWith(QLatin1Char('.')))
        return path + QStringLiteral(".png");
    return path;
}

QString exportWriterError(const QString& path)
{
    const QString target = exportFileName(path);
    const QString ext = QFileInfo(target).suffix().toLower();
    static const QStringList writable = {QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("jpg"),
                                         QStringLiteral("jpeg")};
    if (writable.contains(ext))
        return {};
    return QStringLiteral("\"%1\" cannot be written: there is no picture writer for \".%2\" files "
                          "(use .png, .bmp or .jpg)")
        .arg(target, ext);
}

QString writeExportPicture(const Bitmap& picture, const QString& path, QString* error)
{
    const QString target = exportFileName(path);
    if (const QString e = exportWriterError(target); !e.isEmpty()) {
        if (error)
            *error = e;
        return {};
    }
    if (!writePictureFile(picture, target, error))
        return {};
    return target;
}

} // namespace corvane
