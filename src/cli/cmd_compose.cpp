// corvane-cli compose, gamma and sample: the composition core from the command line.
#include "cli/cli.h"

#include "imaging/bitmap.h"
#include "imaging/gamma.h"
#include "imaging/layered_bitmap.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRadialGradient>

namespace corvane::cli {

namespace {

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
    if (parts.size() < 2 || parts.size() > 4 || l.file.isEmpty())
        throw UsageError(QStringLiteral("\"%1\" is not FILE[@X,Y[,OPACITY[,MODE]]]").arg(text));
    l.offset = QPoint(parseInt(parts[0], QStringLiteral("layer X"), -1000000, 1000000),
                      parseInt(parts[1], QStringLiteral("layer Y"), -1000000, 1000000));
    if (parts.size() >= 3)
        l.opacity = parseInt(parts[2], QStringLiteral("layer opacity"), 0, 255);
    if (parts.size() >= 4) {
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
    const QSize size = sizeText ? parseSize(*sizeText) : QSize(550, 350);
    const QStringList pos = r.positionals();
    if (pos.size() < 2)
        throw UsageError(QStringLiteral("an output file and at least one layer are needed"));
    const QString out = pos.first();
    std::vector<LayerArg> layers;
    for (const QString& p : pos.mid(1))
        layers.push_back(parseLayer(p));

    LayeredBitmap stack(size.width(), size.height());
    for (const LayerArg& l : layers) {
        QString error;
        const Bitmap b = Bitmap::load(l.file, &error);
        if (b.isEmpty())
            throw Failure(error);
        const int i = stack.addLayer(b, l.offset, l.opacity, QFileInfo(l.file).completeBaseName());
        stack.setBlendOperation(i, l.op);
    }
    Bitmap result;
    if (draw) {
        result = Bitmap(size.width(), size.height());
        DrawStack(stack, result, 0, 0);
    } else {
        result = FlattenStack(stack);
    }
    QString error;
    if (!result.save(out, &error))
        throw Failure(error);
    io.out << "wrote " << out << " (" << size.width() << "x" << size.height() << ", " << layers.size() << " layers)\n";
    return kExitOk;
}

int printGamma(const QStringList& args, Io& io)
{
    if (!ArgReader(args).positionals().isEmpty())
        throw UsageError(QStringLiteral("gamma takes no arguments"));
    const GammaTables& g = gamma();
    QString text;
    text.reserve(400000);
    for (uint16_t e : g.E)
        text += QString::number(e) + QLatin1Char('\n');
    for (uint8_t c : g.C)
        text += QString::number(c) + QLatin1Char('\n');
    io.out << text;
    return kExitOk;
}

// A small sample stack drawn by code: a sky gradient, a sun and a
// half-transparent band, flattened into OUTDIR/sample.png.
int sample(const QStringList& args, Io& io)
{
    const QStringList pos = ArgReader(args).positionals();
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("an output folder is needed"));
    if (!QDir().mkpath(pos.first()))
        throw Failure(QStringLiteral("\"%1\": the folder cannot be created").arg(pos.first()));
    Bitmap sky(520, 260);
    {
        QPainter p(&sky.image());
        QLinearGradient g(0, 0, 0, 260);
        g.setColorAt(0, QColor(32, 64, 160));
        g.setColorAt(1, QColor(250, 170, 90));
        p.fillRect(sky.image().rect(), g);
    }
    Bitmap sun(160, 160);
    {
        QPainter p(&sun.image());
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(80, 80, 80);
        g.setColorAt(0, QColor(255, 250, 200, 255));
        g.setColorAt(0.5, QColor(255, 220, 120, 200));
        g.setColorAt(1, QColor(255, 200, 100, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(0, 0, 160, 160);
    }
    Bitmap band(520, 60, Pixel(20, 30, 40, 140));
    LayeredBitmap stack(550, 350);
    stack.addLayer(sky, QPoint(16, 21), 255, QStringLiteral("Cover Photo"));
    stack.addLayer(sun, QPoint(300, 40), 255, QStringLiteral("Sun"));
    stack.addLayer(band, QPoint(16, 221), 200, QStringLiteral("Band"));
    const Bitmap header = FlattenStack(stack, QRect(16, 21, 520, 260));
    const QString out = QDir(pos.first()).filePath(QStringLiteral("sample.png"));
    QString error;
    if (!header.save(out, &error))
        throw Failure(error);
    io.out << "Sample header written to " << QFileInfo(out).absoluteFilePath() << "\n";
    return kExitOk;
}

const Registrar regCompose("compose", "compose OUT.png [--size WxH] [--draw] FILE[@X,Y[,OPACITY[,MODE]]]...", &compose);
const Registrar regGamma("gamma", "gamma", &printGamma);
const Registrar regSample("sample", "sample OUTDIR", &sample);

} // namespace

} // namespace corvane::cli
