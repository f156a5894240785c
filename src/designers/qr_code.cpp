/*
 * Turns text into a QR or Micro QR symbol through libqrencode, draws the symbol as a bitmap, and
 * maps per-layer settings to and from an XML member. The library is loaded and its five functions
 * are resolved on first use. EncodeQr checks the text's length and the library's presence, tries
 * Micro versions smallest first, then falls back to a regular symbol and turns any failure into a
 * user message. RenderQr sizes the picture from the clamped module size and quiet zone, fills it
 * with the light colour, and paints dark modules as solid squares or through precomputed
 * rounded-corner coverage masks. MakeQrCode chains encoding and drawing, and readQrCodes throws on
 * any missing or out-of-range value.
 */
#include "designers/qr_code.h"

#include "template/member_names.h"
#include "template/template_error.h"
#include "imaging/lazy_library.h"

#include <qrencode.h>

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace corvane {

namespace {

// Translations are looked up under the context "QrCode".
QString tr(const char* text)
{
    return QCoreApplication::translate("QrCode", text);
}

// libqrencode, opened when a code is first made (see lazy_library.h).
struct QrEncode {
    // Each pointer has the exact type of the library function it is resolved to, so the compiler
    // checks every call made through it.
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_encodeDataMQR) encodeDataMQR = nullptr;
    decltype(&QRcode_encodeString) encodeString = nullptr;
    decltype(&QRcode_encodeStringMQR) encodeStringMQR = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

LazyLibrary& qrLibrary()
{
    // One loader for the whole process, built on the first call. The library name comes from a
    // build macro.
    static LazyLibrary library(CORVANE_QRENCODE_SONAME);
    return library;
}

// Null where the library cannot be had.
const QrEncode* qrencode()
{
    // Function-local static initialisation runs the lambda once, so resolution is attempted only
    // once. The && chain stops at the first missing symbol, and a null answer then stays null for
    // the rest of the run.
    static const QrEncode* const api = []() -> const QrEncode* {
        static QrEncode q;
        LazyLibrary& library = qrLibrary();
        const bool found = library.resolve(q.encodeData, "QRcode_encodeData") &&
                           library.resolve(q.encodeDataMQR, "QRcode_encodeDataMQR") &&
                           library.resolve(q.encodeString, "QRcode_encodeString") &&
                           library.resolve(q.encodeStringMQR, "QRcode_encodeStringMQR") &&
                           library.resolve(q.free, "QRcode_free");
        return found ? &q : nullptr;
    }();
    return api;
}

struct QrCodeFree {
    // Applied only to codes the library made, so the library is loaded and qrencode() is non-null
    // whenever this runs.
    void operator()(QRcode* c) const { qrencode()->free(c); }
};
using QrCodePtr = std::unique_ptr<QRcode, QrCodeFree>;

QRecLevel libraryLevel(QrErrorLevel level)
{
    switch (level) {
    case QrErrorLevel::L: return QR_ECLEVEL_L;
    case QrErrorLevel::M: return QR_ECLEVEL_M;
    case QrErrorLevel::Q: return QR_ECLEVEL_Q;
    case QrErrorLevel::H: return QR_ECLEVEL_H;
    }
    // Reached only for a value outside the four enumerators. M is also the settings' default
    // level.
    return QR_ECLEVEL_M;
}

// One attempt of the library. Text is split into numeric, alphanumeric and
// byte segments by the library (case kept); text with a zero byte in it, which
// the library's string functions would cut, goes as bytes only.
QrCodePtr encodeOnce(const QByteArray& bytes, int version, QRecLevel level, bool micro)
{
    // Cleared first, so that after a failed call EncodeQr reads the errno that this attempt left.
    errno = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const QrEncode& q = *qrencode();
    // The length is passed explicitly here, so bytes after a zero byte are kept.
    if (bytes.contains('\0')) {
        return QrCodePtr(micro ? q.encodeDataMQR(int(bytes.size()), data, version, level)
                               : q.encodeData(int(bytes.size()), data, version, level));
    }
    // constData is followed by a terminating zero byte, which the string call reads up to.
    return QrCodePtr(micro ? q.encodeStringMQR(bytes.constData(), version, level, QR_MODE_8, 1)
                           : q.encodeString(bytes.constData(), version, level, QR_MODE_8, 1));
}

QrSymbol symbolOf(const QRcode& code, bool micro)
{
    QrSymbol s;
    s.micro = micro;
    s.version = code.version;
    s.size = code.width;
    // The library's width is modules per side. Its data holds one byte per module, row by row, and
    // only bit 0 of each byte marks a dark module.
    s.modules.resize(size_t(code.width) * size_t(code.width));
    for (size_t i = 0; i < s.modules.size(); ++i)
        s.modules[i] = code.data[i] & 1;
    return s;
}

// For example, 8000 bytes at level Q gives the byte count, "Q" and advice to lower the error
// correction. At L, only shortening is suggested.
QString tooLongMessage(qsizetype bytes, QrErrorLevel level)
{
    QString m = tr("The text is too long for a QR code: %1 bytes with error correction %2.")
                    .arg(bytes)
                    .arg(qrErrorLevelName(level));
    m += QLatin1Char(' ');
    m += level == QrErrorLevel::L ? tr("Shorten the text.") : tr("Shorten the text or lower the error correction.");
    return m;
}

// ------------------------------------------------------------ drawing

// Which corners of a dark module are rounded.
constexpr unsigned TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8;

// Coverage (0..255) of every pixel of a module for each of the 16 sets of
// rounded corners, size × size each. A rounded corner is a quarter circle of
// radius size / 2; coverage is sampled 8 × 8 per pixel.
std::vector<uint8_t> moduleMasks(int size)
{
    constexpr int kSamples = 8;
    const size_t area = size_t(size) * size_t(size);
    std::vector<uint8_t> masks(16 * area);
    // Every quarter circle is centred at the module's centre (r, r) with radius r. Set 15 is
    // therefore a disc of diameter size, and set 0 a full square.
    const double r = size / 2.0;
    for (unsigned corners = 0; corners < 16; ++corners) {
        // The mask for set c starts at c × area. The bits of c are the corner flags, so the set
        // index doubles as the lookup key in RenderQr.
        uint8_t* mask = masks.data() + corners * area;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    // Samples sit at the centres of an 8 × 8 sub-grid: y + 1/16, y + 3/16, up to y
                    // + 15/16.
                    const double py = y + (sy + 0.5) / kSamples;
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double px = x + (sx + 0.5) / kSamples;
                        // The corner whose quadrant holds the sample, and its circle's centre.
                        const bool left = px < r, top = py < r;
                        const unsigned corner = top ? (left ? TopLeft : TopRight) : (left ? BottomLeft : BottomRight);
                        bool in = true;
                        // Only samples in a quadrant whose corner is rounded are tested against
                        // the circle. All other samples count as inside.
                        if (corners & corner) {
                            const double dx = px - r, dy = py - r;
                            in = dx * dx + dy * dy <= r * r;
                        }
                        inside += in;
                    }
                }
                // Rounded to nearest. For example, 64 samples inside give 255, 32 give (32 × 255 +
                // 32) / 64 = 128, and none give 0.
                mask[size_t(y) * size_t(size) + size_t(x)] =
                    uint8_t((inside * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
            }
        }
    }
    return masks;
}

// The dark colour with coverage c over the light colour, straight alpha, for
// every c.
std::array<Pixel, 256> coverageColors(Pixel dark, Pixel light)
{
    std::array<Pixel, 256> t;
    const double la = light.a / 255.0;
    for (int c = 0; c < 256; ++c) {
        // sa is the dark colour's alpha scaled by coverage, and a is the source-over alpha of dark
        // on light. For example, opaque black on opaque white at c = 128 gives sa ≈ 0.502 and a =
        // 1, so each channel is round(255 × 0.498) = 127.
        const double sa = dark.a / 255.0 * (c / 255.0);
        const double a = sa + la * (1.0 - sa);
        // Reached only when the light colour is transparent and either c is 0 or the dark colour
        // is transparent.
        if (a <= 0.0) {
            t[size_t(c)] = Pixel::transparent();
            continue;
        }
        const auto mix = [&](uint8_t d, uint8_t l) {
            return uint8_t(std::lround((d * sa + l * la * (1.0 - sa)) / a));
        };
        t[size_t(c)] = Pixel(mix(dark.r, light.r), mix(dark.g, light.g), mix(dark.b, light.b), uint8_t(std::lround(a * 255.0)));
    }
    // Exact end points, whatever the rounding above.
    t[0] = light.a == 0 ? Pixel::transparent() : light;
    // With a translucent dark colour the light colour shows through even at full coverage, so the
    // computed blend is kept.
    t[255] = dark.a == 255 ? dark : t[255];
    return t;
}

} // namespace

QString QrSymbol::versionName() const
{
    if (isNull())
        return {};
    return micro ? tr("Micro QR M%1").arg(version) : tr("Version %1").arg(version);
}

QString qrErrorLevelName(QrErrorLevel level)
{
    static const char* const names[] = {"L", "M", "Q", "H"};
    // The clamp keeps a level outside 0..3 from indexing past the table; such a level is named as
    // the nearest end.
    return QString::fromLatin1(names[std::clamp(int(level), 0, 3)]);
}

bool qrErrorLevelFromName(QStringView name, QrErrorLevel& level)
{
    for (int i = 0; i < 4; ++i) {
        // It compares against the same names the writer emits, so every level written by
        // qrCodesTree reads back.
        if (name.compare(qrErrorLevelName(QrErrorLevel(i)), Qt::CaseInsensitive) == 0) {
            level = QrErrorLevel(i);
            return true;
        }
    }
    return false;
}

QrEncoding EncodeQr(const QString& text, QrErrorLevel level, bool micro)
{
    QrEncoding out;
    // The limits apply to UTF-8 bytes, so each non-ASCII character counts two to four bytes toward
    // kMaxQrTextBytes.
    const QByteArray bytes = text.toUtf8();
    if (bytes.isEmpty()) {
        out.error = tr("Type the text or the address to encode.");
        return out;
    }
    if (bytes.size() > kMaxQrTextBytes) {
        out.error = tooLongMessage(bytes.size(), level);
        return out;
    }
    if (!qrencode()) {
        out.error = tr("The QR code cannot be made: %1.").arg(qrLibrary().problem());
        return out;
    }
    const QRecLevel lib = libraryLevel(level);
    // With level H the Micro attempts are skipped, and a regular symbol is made even though micro
    // was asked for.
    if (micro && level != QrErrorLevel::H) {
        // Smallest first; a level a version does not offer is refused by the library.
        for (int version = 1; version <= MQRSPEC_VERSION_MAX; ++version) {
            // The first version that accepts the text wins, giving the smallest Micro symbol. If
            // none accepts it, control falls through to a regular symbol.
            if (QrCodePtr code = encodeOnce(bytes, version, lib, true)) {
                out.symbol = symbolOf(*code, true);
                return out;
            }
        }
    }
    // Version 0 lets the library choose the smallest version that fits at this level.
    if (QrCodePtr code = encodeOnce(bytes, 0, lib, false)) {
        out.symbol = symbolOf(*code, false);
        return out;
    }
    // Only the errno of this last attempt decides the message. ERANGE is taken as the text not
    // fitting, and anything else is reported with the system's text.
    if (errno == ERANGE)
        out.error = tooLongMessage(bytes.size(), level);
    else
        out.error = tr("The QR code cannot be made: %1.").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return out;
}

int qrQuietZone(const QrCodeSettings& settings, const QrSymbol& symbol)
{
    if (settings.quietZone == kStandardQuietZone)
        return symbol.micro ? 2 : 4;
    // Only exactly kStandardQuietZone selects the standard width; any other negative value becomes
    // 0.
    return std::clamp(settings.quietZone, 0, kMaxQrQuietZone);
}

int qrModuleSize(const QrCodeSettings& settings)
{
    return std::clamp(settings.moduleSize, kMinQrModuleSize, kMaxQrModuleSize);
}

QSize qrPictureSize(const QrCodeSettings& settings, const QrSymbol& symbol)
{
    if (symbol.isNull())
        return {};
    // For example, 21 modules with the standard zone of 4 and module size 4 give (21 + 8) × 4 =
    // 116 pixels a side.
    const int side = (symbol.size + 2 * qrQuietZone(settings, symbol)) * qrModuleSize(settings);
    return QSize(side, side);
}

Bitmap RenderQr(const QrSymbol& symbol, const QrCodeSettings& settings)
{
    const QSize pictureSize = qrPictureSize(settings, symbol);
    Bitmap out(pictureSize.width(), pictureSize.height());
    // Reached for a null symbol, whose picture size is empty.
    if (out.isEmpty())
        return out;
    const int m = qrModuleSize(settings);
    const int q = qrQuietZone(settings, symbol);
    const int n = symbol.size;
    const std::array<Pixel, 256> color = coverageColors(settings.dark, settings.light);
    // color[0] is exactly the light colour, so the background fill and the quiet zone match light
    // modules.
    const Pixel light = color[0];
    // At one pixel per module there is no corner to shape, so rounding is dropped and no masks are
    // built.
    const bool rounded = settings.rounded && m >= 2;
    const std::vector<uint8_t> masks = rounded ? moduleMasks(m) : std::vector<uint8_t>();
    const size_t area = size_t(m) * size_t(m);

    // Neighbours outside the symbol count as light, so modules on the symbol's edge round their
    // outer corners.
    const auto isDark = [&](int x, int y) { return x >= 0 && y >= 0 && x < n && y < n && symbol.dark(x, y); };
    // Filled once per row of modules, then reused for each of that row's m pixel rows. The value
    // 16 cannot clash with a corner set, which is 0..15.
    std::vector<unsigned> corners(static_cast<size_t>(n)); // per module of the row: rounded corners, or 16 for light

    out.fill(light);
    for (int my = 0; my < n; ++my) {
        const int top = (q + my) * m;
        for (int mx = 0; mx < n; ++mx) {
            if (!symbol.dark(mx, my)) {
                corners[size_t(mx)] = 16;
                continue;
            }
            unsigned c = 0;
            if (rounded) {
                const bool up = isDark(mx, my - 1), down = isDark(mx, my + 1);
                const bool left = isDark(mx - 1, my), right = isDark(mx + 1, my);
                // A corner is rounded only when both edge neighbours touching it are light. For
                // example, a dark module whose only dark neighbour is on its right gets TopLeft |
                // BottomLeft = 5.
                c = (!up && !left ? TopLeft : 0) | (!up && !right ? TopRight : 0) |
                    (!down && !left ? BottomLeft : 0) | (!down && !right ? BottomRight : 0);
            }
            corners[size_t(mx)] = c;
        }
        for (int py = 0; py < m; ++py) {
            // Starts at the symbol's first pixel on this line, past q modules of quiet zone, then
            // steps m pixels per module.
            Pixel* line = out.row(top + py) + size_t(q) * size_t(m);
            for (int mx = 0; mx < n; ++mx, line += m) {
                const unsigned c = corners[size_t(mx)];
                if (c == 16)
                    continue; // light: already filled
                // Set 0 is drawn solid without a mask, which also covers the square style, where
                // masks is empty.
                if (c == 0) {
                    std::fill(line, line + m, color[255]);
                    continue;
                }
                // Row py of the coverage mask for corner set c.
                const uint8_t* mask = masks.data() + c * area + size_t(py) * size_t(m);
                for (int px = 0; px < m; ++px)
                    line[px] = color[mask[px]];
            }
        }
    }
    return out;
}

Bitmap MakeQrCode(const QrCodeSettings& settings, QString* error, QrSymbol* symbol)
{
    QrEncoding e = EncodeQr(settings.text, settings.errorLevel, settings.micro);
    if (error)
        *error = e.error;
    // The symbol is moved out only after RenderQr has used it. On failure it is handed out null.
    Bitmap picture = e.ok() ? RenderQr(e.symbol, settings) : Bitmap();
    if (symbol)
        *symbol = std::move(e.symbol);
    return picture;
}

// ------------------------------------------------------------ "qrcodes.xml"

namespace {

// When read, the root and element names are matched ignoring case.
constexpr QByteArrayView kRootName("QRCodes");
constexpr QByteArrayView kElementName("QRCode");
constexpr QByteArrayView kLayerAttribute("Layer");

[[noreturn]] void fail(const QString& source, const QString& what)
{
    // Every read failure is reported as "source: what".
    throw TemplateError(QStringLiteral("%1: %2").arg(source, what));
}

} // namespace

XmlDocument qrCodesTree(const QrCodeLayers& layers)
{
    XmlDocument doc;
    doc.root.name = kRootName.toByteArray();
    doc.root.children.reserve(layers.size());
    for (const QrCodeLayer& l : layers) {
        const QrCodeSettings& s = l.settings;
        XmlElement& e = doc.root.addChild(kElementName.toByteArray());
        e.addAttribute(kLayerAttribute.toByteArray(), l.layerName.toUtf8());
        e.addChild("Text", s.text.toUtf8());
        // Written as its single letter, which qrErrorLevelFromName reads back.
        e.addChild("ECC", qrErrorLevelName(s.errorLevel).toLatin1());
        e.addChild("Micro", xmlBool(s.micro));
        e.addChild("ModuleSize", xmlInt(s.moduleSize));
        e.addChild("QuietZone", xmlInt(s.quietZone));
        e.addChild("Dark", xmlColor(s.dark));
        e.addChild("Light", xmlColor(s.light));
        e.addChild("Rounded", xmlBool(s.rounded));
    }
    return doc;
}

QByteArray writeQrCodes(const QrCodeLayers& layers)
{
    return writeXml(qrCodesTree(layers));
}

QrCodeLayers readQrCodes(QByteArrayView data, const QString& source)
{
    const XmlDocument doc = readXml(data, source);
    if (!sameNameIgnoringCase(doc.root.name, kRootName))
        fail(source, QStringLiteral("the root element is not \"QRCodes\""));
    QrCodeLayers out;
    out.reserve(doc.root.children.size());
    for (const XmlElement& e : doc.root.children) {
        // Other children of the root are skipped, not rejected.
        if (!sameNameIgnoringCase(e.name, kElementName))
            continue;
        const std::optional<QByteArray> layer = e.attribute(kLayerAttribute);
        // An empty Layer attribute is rejected like a missing one, so every entry read can be
        // found by name.
        if (!layer || layer->isEmpty())
            fail(source, QStringLiteral("a \"QRCode\" element names no layer"));
        QrCodeLayer l;
        l.layerName = QString::fromUtf8(*layer);
        // value, bad and number end in fail, which always throws. The returns after those calls
        // are therefore reached only with good input.
        const auto value = [&](const char* name) -> QByteArray {
            const std::optional<QByteArray> v = e.childValue(name);
            if (!v)
                fail(source, QStringLiteral("the QR code of the layer \"%1\" has no \"%2\"")
                                 .arg(l.layerName, QString::fromLatin1(name)));
            return *v;
        };
        const auto bad = [&](const char* name) {
            fail(source, QStringLiteral("the QR code of the layer \"%1\" has an invalid \"%2\"")
                             .arg(l.layerName, QString::fromLatin1(name)));
        };
        const auto number = [&](const char* name, int min, int max) {
            const QByteArray v = value(name);
            bool ok = false;
            // Whitespace is trimmed first. For example, " 8 " reads as 8 for ModuleSize, while 0
            // or 21 throws.
            const int n = v.trimmed().toInt(&ok);
            if (!ok || n < min || n > max)
                bad(name);
            return n;
        };
        const auto colour = [&](const char* name) {
            const std::optional<Pixel> p = readXmlColor(value(name));
            if (!p)
                bad(name);
            return *p;
        };
        QrCodeSettings& s = l.settings;
        const QByteArray text = value("Text");
        // Checked on the raw UTF-8 bytes before decoding, with the same limit EncodeQr applies.
        if (text.size() > kMaxQrTextBytes)
            fail(source, QStringLiteral("the QR code of the layer \"%1\" has a text of %2 bytes, more than any QR symbol "
                                        "holds (at most %3 digits)")
                             .arg(l.layerName)
                             .arg(text.size())
                             .arg(kMaxQrTextBytes));
        s.text = QString::fromUtf8(text);
        if (!qrErrorLevelFromName(QString::fromLatin1(value("ECC").trimmed()), s.errorLevel))
            bad("ECC");
        // Micro and Rounded get no range check here; readXmlBool alone decides their value.
        s.micro = readXmlBool(value("Micro"));
        s.moduleSize = number("ModuleSize", kMinQrModuleSize, kMaxQrModuleSize);
        // The lower bound is kStandardQuietZone, so the standard marker -1 passes and every other
        // negative value throws.
        s.quietZone = number("QuietZone", kStandardQuietZone, kMaxQrQuietZone);
        s.dark = colour("Dark");
        s.light = colour("Light");
        s.rounded = readXmlBool(value("Rounded"));
        out.push_back(std::move(l));
    }
    return out;
}

const QrCodeLayer* findQrCodeLayer(const QrCodeLayers& layers, const QString& layerName)
{
    const QByteArray name = layerName.toUtf8();
    // Both names are compared as UTF-8 bytes. With two entries for one name, the first in order is
    // returned.
    for (const QrCodeLayer& l : layers)
        if (sameNameIgnoringCase(l.layerName.toUtf8(), name))
            return &l;
    return nullptr;
}

} // namespace corvane
