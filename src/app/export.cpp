#include "app/export.h"

namespace corvane {

Bitmap exportedHeader(const Document& document)
{
    return FlattenStack(document.DocumentLayers, document.layout().exportedHeader);
}

QString exportDocument(const Document& document, const QString& kind, const QString& path, QString* error)
{
    if (kind == QLatin1String("Cover"))
        return writeExportPicture(exportedHeader(document), path, error);
    if (kind == QLatin1String("Avatar"))
        return writeExportPicture(exportedAvatar(document), path, error);
    if (error)
        *error = QStringLiteral("unknown export kind \"%1\"").arg(kind);
    return {};
}

} // namespace corvane
