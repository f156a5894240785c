// Draws the starting-point templates of the X and LinkedIn layouts into
// data/Templates: a photo-like scene with text, a bokeh design with a social
// button, and a minimal one with a QR code, for each page. Run by hand when
// one of them changes:
//   cmake --build BUILD --target make_templates
//   QT_QPA_PLATFORM=offscreen BUILD/bin/make_templates data
#include "app/cover_commands.h"
#include "app/document.h"
#include "app/generator_commands.h"
#include "app/qr_commands.h"
#include "app/template_io.h"
#include "app/text_commands.h"
#include "designers/social_button.h"
#include "designers/text_layer.h"
#include "designers/text_picture.h"
#include "imaging/bokeh.h"
#include "imaging/picture_ops.h"
#include "imaging/profile_layout.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

using namespace corvane;

namespace {

// The designs are laid out for a 520 x 260 header and stretched to the page's:
// places across by its width, places down by its height, sizes by the smaller
// of the two.
struct Scene {
    Document& doc;
    const ProfileLayout& layout;

    double fx() const { return layout.coverSize.width() / 520.0; }
    double fy() const { return layout.coverSize.height() / 260.0; }
    int x(double v) const { return int(std::lround(v * fx())); }
    int y(double v) const { return int(std::lround(v * fy())); }
    int s(double v) const { return int(std::lround(v * std::min(fx(), fy()))); }
    QSize header() const { return layout.coverSize; }
    QPoint at(double px, double py) const { return layout.coverPosition + QPoint(x(px), y(py)); }
};

Bitmap painted(QSize size, const std::function<void(QPainter&)>& paint)
{
    Bitmap b(size.width(), size.height());
    QPainter p(&b.image());
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return b;
}

void addText(Scene& c, const QString& text, int size, Pixel color, QPoint offset, TextAlign align, bool bold)
{
    TextDesign d;
    d.Text = text;
    d.TexSize = c.s(size);
    d.Bold = bold;
    d.Align = align;
    d.Fill = int(FillKind::Solid);
    d.TexColor = color;
    d.Shadow = true;
    d.ShadowColor = Pixel(0, 0, 0);
    d.SAlpha = 110;
    d.BlurSize = std::max(2, c.s(3));
    d.SX = d.SY = std::max(1, c.s(1));
    d.TX = offset.x();
    d.TY = offset.y();
    // The designer's canvas is the header; the layer lies on it.
    const QSize canvas = c.header();
    const int index = addTextLayer(c.doc, RenderTextPicture(d, MakeTextFill(d, canvas), canvas), CommitTextSettings(d));
    c.doc.DocumentLayers.setLayerOffset(index, c.layout.coverPosition);
}

// A sky at dusk over layered hills, a low sun, a name and a line of words.
void sunset(Scene& c)
{
    const QSize h = c.header();
    c.doc.setCover(painted(h, [&](QPainter& p) {
        QLinearGradient sky(0, 0, 0, h.height());
        sky.setColorAt(0, QColor(28, 44, 110));
        sky.setColorAt(0.55, QColor(196, 104, 120));
        sky.setColorAt(1, QColor(252, 186, 110));
        p.fillRect(QRect(QPoint(0, 0), h), sky);
    }));
    c.doc.addLayer(painted(QSize(c.s(200), c.s(200)), [&](QPainter& p) {
                       QRadialGradient g(c.s(100), c.s(100), c.s(100));
                       g.setColorAt(0, QColor(255, 246, 210, 255));
                       g.setColorAt(0.35, QColor(255, 214, 140, 220));
                       g.setColorAt(1, QColor(255, 180, 120, 0));
                       p.setPen(Qt::NoPen);
                       p.setBrush(g);
                       p.drawEllipse(0, 0, c.s(200), c.s(200));
                   }),
                   c.at(300, 130) - QPoint(c.s(100), c.s(100)), 255, "Sun", "Sun", ImageLayer);
    const struct {
        const char* name;
        QColor colour;
        double base, amplitude, phase;
    } hills[] = {{"Far Hills", QColor(92, 70, 118), 170, 22, 0.4}, {"Near Hills", QColor(44, 34, 62), 205, 28, 2.1}};
    for (const auto& hill : hills)
        c.doc.addLayer(painted(h, [&](QPainter& p) {
                           QPainterPath path(QPointF(0, h.height()));
                           for (int x = 0; x <= h.width(); x += 4) {
                               const double t = double(x) / h.width();
                               path.lineTo(x, c.y(hill.base - hill.amplitude * std::sin(t * 6.0 + hill.phase) -
                                                  hill.amplitude * 0.4 * std::sin(t * 17.0 + hill.phase)));
                           }
                           path.lineTo(h.width(), h.height());
                           path.closeSubpath();
                           p.fillPath(path, hill.colour);
                       }),
                       c.layout.coverPosition, 255, hill.name, hill.name, ImageLayer);
    addText(c, "Your Name", 44, Pixel(255, 255, 255), QPoint(0, -c.y(40)), TextAlign::Center, true);
    addText(c, "designer \xc2\xb7 photographer \xc2\xb7 traveller", 18, Pixel(255, 236, 214), QPoint(0, c.y(10)),
            TextAlign::Center, false);
}

// Deep blue with soft bokeh of both kinds and a social button at the right.
void bokeh(Scene& c, const QString& dataFolder)
{
    const QSize h = c.header();
    c.doc.setCover(painted(h, [&](QPainter& p) {
        QLinearGradient g(0, 0, h.width(), h.height());
        g.setColorAt(0, QColor(10, 24, 60));
        g.setColorAt(1, QColor(60, 20, 80));
        p.fillRect(QRect(QPoint(0, 0), h), g);
    }));
    RandomGenerator random(24);
    addRandomColorBokeh(c.doc, random);
    addWhiteBokeh(c.doc, random);
    c.doc.DocumentLayers.setLayerOpacity(c.doc.layerCount() - 1, 150);

    SocialButton button(startIcon(iconsFolder(dataFolder)));
    button.settings.text = QStringLiteral("Watch my channel");
    button.settings.textSize = 16;
    button.settings.iconPos = QPoint(174, 28); // at the bar's left end, clear of the words
    button.settings.textPos = QPoint(14, 0);
    button.RenderSocialPreview();
    Bitmap picture = button.flattened();
    picture = resampleFine(picture, QSize(c.s(picture.width()), c.s(picture.height())));
    // The bar's middle at three quarters across and down.
    const QPoint bar = button.settings.barPos + QPoint(button.settings.barSize.width() / 2, button.settings.barSize.height() / 2);
    c.doc.addLayer(picture, c.at(390, 190) - QPoint(c.s(bar.x()), c.s(bar.y())), 255, "Social", "Social", ImageLayer);
    addText(c, "Your Name", 40, Pixel(255, 255, 255), QPoint(0, -c.y(50)), TextAlign::Center, true);
}

// Quiet paper white, a thin accent line, a name, and a QR code at the right.
void minimal(Scene& c)
{
    const QSize h = c.header();
    c.doc.setCover(painted(h, [&](QPainter& p) {
        QLinearGradient g(0, 0, 0, h.height());
        g.setColorAt(0, QColor(246, 244, 238));
        g.setColorAt(1, QColor(232, 228, 218));
        p.fillRect(QRect(QPoint(0, 0), h), g);
    }));
    const QSize line(c.s(180), std::max(2, c.s(2)));
    c.doc.addLayer(Bitmap(line.width(), line.height(), Pixel(200, 90, 60)),
                   c.at(260, 165) - QPoint(line.width() / 2, 0), 255, "Line", "Line", ImageLayer);
    addText(c, "Your Name", 38, Pixel(40, 40, 48), QPoint(0, -c.y(30)), TextAlign::Center, true);
    addText(c, "example.com", 16, Pixel(110, 104, 96), QPoint(0, c.y(22)), TextAlign::Center, false);
    QrCodeSettings qr;
    qr.text = QStringLiteral("https://example.com");
    qr.moduleSize = std::max(2, c.s(2.5));
    qr.dark = Pixel(40, 40, 48);
    qr.light = Pixel(0, 0, 0, 0);
    QString error;
    const int index = insertQrLayer(c.doc, qr, &error);
    if (index < 0)
        throw std::runtime_error(error.toStdString());
    const QSize size = c.doc.DocumentLayers.layerBitmap(index).size();
    // At the right, clear of the phone crop of the sides.
    c.doc.DocumentLayers.setLayerOffset(index, c.at(400, 130) - QPoint(size.width() / 2, size.height() / 2));
}

// The avatar: the design's colours in a soft disc with initials, centred so
// that the page's round mask loses nothing.
void avatar(Scene& c, QColor inner, QColor outer, QColor letters)
{
    const QSize size = c.layout.avatarSize();
    c.doc.setAvatar(painted(size, [&](QPainter& p) {
        QRadialGradient g(size.width() * 0.4, size.height() * 0.35, size.width() * 0.75);
        g.setColorAt(0, inner);
        g.setColorAt(1, outer);
        p.fillRect(QRect(QPoint(0, 0), size), g);
        QFont font = designerFont(kDefaultFontFace, size.height() * 3 / 8, true);
        p.setFont(font);
        p.setPen(letters);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("YN"));
    }));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_templates DATA_FOLDER\n");
        return 2;
    }
    const QString data = QString::fromLocal8Bit(argv[1]);
    const QDir templates(QDir(data).filePath(QStringLiteral("Templates")));
    const struct {
        const char* name;
        int kind;
    } designs[] = {{"Sunset", 0}, {"Bokeh", 1}, {"Minimal", 2}};
    for (const ProfileLayout* layout : {&kXLayout, &kLinkedInLayout}) {
        for (const auto& design : designs) {
            Document doc(*layout);
            Scene c{doc, *layout};
            if (design.kind == 0) {
                sunset(c);
                avatar(c, QColor(252, 186, 110), QColor(196, 104, 120), QColor(44, 34, 62));
            } else if (design.kind == 1) {
                bokeh(c, data);
                avatar(c, QColor(90, 60, 140), QColor(10, 24, 60), QColor(255, 255, 255));
            } else {
                minimal(c);
                avatar(c, QColor(250, 248, 242), QColor(222, 216, 204), QColor(200, 90, 60));
            }
            const QString file =
                templates.filePath(QStringLiteral("%1 %2.cvt").arg(layout->displayName(), QString::fromLatin1(design.name)));
            SaveTemplate(doc, file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
