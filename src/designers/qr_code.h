#pragma once

// QR and Micro QR code layers: the settings of one code, the symbol encoded
// from its text (by libqrencode), the picture drawn from the symbol, and the
// "qrcodes.xml" package member that keeps the settings of every QR layer of a
// template so that the layer can be edited again.
//
// A picture is (modules + 2 × quiet zone) × module size pixels square, exactly:
// every module is a square of module size pixels, dark modules in the dark
// colour, light modules and the quiet zone in the light colour (which may be
// transparent). Rounded modules round those corners of a dark module whose two
// neighbours along the edges are both light, so runs of dark modules stay
// joined and the centre of every module keeps its colour.

#include "imaging/bitmap.h"
#include "template/xml_tree.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace corvane {

// Error correction level: about 7, 15, 25 and 30 % of the symbol restorable.
enum class QrErrorLevel : int { L = 0, M = 1, Q = 2, H = 3 };

// The quiet zone value that stands for the standard one: 4 modules around a
// QR symbol, 2 around a Micro QR symbol.
constexpr int kStandardQuietZone = -1;
constexpr int kMinQrModuleSize = 1;
constexpr int kMaxQrModuleSize = 20;
constexpr int kMaxQrQuietZone = 16;
// More bytes than this fit in no QR symbol (7089 digits in a version-40 L).
constexpr int kMaxQrTextBytes = 7089;

struct QrCodeSettings {
    QString text;                          // encoded as UTF-8
    QrErrorLevel errorLevel = QrErrorLevel::M;
    bool micro = false;                    // a Micro QR symbol when the text fits one
    int moduleSize = 4;                    // pixels per module
    int quietZone = kStandardQuietZone;    // modules, or kStandardQuietZone
    Pixel dark = Pixel(0, 0, 0);
    Pixel light = Pixel(255, 255, 255);    // alpha 0: transparent
    bool rounded = false;

    friend bool operator==(const QrCodeSettings&, const QrCodeSettings&) = default;
};

// An encoded symbol: size × size modules, row by row, 1 for dark.
struct QrSymbol {
    bool micro = false;
    int version = 0; // 1..40, or 1..4 for Micro QR M1..M4
    int size = 0;    // modules per side (21..177, or 11..17)
    std::vector<uint8_t> modules;

    bool isNull() const { return size == 0; }
    bool dark(int x, int y) const { return modules[size_t(y) * size_t(size) + size_t(x)] != 0; }
    // "Version 7" or "Micro QR M3".
    QString versionName() const;
};

struct QrEncoding {
    QrSymbol symbol; // null when the text cannot be encoded
    QString error;   // then: why, in words for the user
    bool ok() const { return !symbol.isNull(); }
};

// "L", "M", "Q", "H".
QString qrErrorLevelName(QrErrorLevel level);
// The level named by one of those letters (any case); false when none.
bool qrErrorLevelFromName(QStringView name, QrErrorLevel& level);

// Encodes the text's UTF-8 bytes at the level: the smallest Micro QR symbol
// that holds them when `micro` is set and one does (Micro QR has no level H,
// and M1 only detects errors), otherwise the smallest QR symbol. An empty text
// or one that no symbol at the level holds gives a null symbol and a message.
QrEncoding EncodeQr(const QString& text, QrErrorLevel level, bool micro);

// The quiet zone in modules drawn around the symbol (the standard one for
// kStandardQuietZone; limited to 0..kMaxQrQuietZone).
int qrQuietZone(const QrCodeSettings& settings, const QrSymbol& symbol);
// The module size limited to kMinQrModuleSize..kMaxQrModuleSize.
int qrModuleSize(const QrCodeSettings& settings);
// The size of the picture RenderQr draws.
QSize qrPictureSize(const QrCodeSettings& settings, const QrSymbol& symbol);

// Draws the symbol with the settings' module size, quiet zone, colours and
// module shape.
Bitmap RenderQr(const QrSymbol& symbol, const QrCodeSettings& settings);

// Encodes and draws; an empty bitmap and the message when the text cannot be
// encoded.
Bitmap MakeQrCode(const QrCodeSettings& settings, QString* error = nullptr, QrSymbol* symbol = nullptr);

// ------------------------------------------------------------ "qrcodes.xml"

// The settings of one QR layer, found by the layer's name.
struct QrCodeLayer {
    QString layerName;
    QrCodeSettings settings;

    friend bool operator==(const QrCodeLayer&, const QrCodeLayer&) = default;
};
using QrCodeLayers = std::vector<QrCodeLayer>;

inline constexpr char kQrCodesMember[] = "qrcodes.xml";

// The member's document: root "QRCodes" with one element "QRCode" per layer,
// in the given order, whose attribute "Layer" holds the layer's name (layer
// names such as "QR Code" are not XML names, so they are kept as a value) and
// whose children "Text", "ECC", "Micro", "ModuleSize", "QuietZone", "Dark",
// "Light" and "Rounded" hold the settings.
XmlDocument qrCodesTree(const QrCodeLayers& layers);
QByteArray writeQrCodes(const QrCodeLayers& layers);
// Reads the member; throws TemplateError naming `source` and what is wrong
// when it is not such a document or a value is missing or out of range.
// Unknown children are ignored.
QrCodeLayers readQrCodes(QByteArrayView data, const QString& source);

// The entry of that layer name (ASCII letter case ignored, as the package
// finds layer pictures), or null.
const QrCodeLayer* findQrCodeLayer(const QrCodeLayers& layers, const QString& layerName);

} // namespace corvane
