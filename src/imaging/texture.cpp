/*
 * Loads texture pictures and tiles them. Names ending in ".cvx" are read strictly as PNG data
 * through decodePng, and others go through Bitmap::load. TileFill repeats a tile across a bitmap
 * in parallel row bands, and TiledBitmap builds a tiled bitmap of a given size from it.
 * textureFilePath joins a folder and a name only after isSafeTextureName accepts the name.
 */
#include "imaging/texture.h"

#include "imaging/parallel.h"
#include "imaging/png_codec.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane {

Bitmap LoadTextureAsPng(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("\"%1\": the texture cannot be opened (%2)").arg(path, file.errorString());
        return {};
    }
    // PNG only: no guessing from the content or the name.
    const QByteArray data = file.readAll();
    // On failure the message is written only when error is non-null, and an empty bitmap is
    // returned.
    PngDecodeResult r = decodePng(data);
    if (r.status != PngDecodeStatus::Decoded) {
        if (error)
            *error = QStringLiteral("\"%1\": the texture is not a readable PNG picture (%2)").arg(path, r.problem);
        return {};
    }
    return std::move(r.bitmap);
}

Bitmap LoadTexture(const QString& path, QString* error)
{
    // The match is case-sensitive: ".CVX" goes through Bitmap::load.
    if (path.endsWith(QLatin1String(".cvx"), Qt::CaseSensitive))
        return LoadTextureAsPng(path, error);
    return Bitmap::load(path, error);
}

void TileFill(Bitmap& target, const Bitmap& tile)
{
    if (target.isEmpty() || tile.isEmpty())
        return;
    const int W = target.width(), tw = tile.width(), th = tile.height();
    target.row(0); // detach from shared copies before the rows are written in parallel
    parallelFor(target.height(), 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            // y % th repeats the tile vertically. x steps by tw and the last copy is clipped: W
            // 100 with tw 30 copies 30, 30, 30, 10.
            const Pixel* src = tile.row(y % th);
            Pixel* dst = target.row(y);
            for (int x = 0; x < W; x += tw)
                std::memcpy(dst + x, src, size_t(std::min(tw, W - x)) * sizeof(Pixel));
        }
    });
}

Bitmap TiledBitmap(const Bitmap& tile, int width, int height)
{
    // A tile of the asked size is its own tiling: shared, copied on write.
    if (!tile.isEmpty() && tile.width() == width && tile.height() == height)
        return tile;
    // With an empty tile, TileFill returns at once and out stays as constructed.
    Bitmap out(width, height);
    TileFill(out, tile);
    return out;
}

bool isSafeTextureName(const QString& name)
{
    // Rejects empty names, ".", and any name containing "..", including names like "a..b". The
    // loop below also rejects slashes, backslashes, colons and NUL.
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QChar(0))
            return false;
    return true;
}

QString textureFilePath(const QString& texturesFolder, const QString& name)
{
    if (!isSafeTextureName(name))
        return {};
    // A rejected name gives an empty string rather than a path.
    return QDir(texturesFolder).filePath(name);
}

} // namespace corvane
