// corvane-cli thumbnail: the small picture file managers show for a template.
#include "cli/cli.h"

#include "app/document.h"
#include "app/preview.h"
#include "app/template_io.h"

#include <QImage>

namespace corvane::cli {

namespace {

constexpr int kDefaultThumbnailSize = 256;
constexpr int kMaxThumbnailSize = 4096;

int thumbnail(const QStringList& args, Io& io)
{
    ArgReader r(args);
    int size = kDefaultThumbnailSize;
    if (const auto v = r.takeOption(QStringLiteral("-s")))
        size = parseInt(*v, QStringLiteral("-s"), 1, kMaxThumbnailSize);
    else if (const auto s = r.takeOption(QStringLiteral("--size")))
        size = parseInt(*s, QStringLiteral("--size"), 1, kMaxThumbnailSize);
    const QStringList pos = r.positionals();
    if (pos.size() != 2)
        throw UsageError(QStringLiteral("a template and an output file are needed"));

    // Opened as render opens it: the same checks and picture budget, a
    // Facebook template converted.
    Document document;
    OpenTemplate(document, pos[0], [](const QString&, const QString&) { return true; });
    // The profile mock-up, fitted into size x size and never enlarged.
    const Bitmap preview = composePreview(document);
    QImage image = preview.image();
    if (image.width() > size || image.height() > size)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return writePicture(Bitmap(std::move(image)), pos[1], io);
}

const Registrar regThumbnail("thumbnail", "thumbnail [-s SIZE] TEMPLATE OUT.png", &thumbnail,
                             "The template's profile mock-up fitted into SIZE x SIZE pixels (256 by default), "
                             "as file managers show it.");

} // namespace

} // namespace corvane::cli
