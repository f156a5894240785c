// corvane-cli render, info and convert: templates without the window.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "app/document.h"
#include "app/export.h"
#include "app/layout_commands.h"
#include "app/preview.h"
#include "app/qr_commands.h"
#include "app/template_io.h"

#include <QFileInfo>

#include <vector>

namespace corvane::cli {

namespace {

// --convert yes|no: the answer to the Facebook question (default yes).
bool takeConvert(ArgReader& r)
{
    // An absent option means yes; "YES" or "No" are matched after lower-casing, and anything else
    // is a usage error.
    const auto v = r.takeOption(QStringLiteral("--convert"));
    if (!v)
        return true;
    const QString a = v->toLower();
    if (a == QLatin1String("yes"))
        return true;
    if (a == QLatin1String("no"))
        return false;
    throw UsageError(QStringLiteral("--convert: \"%1\" is neither yes nor no").arg(*v));
}

// A TemplateError is reported by cli::run as a failure, with its message.
// The document takes the template's own layout; with `layout` it is then
// converted to that one (as "Change Layout..." does).
TemplateOpened openTemplate(Document& document, const QString& path, bool convert,
                            const ProfileLayout* layout = nullptr)
{
    // The callback answers the conversion question with `convert` and ignores both strings it is
    // passed.
    const TemplateOpened opened =
        OpenTemplate(document, path, [convert](const QString&, const QString&) { return convert; });
    // The layout change comes after opening, so the template is first read in its own layout.
    if (layout)
        changeLayout(document, *layout);
    return opened;
}

// Icons other than the four named kinds are shown with their number, e.g. "image(icon 7)".
QString kindName(const LayerEntry& e)
{
    switch (e.icon) {
    case DeletedLayer:
        return QStringLiteral("deleted");
    case TextLayer:
        return QStringLiteral("text");
    case ImageLayer:
        return QStringLiteral("image");
    case CoverLayer:
        return QStringLiteral("cover");
    default:
        return QStringLiteral("image(icon %1)").arg(e.icon);
    }
}

// Collects up to four outputs and checks every path with `exportWriterError` before the template
// is opened. It then writes each output in turn and reports its size and any JPEG quality.
int render(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const bool convert = takeConvert(r);
    const ProfileLayout* layout = takeLayoutOption(r);
    // Header and avatars go through the export (the page's upload limits);
    // the preview is written as it is.
    struct Output {
        // `what` labels the report line; an empty `kind` marks the preview, which bypasses the
        // export.
        const char* what;
        QString path;
        QString kind;
    };
    std::vector<Output> outputs;
    // Outputs are written in this fixed order (header, avatar, round avatar, preview), not in
    // command-line order.
    if (const auto p = r.takeOption(QStringLiteral("--cover")))
        outputs.push_back({"header", *p, kExportCover});
    if (const auto p = r.takeOption(QStringLiteral("--avatar")))
        outputs.push_back({"avatar", *p, kExportAvatar});
    if (const auto p = r.takeOption(QStringLiteral("--round-avatar")))
        outputs.push_back({"round avatar", *p, kExportRoundAvatar});
    if (const auto p = r.takeOption(QStringLiteral("--preview")))
        outputs.push_back({"preview", *p, QString()});
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("one template file is needed"));
    if (outputs.empty())
        throw UsageError(QStringLiteral("nothing to write: give --cover, --avatar, --round-avatar and/or --preview"));

    // Refuse a file name no picture writer takes before anything is written.
    for (const Output& o : outputs)
        if (const QString error = exportWriterError(o.path); !error.isEmpty())
            throw Failure(error);

    Document document;
    openTemplate(document, pos.first(), convert, layout);
    for (const Output& o : outputs) {
        QString error;
        LimitedWrite report;
        QSize size;
        QString written;
        if (o.kind.isEmpty()) {
            const Bitmap picture = composePreview(document);
            size = picture.size();
            written = writeExportPicture(picture, o.path, &error);
        } else {
            // The size reported is the layout's header size or the exported avatar's size, not a
            // size read back from the written file.
            size = o.kind == kExportCover ? document.layout().headerSize() : exportedAvatar(document).size();
            written = exportDocument(document, o.kind, o.path, &error, &report);
        }
        // An empty returned path means the write failed, and `error` gives the reason.
        if (written.isEmpty())
            throw Failure(error);
        io.out << "wrote " << o.what << " " << written << " (" << size.width() << "x" << size.height();
        // Quality is reported only when the export set a positive JPEG quality in `report`.
        if (report.quality > 0)
            io.out << ", JPEG quality " << report.quality;
        io.out << ")\n";
    }
    return kExitOk;
}

// Opens one template and prints its layout, Facebook status, one tab-separated line per layer and
// the avatar. It then prints the stored settings of each text layer and of each QR layer.
int info(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const bool convert = takeConvert(r);
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("one template file is needed"));
    Document d;
    const TemplateOpened opened = openTemplate(d, pos.first(), convert);

    io.out << "template: " << QFileInfo(pos.first()).fileName() << "\n";
    io.out << "layout: " << d.layout().idName() << " (\"" << d.layout().displayName() << "\")\n";
    // This line appears only for templates `OpenTemplate` flagged as made for Facebook.
    if (opened.facebook)
        io.out << "made for Facebook: " << (opened.converted ? "converted" : "not converted") << "\n";
    io.out << "layers: " << d.layerCount() << "\n";
    io.out << "index\tname\tcaption\tkind\tposition\tsize\topacity\tvisible\n";
    QStringList textLayers;
    for (int i = 0; i < d.layerCount(); ++i) {
        const LayeredBitmap& s = d.DocumentLayers;
        const LayerEntry& e = d.entry(i);
        const QSize size = s.layerBitmap(i).size();
        io.out << i << "\t" << s.layerName(i) << "\t" << e.caption << "\t" << kindName(e) << "\t"
               << positionText(s.layerOffset(i)) << "\t" << size.width() << "x" << size.height() << "\t"
               << s.layerOpacity(i) << "\t" << (s.layerVisible(i) ? "yes" : "no") << "\n";
        // Text layer names are collected so their settings can be listed after the table.
        if (e.icon == TextLayer)
            textLayers << s.layerName(i);
    }
    if (opened.avatarRead)
        io.out << "avatar: present (" << d.AvatarImage.width() << "x" << d.AvatarImage.height() << ")\n";
    else
        io.out << "avatar: none\n";
    io.out << "text layers: " << (textLayers.isEmpty() ? QStringLiteral("none") : textLayers.join(QStringLiteral(", ")))
           << "\n";
    // Each text layer's stored settings, one key a line as stored (line
    // breaks in values shown as \r and \n).
    for (const QString& name : textLayers) {
        const XmlElement* e = d.textSettings(name);
        io.out << "text settings of " << name << ":" << (e ? "" : " none") << "\n";
        // A text layer without stored settings prints "none" and is skipped.
        if (!e)
            continue;
        for (const XmlElement& key : e->children) {
            QString value = key.text();
            // Line breaks are escaped so each key stays on one line: "a" CR LF "b" prints as
            // a\r\nb.
            value.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            io.out << "  " << QString::fromUtf8(key.name) << "=" << value << "\n";
        }
    }
    // QR layers (only when there are any): their settings, one a line.
    for (int i = 0; i < d.layerCount(); ++i) {
        const QrCodeSettings* q = qrCodeOf(d, i);
        // `qrCodeOf` gives null for layers that are not QR codes, so templates without QR layers
        // print nothing here.
        if (!q)
            continue;
        QString text = q->text;
        text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        io.out << "qr code of " << d.DocumentLayers.layerName(i) << ":\n"
               << "  text=" << text << "\n"
               << "  ecc=" << qrErrorLevelName(q->errorLevel) << " micro=" << (q->micro ? "yes" : "no")
               << " module=" << q->moduleSize << " quiet zone="
               << (q->quietZone == kStandardQuietZone ? QStringLiteral("standard") : QString::number(q->quietZone))
               << " dark=" << xmlColor(q->dark) << " light=" << xmlColor(q->light)
               << " rounded=" << (q->rounded ? "yes" : "no") << "\n";
    }
    return kExitOk;
}

// Opens the input with the conversion answer and optional layout, then saves it as a template. The
// output name, as `templateFileName` returns it, must end in `kTemplateExtension` in any case;
// this is checked before the input is read.
int convert(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const bool answer = takeConvert(r);
    const ProfileLayout* layout = takeLayoutOption(r);
    const QStringList pos = r.positionals();
    if (pos.size() != 2)
        throw UsageError(QStringLiteral("an input template and an output file are needed"));
    const QString out = templateFileName(pos[1]);
    if (QFileInfo(out).suffix().compare(kTemplateExtension, Qt::CaseInsensitive) != 0)
        throw UsageError(QStringLiteral("\"%1\": templates are written as .%2 files").arg(out, kTemplateExtension));
    Document d;
    openTemplate(d, pos[0], answer, layout);
    SaveTemplate(d, out);
    // The report gives the layer count of the document as saved.
    io.out << "wrote " << out << " (" << d.layerCount() << " layers)\n";
    return kExitOk;
}

// Registers the "render", "info" and "convert" commands with their usage text, handler and
// description.
const Registrar regRender("render",
                          "render TEMPLATE [--cover OUT] [--avatar OUT] [--round-avatar OUT] [--preview OUT] "
                          "[--convert yes|no] [--layout classic|x|linkedin]",
                          &render,
    "Writes the header, avatar, round avatar preview and/or mock-up preview of a template, in its own layout "
    "or converted to the one given.");
const Registrar regInfo("info", "info TEMPLATE [--convert yes|no]", &info,
    "Prints a template's layers, avatar, text and QR code settings.");
const Registrar regConvert("convert",
                           "convert IN.cvt|IN.cvl OUT.cvt [--convert yes|no] [--layout classic|x|linkedin]", &convert,
    "Saves a template (a Facebook one converted, or converted to another layout) as a .cvt template.");

} // namespace

} // namespace corvane::cli
