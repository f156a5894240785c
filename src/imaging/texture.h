#pragma once

#include "imaging/bitmap.h"

#include <QString>

namespace corvane {

// Texture files: a ".cvx" file is a PNG picture under another extension, any
// size, alpha allowed.

// Reads a texture. A name ending exactly in ".cvx" (lower case) is decoded as
// PNG whatever its content claims; any other name goes to the general picture
// loader. On failure returns an empty bitmap and a message naming the file.
Bitmap LoadTexture(const QString& path, QString* error = nullptr);

// Reads a ".cvx" texture as PNG regardless of its name (the text designer
// finds textures by name in the "Textures" folder).
Bitmap LoadTextureAsPng(const QString& path, QString* error = nullptr);

// Sets every pixel (x, y) of target to tile's pixel (x mod width, y mod
// height): the tile repeats from the top-left corner, copied as is, alpha
// included. An empty tile leaves target unchanged.
void TileFill(Bitmap& target, const Bitmap& tile);

// A new width x height picture filled with the tile.
Bitmap TiledBitmap(const Bitmap& tile, int width, int height);

// A texture name (the "Texture" of a text layer, as a template or a script
// gives it) is a file name inside the textures folder and nothing else: the
// full path of that file, or an empty string (refused) when the name is
// empty, has a folder part ("/", "\\", ":", "..") or is ".".
bool isSafeTextureName(const QString& name);
QString textureFilePath(const QString& texturesFolder, const QString& name);

} // namespace corvane
