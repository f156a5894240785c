#pragma once

// Reads back the QR and Micro QR symbols we draw with an independent reader
// (ZXing), so tests check what a phone would see, not what our code meant.

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "imaging/bitmap.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace corvane::test {

struct QrReading {
    bool found = false;
    bool micro = false;
    QByteArray bytes; // the symbol's content, byte for byte
    QString text;     // as the reader interprets it
};

// The picture over white (transparent parts show white), read for a QR or
// Micro QR symbol.
inline QrReading readQr(const Bitmap& picture)
{
    std::vector<uint8_t> gray(size_t(picture.width()) * size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const Pixel* p = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int lum = (p[x].r * 299 + p[x].g * 587 + p[x].b * 114) / 1000;
            gray[size_t(y) * size_t(picture.width()) + size_t(x)] =
                uint8_t((lum * p[x].a + 255 * (255 - p[x].a) + 127) / 255);
        }
    }
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode | ZXing::BarcodeFormat::MicroQRCode);
    const ZXing::Result r =
        ZXing::ReadBarcode(ZXing::ImageView(gray.data(), picture.width(), picture.height(), ZXing::ImageFormat::Lum), hints);
    QrReading out;
    if (!r.isValid())
        return out;
    out.found = true;
    out.micro = r.format() == ZXing::BarcodeFormat::MicroQRCode;
    const ZXing::ByteArray& b = r.bytes();
    out.bytes = QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    const std::string t = r.text();
    out.text = QString::fromUtf8(t.data(), qsizetype(t.size()));
    return out;
}

} // namespace corvane::test
