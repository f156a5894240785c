// Makes the committed fuzz corpus and regression inputs with the program's
// own code: small templates (so that the fuzzer works on a few kilobytes),
// their XML documents and pictures, and the hostile files of the faults that
// were mended, so that CI replays them.
//
//   fuzz_make_corpus FUZZ_FOLDER     (writes FUZZ_FOLDER/corpus and FUZZ_FOLDER/regressions)
#include "app/document.h"
#include "app/template_io.h"
#include "imaging/png_codec.h"
#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "template/xml_tree.h"
#include "tests/support/png_bytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QtEndian>

#include <cstdio>
#include <limits>

using namespace corvane;

namespace {

QString g_root;

void write(const QString& relative, const QByteArray& data)
{
    const QString path = QDir(g_root).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "%s: cannot be written\n", qPrintable(path));
        std::exit(1);
    }
}

// Smooth colours with some detail, translucent where alpha < 255.
Bitmap picture(int w, int h, int seed, uint8_t alpha = 255)
{
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, Pixel(uint8_t(x * 16 + seed * 40), uint8_t(y * 24 + seed), uint8_t((x ^ y) * 8 + seed),
                                   uint8_t(x == 0 ? 0 : alpha)));
    return b;
}

// Saves the document as a template and also writes its members to the
// other targets' corpora.
void saveTemplate(Document& d, const QString& name)
{
    const QByteArray bytes = templateBytes(d);
    write("corpus/template/" + name + ".cvt", bytes);
    write("corpus/package/" + name + ".cvt", bytes);
    const TemplatePackage p = TemplatePackage::fromBytes(bytes, name);
    for (int i = 0; i < p.memberCount(); ++i) {
        const QByteArray member = p.entry(i).name;
        const QString file = name + "-" + QString::number(i);
        if (member.endsWith(".xml"))
            write("corpus/xml/" + file + ".xml", p.memberAt(i));
        else
            write("corpus/png/" + file + ".png", p.memberAt(i));
    }
}

XmlElement layerElement(int i, const QByteArray& name, QPoint at, int alpha = 255, int icon = ImageLayer)
{
    XmlElement e("Layer" + QByteArray::number(i), name);
    e.addAttribute("X", xmlInt(at.x()));
    e.addAttribute("Y", xmlInt(at.y()));
    e.addAttribute("Alpha", xmlInt(alpha));
    e.addAttribute("Visible", xmlBool(true));
    e.addAttribute("Icon", xmlInt(icon));
    e.addAttribute("ID", name);
    return e;
}

QByteArray infoXml(const QByteArray& version = "t")
{
    XmlDocument t;
    t.root = XmlElement("Corvane");
    t.root.addChild("info").addChild("version", version);
    return writeXml(t);
}

// A PNG of the given kind written by hand: rows of samples from a small
// alphabet (so that colour keys match some pixels), a palette of
// `paletteSize` entries, a transparency chunk when `transparency` is not
// empty.
QByteArray pngOfKind(int w, int h, int depth, int colour, bool interlaced, int paletteSize, const QByteArray& transparency,
                     int seed)
{
    const int channels = colour == 0 || colour == 3 ? 1 : colour == 4 ? 2 : colour == 2 ? 3 : 4;
    const auto rowBytes = [&](int width) { return (width * channels * depth + 7) / 8; };
    static const char alphabet[] = {0, char(0xFF), char(0x80), 0x12, 0x00, 0x34};
    QByteArray raw;
    int k = seed;
    const auto rows = [&](int width, int height) {
        for (int y = 0; y < height; ++y) {
            raw += char((y + seed) % 5);
            for (int i = 0; i < rowBytes(width); ++i)
                raw += alphabet[(k = (k * 7 + 3) % 97) % 6];
        }
    };
    if (!interlaced) {
        rows(w, h);
    } else {
        static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
        static const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p) {
            const int pw = w > x0[p] ? (w - x0[p] + dx[p] - 1) / dx[p] : 0, ph = h > y0[p] ? (h - y0[p] + dy[p] - 1) / dy[p] : 0;
            if (pw > 0)
                rows(pw, ph);
        }
    }
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png += test::chunk("IHDR", test::be32(quint32(w)) + test::be32(quint32(h)) + char(depth) + char(colour) + '\0' + '\0' +
                                   char(interlaced ? 1 : 0));
    if (paletteSize > 0) {
        QByteArray palette;
        for (int i = 0; i < paletteSize; ++i)
            palette += QByteArray(1, char(i * 37)) + char(255 - i * 11) + char(i * 5 + seed);
        png += test::chunk("PLTE", palette);
    }
    if (!transparency.isEmpty())
        png += test::chunk("tRNS", transparency);
    const QByteArray stream = qCompress(raw, 9).mid(4);
    png += test::chunk("IDAT", stream.left(stream.size() / 2)) + test::chunk("IDAT", stream.mid(stream.size() / 2));
    return png + test::chunk("IEND", {});
}

QByteArray jpegOf(const QImage& image, bool progressive, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// A JPEG whose frame header claims width x height, with the scan data of a
// small noisy picture: far less data than the size claims.
QByteArray jpegBomb(bool grey, int width, int height)
{
    QImage noise(64, 48, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    quint32 k = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            k = k * 1103515245u + 12345u;
            noise.setPixel(x, y, grey ? (k >> 24) : (0xFF000000u | (k >> 8)));
        }
    QByteArray bytes = jpegOf(noise, false);
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width);
    return bytes.left(bytes.size() - 2); // without its end marker
}

void pictureCorpus()
{
    // Every kind a PNG can take, plain and interlaced, with transparency.
    int seed = 0;
    for (bool interlaced : {false, true}) {
        for (int depth : {1, 2, 4, 8, 16})
            write(QStringLiteral("corpus/png_compare/grey%1%2.png").arg(depth).arg(interlaced ? "i" : ""),
                  pngOfKind(13, 7, depth, 0, interlaced, 0, test::be32(depth == 16 ? 0x00FF : 0x0000).right(2), ++seed));
        for (int depth : {8, 16})
            write(QStringLiteral("corpus/png_compare/rgb%1%2.png").arg(depth).arg(interlaced ? "i" : ""),
                  pngOfKind(11, 9, depth, 2, interlaced, 0, depth == 16 ? QByteArray("\xFF\xFF\xFF\xFF\0\0", 6)
                                                                         : QByteArray("\0\xFF\0\xFF\0\x80", 6), ++seed));
        for (int depth : {1, 2, 4, 8})
            write(QStringLiteral("corpus/png_compare/palette%1%2.png").arg(depth).arg(interlaced ? "i" : ""),
                  pngOfKind(9, 10, depth, 3, interlaced, depth == 1 ? 2 : 3, QByteArray("\x40\xFF", 2), ++seed));
        for (int colour : {4, 6})
            for (int depth : {8, 16})
                write(QStringLiteral("corpus/png_compare/alpha%1-%2%3.png").arg(colour).arg(depth).arg(interlaced ? "i" : ""),
                      pngOfKind(10, 6, depth, colour, interlaced, 0, {}, ++seed));
    }
    // Read wrong once: interlaced rows longer than the first pass's, 16-bit
    // colour keys (compared before the reduction to 8 bits), indices past the
    // palette (opaque black).
    write("regressions/png_compare/interlaced-rgba16.png", pngOfKind(33, 17, 16, 6, true, 0, {}, 5));
    write("regressions/png_compare/rgb16-key-interlaced.png",
          pngOfKind(19, 13, 16, 2, true, 0, QByteArray("\xFF\xFF\xFF\xFF\0\0", 6), 6));
    write("regressions/png_compare/index-past-palette.png", pngOfKind(9, 10, 2, 3, false, 3, QByteArray("\x40\xFF", 2), 7));

    const QImage photo = picture(40, 30, 11, 150).image();
    write("corpus/picture/written.png", encodePng(picture(20, 10, 12, 120)));
    write("corpus/picture/palette-interlaced.png", pngOfKind(17, 9, 4, 3, true, 16, QByteArray("\x10\x20", 2), 3));
    write("corpus/picture/rgb16-key.png", pngOfKind(9, 9, 16, 2, false, 0, QByteArray("\xFF\xFF\xFF\xFF\0\0", 6), 4));
    write("corpus/picture/colour.jpg", jpegOf(photo.convertToFormat(QImage::Format_RGB32), false));
    write("corpus/picture/grey.jpg", jpegOf(photo.convertToFormat(QImage::Format_Grayscale8), false));
    write("corpus/picture/progressive.jpg", jpegOf(photo.convertToFormat(QImage::Format_RGB32), true, 60));
    {
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        photo.convertToFormat(QImage::Format_RGB32).scaled(8, 6).save(&buffer, "bmp");
        write("corpus/picture/small.bmp", bmp);
    }

    // The hostile picture files of the faults mended: a JPEG claiming
    // 20000 x 20000 with 2 KB of data (colour and grey), a PNG claiming as
    // much with 1 KB of image data, a PNG whose image data goes on far past
    // the picture, and a text chunk claiming 1.8 GB.
    write("regressions/picture/jpeg-bomb.jpg", jpegBomb(false, 20000, 20000));
    write("regressions/picture/jpeg-bomb-grey.jpg", jpegBomb(true, 20000, 20000));
    {
        QByteArray bytes = jpegOf(photo.convertToFormat(QImage::Format_RGB32), true, 60);
        const qsizetype sof = bytes.indexOf("\xFF\xC2");
        bytes[sof + 5] = char(12000 >> 8);
        bytes[sof + 6] = char(12000 & 0xFF);
        bytes[sof + 7] = char(12000 >> 8);
        bytes[sof + 8] = char(12000 & 0xFF);
        write("regressions/picture/progressive-bomb.jpg", bytes);
    }
    write("regressions/picture/claims-20000.png",
          QByteArray("\x89PNG\r\n\x1A\n", 8) +
              test::chunk("IHDR", test::be32(20000) + test::be32(20000) + QByteArray("\x08\x06\0\0\0", 5)) +
              test::chunk("IDAT", qCompress(QByteArray(1 << 20, '\0'), 9).mid(4)) + test::chunk("IEND", {}));
    write("regressions/picture/endless-image-data.png",
          QByteArray("\x89PNG\r\n\x1A\n", 8) +
              test::chunk("IHDR", test::be32(64) + test::be32(64) + QByteArray("\x08\x06\0\0\0", 5)) +
              test::chunk("IDAT", qCompress(QByteArray(64 << 20, '\0'), 9).mid(4)) + test::chunk("IEND", {}));
}

void corpus()
{
    {   // A cover, a text layer with its settings, a hidden translucent layer, an avatar.
        Document d;
        d.setCover(picture(24, 12, 1));
        d.addLayer(picture(10, 6, 2, 200), {40, 30}, 255, "Title", "Hello", TextLayer);
        XmlElement& text = d.TextSettingsTree.root.addChild("Title");
        for (const char* child : {"FontSize", "FontName", "Color", "Text", "Texture"})
            text.addChild(child, child == QByteArrayView("Color") ? "FF0000FF" : "12");
        d.addLayer(picture(5, 5, 3, 90), {-3, 300}, 77, "Hidden \"one\" & <two>", "Hidden", ImageLayer, false);
        d.setAvatar(picture(8, 8, 4));
        saveTemplate(d, "layers");
    }
    {   // Only the cover, moved away, with an accented name.
        Document d;
        d.setCover(picture(16, 9, 5));
        d.DocumentLayers.setLayerOffset(0, {-20, 5});
        d.addLayer(picture(4, 4, 6), {1, 1}, 128, QStringLiteral("Caf\u00e9"), "Cafe", ImageLayer);
        saveTemplate(d, "accented");
    }
    {   // A template of another page: its "layout.xml" names it.
        Document d(kXLayout);
        d.setCover(picture(24, 8, 8));
        d.setAvatar(picture(10, 10, 9));
        saveTemplate(d, "x-layout");
    }
    {   // A Facebook template: "plus", a wide cover and an avatar.
        TemplatePackage p;
        p.addMember(QByteArrayView("Avatar.png"), encodePngMember(picture(12, 12, 7)));
        p.addMember(QByteArrayView("Dots.png"), encodePngMember(picture(6, 6, 8, 100)));
        p.addMember(QByteArrayView("Cover.png"), encodePngMember(picture(30, 11, 9)));
        p.addMember(QByteArrayView("info.xml"), infoXml("plus"));
        XmlDocument layers;
        layers.root = XmlElement("LayersInfo");
        layers.root.addChild("Layers").addChild(layerElement(0, "Dots", {0, 0}));
        p.addMember(QByteArrayView("layers.xml"), writeXml(layers));
        write("corpus/template/facebook.cvl", p.toBytes());
        write("corpus/package/facebook.cvl", p.toBytes());
    }
    write("corpus/package/empty.cvt", TemplatePackage().toBytes());

    // Pictures in the other forms a PNG can take: palette, grey, 16 bits.
    const QImage photo = picture(20, 10, 10, 150).image();
    const std::pair<const char*, QImage> forms[] = {
        {"palette", photo.convertToFormat(QImage::Format_Indexed8)},
        {"grey", photo.convertToFormat(QImage::Format_Grayscale8)},
        {"sixteen-bits", photo.convertToFormat(QImage::Format_RGBA64)},
    };
    for (const auto& [name, image] : forms) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "png");
        write(QStringLiteral("corpus/png/%1.png").arg(QLatin1String(name)), bytes);
    }
}

// Regression inputs of the hostile files that once crashed, exhausted
// memory, or saved what could not be opened again.
void regressions()
{
    const QByteArray png = encodePngMember(picture(100, 100, 1));
    const auto withLayers = [&](const std::vector<std::pair<QByteArray, QPoint>>& layers, const QByteArray& picturePng) {
        TemplatePackage p;
        XmlDocument info;
        info.root = XmlElement("LayersInfo");
        XmlElement& list = info.root.addChild("Layers");
        for (size_t i = 0; i < layers.size(); ++i) {
            if (p.indexOf(layers[i].first + ".png") < 0)
                p.addMember(layers[i].first + ".png", picturePng);
            list.addChild(layerElement(int(i), layers[i].first, layers[i].second));
        }
        p.addMember(QByteArrayView("info.xml"), infoXml());
        p.addMember(QByteArrayView("layers.xml"), writeXml(info));
        return p;
    };
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();

    // Layers at the ends of the int range.
    write("regressions/template/far-offsets.cvt",
          withLayers({{"Cover Photo", {16, 21}}, {"A", {2147483600, 2147483600}}, {"B", {kMax, kMax}}, {"C", {kMin, kMin}},
                      {"D", {kMin, 30}}},
                     png)
              .toBytes());

    // Text chunks whose length fields claim 1.8 GB in a 71-byte picture.
    for (const char* type : {"zTXt", "tEXt", "iTXt", "sPLT"}) {
        const QByteArray lying = png.left(33) + QByteArray("\x6B\x49\xD2\x00", 4) + type +
                                 QByteArray("Comment\0\0x\x9c\x03\0\0\0\0\x01", 18) + png.right(12);
        write(QStringLiteral("regressions/png/%1-bomb.png").arg(QLatin1String(type)), lying);
        write(QStringLiteral("regressions/picture/%1-bomb.png").arg(QLatin1String(type)), lying);
        if (QByteArrayView(type) == "zTXt") {
            // Eight layers with such pictures, each a little different (after
            // the end chunk), in a template of 2.6 KB.
            TemplatePackage p;
            XmlDocument info;
            info.root = XmlElement("LayersInfo");
            XmlElement& list = info.root.addChild("Layers");
            for (int i = 0; i < 8; ++i) {
                p.addMember("L" + QByteArray::number(i) + ".png", lying + QByteArray::number(i));
                list.addChild(layerElement(i, "L" + QByteArray::number(i), {0, 0}));
            }
            p.addMember(QByteArrayView("info.xml"), infoXml());
            p.addMember(QByteArrayView("layers.xml"), writeXml(info));
            write("regressions/template/text-chunk-bombs.cvt", p.toBytes());
        }
    }

    // Six directory entries aliasing one picture, and 200 layers naming one member.
    {
        std::vector<std::pair<QByteArray, QPoint>> layers;
        for (int i = 0; i < 200; ++i)
            layers.push_back({"Same", {i % 500, i % 300}});
        for (const char* name : {"B", "C", "D", "E", "F"})
            layers.push_back({name, {3, 3}});
        QByteArray bytes = withLayers(layers, encodePngMember(picture(104, 52, 2, 180))).toBytes();
        const qint32 directory = qFromLittleEndian<qint32>(bytes.constData() + 4);
        for (int k = 1; k < 6; ++k)
            qToLittleEndian<qint32>(12, bytes.data() + directory + k * 128 + 120);
        write("regressions/template/shared-pictures.cvt", bytes);
        write("regressions/package/aliased-entries.cvt", bytes);
    }

    // Names and a declaration the reader decodes to bytes a name cannot hold raw.
    const QByteArray awkward[] = {
        "<?xml version=\"1&quot;0\" encoding=\"a&lt;b&#x3F;&gt;\"?>\r\n<Corvane><My&#x20;Title><Text>x</Text>"
        "</My&#x20;Title><info><version>t</version></info></Corvane>",
        "<A a&#x3D;b=\"1\" x&#x20;y=\"2\" &#x2F;s=\"3\" q&quot;=\"4\"/>",
        "<R><&#x21;--c/><&#x3F;pi/><&#x21;[CDATA[x/><a&#x2F;b/><t&#9;n&#xA;/></R>",
    };
    for (int i = 0; i < 3; ++i)
        write(QStringLiteral("regressions/xml/awkward-%1.xml").arg(i), awkward[i]);
    {
        TemplatePackage p = withLayers({{"Cover Photo", {16, 21}}}, png);
        TemplatePackage q;
        for (int i = 0; i < p.memberCount(); ++i)
            q.addMember(p.entry(i).name, p.entry(i).name == "info.xml" ? awkward[0] : p.memberAt(i));
        write("regressions/template/awkward-names.cvt", q.toBytes());
    }

    // Member names that are not UTF-8.
    TemplatePackage odd;
    odd.addMember(QByteArrayView("\xFF.txt"), "first");
    odd.addMember(QByteArrayView("\xFE.txt"), "second");
    write("regressions/package/not-utf8-names.cvt", odd.toBytes());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_corpus FUZZ_FOLDER\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    corpus();
    pictureCorpus();
    regressions();
    return 0;
}
