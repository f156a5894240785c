// corvane-cli compose, gamma and sample: the composition core from the command line,
// and a sample template rendered headless.
#include "cli/cli.h"
#include "cli/layout_option.h"

#include "app/document.h"
#include "app/export.h"
#include "app/preview.h"
#include "app/template_io.h"

#include "imaging/bitmap.h"
#include "imaging/gamma.h"
#include "imaging/layered_bitmap.h"
#include "imaging/picture_ops.h"
#include "imaging/picture_export.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace corvane::cli {

namespace {

// One layer argument; by default it sits at (0, 0), fully opaque, with the Normal blend mode.
struct LayerArg {
    QString file;
    QPoint offset;
    int opacity = 255;
    BlendOperation op = BlendOperation::Normal;
};

// FILE[@X,Y[,OPACITY[,MODE]]]
LayerArg parseLayer(const QString& text)
{
    LayerArg l;
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at < 0) {
        l.file = text;
        return l;
    }
    l.file = text.left(at);
    const QStringList parts = text.mid(at + 1).split(QLatin1Char(','));
    // The placement must have two to four parts, and there must be a file name before the "@".
    if (parts.size() < 2 || parts.size() > 4 || l.file.isEmpty())
        throw UsageError(QStringLiteral("\"%1\" is not FILE[@X,Y[,OPACITY[,MODE]]]").arg(text));
    l.offset = QPoint(parseInt(parts[0], QStringLiteral("layer X"), -1000000, 1000000),
                      parseInt(parts[1], QStringLiteral("layer Y"), -1000000, 1000000));
    if (parts.size() >= 3)
        l.opacity = parseInt(parts[2], QStringLiteral("layer opacity"), 0, 255);
    if (parts.size() >= 4) {
        // The mode is matched by its caption; an unknown one lists all captions in the error.
        const auto op = blendOperationFromCaption(parts[3]);
        if (!op)
            throw UsageError(QStringLiteral("\"%1\" is not a blend mode (%2)")
                                 .arg(parts[3], blendOperationCaptions().join(QStringLiteral(", "))));
        l.op = *op;
    }
    return l;
}

int compose(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const bool draw = r.takeFlag(QStringLiteral("--draw"));
    const auto sizeText = r.takeOption(QStringLiteral("--size"));
    // Without --size the canvas is kTwitterLayout.preview.
    const QSize size = sizeText ? parseSize(*sizeText) : kTwitterLayout.preview;
    const QStringList pos = r.positionals();
    // The first positional is the output; the rest are layers, added in command-line order.
    if (pos.size() < 2)
        throw UsageError(QStringLiteral("an output file and at least one layer are needed"));
    const QString out = pos.first();
    std::vector<LayerArg> layers;
    for (const QString& p : pos.mid(1))
        layers.push_back(parseLayer(p));

    LayeredBitmap stack(size.width(), size.height());
    for (const LayerArg& l : layers) {
        // Each layer is named after its file's base name; an unreadable file is a Failure from
        // loadPicture.
        const int i = stack.addLayer(loadPicture(l.file), l.offset, l.opacity, QFileInfo(l.file).completeBaseName());
        stack.setBlendOperation(i, l.op);
    }
    Bitmap result;
    // With --draw the stack is drawn onto a new bitmap of the canvas size at (0, 0); otherwise
    // FlattenStack makes the result.
    if (draw) {
        result = Bitmap(size.width(), size.height());
        DrawStack(stack, result, 0, 0);
    } else {
        result = FlattenStack(stack);
    }
    QString error;
    if (!writePictureFile(result, out, &error))
        throw Failure(error);
    // The message gives the canvas size from --size or its default, together with the number of
    // layers.
    io.out << "wrote " << out << " (" << size.width() << "x" << size.height() << ", " << layers.size() << " layers)\n";
    return kExitOk;
}

int printGamma(const QStringList& args, Io& io)
{
    // Any argument is rejected; an option-like one is already rejected inside positionals() as an
    // unknown option.
    if (!ArgReader(args).positionals().isEmpty())
        throw UsageError(QStringLiteral("gamma takes no arguments"));
    const GammaTables& g = gamma();
    QString text;
    // Reserving room up front keeps the string from growing again and again while the numbers are
    // appended.
    text.reserve(400000);
    // The E table is printed first, then C, one number a line.
    for (uint16_t e : g.E)
        text += QString::number(e) + QLatin1Char('\n');
    for (uint8_t c : g.C)
        text += QString::number(c) + QLatin1Char('\n');
    io.out << text;
    return kExitOk;
}

// A sample document drawn by code: a sky gradient as the cover photo, a sun,
// a half-transparent band and a few soft discs, with an avatar cut from the
// header. It is saved as OUTDIR/sample.cvt, opened again from there and its
// header, avatar and mock-up preview are written beside it. With another
// layout the same scene is drawn at that header's scale.
int sample(const QStringList& args, Io& io)
{
    ArgReader r(args);
    const ProfileLayout& chosen = takeLayout(r);
    const QStringList pos = r.positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("an output folder is needed"));
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(pos.first()))
        throw Failure(QStringLiteral("\"%1\": the folder cannot be created").arg(pos.first()));
    const QDir outDir(pos.first());

    Document doc(chosen);
    const ProfileLayout& layout = doc.layout();
    const QSize header = layout.coverSize;
    const QPoint at = layout.coverPosition;
    // The scene is laid out for a 520 pixel wide header.
    const double f = header.width() / 520.0;
    const auto s = [f](int v) { return int(std::lround(v * f)); };
    Bitmap sky(header.width(), header.height());
    {
        QPainter p(&sky.image());
        QLinearGradient g(0, 0, 0, header.height());
        g.setColorAt(0, QColor(32, 64, 160));
        g.setColorAt(1, QColor(250, 170, 90));
        p.fillRect(sky.image().rect(), g);
    }
    doc.setCover(sky);
    Bitmap sun(s(160), s(160));
    {
        QPainter p(&sun.image());
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(s(80), s(80), s(80));
        g.setColorAt(0, QColor(255, 250, 200, 255));
        g.setColorAt(0.5, QColor(255, 220, 120, 200));
        g.setColorAt(1, QColor(255, 200, 100, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(0, 0, s(160), s(160));
    }
    // Layer positions are in document coordinates, so each is offset by the cover position; the
    // sun's corner sits at (284, 19) on the 520-pixel scale.
    doc.addLayer(sun, at + QPoint(s(300 - 16), s(40 - 21)), 255, QStringLiteral("Sun"), QStringLiteral("Sun"), ImageLayer);
    // The band covers the bottom s(60) rows, in a colour of alpha 140 on a layer of opacity 200.
    doc.addLayer(Bitmap(header.width(), s(60), Pixel(20, 30, 40, 140)), at + QPoint(0, header.height() - s(60)), 200,
                 QStringLiteral("Band"), QStringLiteral("Band"), ImageLayer);
    Bitmap discs(header.width(), header.height());
    {
        QPainter p(&discs.image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Each entry is {x, y, radius} on the 520-pixel scale.
        const int spots[][3] = {{40, 60, 18}, {110, 150, 26}, {190, 40, 12}, {420, 190, 22}, {470, 70, 16}};
        for (const auto& spot : spots) {
            QRadialGradient g(s(spot[0]), s(spot[1]), s(spot[2]));
            g.setColorAt(0, QColor(255, 255, 255, 150));
            g.setColorAt(1, QColor(255, 255, 255, 0));
            p.setBrush(g);
            p.drawEllipse(QPoint(s(spot[0]), s(spot[1])), s(spot[2]), s(spot[2]));
        }
    }
    doc.addLayer(discs, at, 255, QStringLiteral("Bokeh"), QStringLiteral("Bokeh"), ImageLayer);
    // The avatar: a disc with a ring, cut from the header behind it.
    Bitmap avatar = doc.flatten().copy(doc.layout().avatar);
    if (avatar.size() != layout.avatarSize())
        avatar = resampleFine(avatar, layout.avatarSize());
    {
        // The ring is laid out for a 73-pixel avatar: 10.5 + 52 / 2 = 36.5 = 73 / 2, so it is
        // centred at any scale.
        const double a = layout.avatarSize().width() / 73.0;
        QPainter p(&avatar.image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255), 4 * a));
        p.setBrush(QColor(40, 120, 200));
        p.drawEllipse(QRectF(10.5 * a, 10.5 * a, 52 * a, 52 * a));
    }
    doc.setAvatar(avatar);

    const QString templatePath = outDir.filePath(QStringLiteral("sample.cvt"));
    Document opened;
    // Saving and opening again makes the outputs show what the file holds; a TemplateError becomes
    // a Failure, so the exit code is 1.
    try {
        SaveTemplate(doc, templatePath);
        OpenTemplate(opened, templatePath);
    } catch (const TemplateError& e) {
        throw Failure(e.message());
    }
    // All three pictures come from the reopened document.
    const struct {
        const char* what;
        const char* file;
        Bitmap picture;
    } outputs[] = {
        {"header", "sample.png", exportedHeader(opened)},
        {"avatar", "sample-avatar.png", exportedAvatar(opened)},
        {"preview", "sample-preview.png", composePreview(opened)},
    };
    io.out << "Sample template written to " << QFileInfo(templatePath).absoluteFilePath() << "\n";
    for (const auto& o : outputs) {
        const QString out = outDir.filePath(QString::fromLatin1(o.file));
        QString error;
        // An empty result means the write failed.
        if (writeExportPicture(o.picture, out, &error).isEmpty())
            throw Failure(error);
        io.out << "Sample " << o.what << " written to "
               << QFileInfo(out).absoluteFilePath() << "\n";
    }
    return kExitOk;
}

// Registered at static initialisation, like the other commands.
const Registrar regCompose("compose", "compose OUT.png [--size WxH] [--draw] FILE[@X,Y[,OPACITY[,MODE]]]...", &compose,
    "Composes picture files as layers (placed, with opacity and blend mode) into one picture.");
const Registrar regGamma("gamma", "gamma", &printGamma,
    "Prints the gamma tables the blend modes use, one number a line.");
const Registrar regSample("sample", "sample OUTDIR [--layout classic|x|linkedin]", &sample,
    "Draws a sample document, saves it as OUTDIR/sample.cvt and renders it from there.");

} // namespace

} // namespace corvane::cli
