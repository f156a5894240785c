// Our PNG reader against libpng and Qt's reader: every input that both read
// must give the same pixels (colours ignored where both are fully
// transparent). Held against libpng alone: 16-bit true colour pictures with a colour key,
// where Qt 6.4 misplaces the key, and palette pictures whose palette is
// shorter than their indices reach, where Qt reads an index past the palette
// as index 0 and libpng and we as opaque black, and colour keys with samples
// beyond the picture's depth, which libpng and we cut to the depth and Qt
// does not.
#include "fuzz/fuzz_support.h"

#include "imaging/png_codec.h"
#include "tests/support/png_reference.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::withChunkChecksums(fuzz::input(data, size));
    data = reinterpret_cast<const uint8_t*>(bytes.constData());
    PngReadOptions options;
    options.maxPixels = fuzz::kFuzzPicturePixels;
    // Small pictures go both ways, in one go and row by row.
    options.oneShotBytes = size % 2 ? 0 : options.oneShotBytes;
    const PngDecodeResult ours = decodePng(bytes, options);
    if (ours.status != PngDecodeStatus::Decoded)
        return 0;
    if (ours.bitmap.isEmpty() || qint64(ours.bitmap.width()) * ours.bitmap.height() > fuzz::kFuzzPicturePixels)
        fuzz::broken("a decoded picture is empty or beyond the limit");
    const Bitmap byLibpng = test::readPngWithLibpng(bytes, png_uint_32(fuzz::kFuzzPicturePixels));
    if (!byLibpng.isEmpty() && !test::samePixels(ours.bitmap, byLibpng))
        fuzz::broken("our reader and libpng read different pixels");
    const bool keyed16 = size > 25 && uint8_t(data[24]) == 16 && data[25] == 2 && bytes.contains("tRNS");
    const qsizetype plte = bytes.indexOf("PLTE");
    const bool shortPalette = size > 25 && data[25] == 3 && data[24] <= 8 && plte >= 4 &&
                              (uint32_t(uint8_t(data[plte - 2])) << 8 | uint8_t(data[plte - 1])) / 3 < (1u << data[24]);
    const qsizetype trns = bytes.indexOf("tRNS");
    const bool wideKey = [&] {
        if (size <= 25 || trns < 4 || (data[25] != 0 && data[25] != 2) || data[24] >= 16)
            return false;
        const int samples = data[25] == 0 ? 1 : 3;
        for (int i = 0; i < samples && trns + 4 + 2 * i + 1 < bytes.size(); ++i)
            if ((uint32_t(uint8_t(bytes[trns + 4 + 2 * i])) << 8 | uint8_t(bytes[trns + 5 + 2 * i])) >> data[24])
                return true;
        return false;
    }();
    if (!keyed16 && !shortPalette && !wideKey) {
        const Bitmap byQt = test::readPngWithQt(bytes);
        if (!byQt.isEmpty() && !test::samePixels(ours.bitmap, byQt))
            fuzz::broken("our reader and Qt's read different pixels");
    }
    return 0;
}
