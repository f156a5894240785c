// Picture files from outside (PNG, JPEG and whatever else Qt reads) through
// the one reader: any bytes are refused with a message or decoded into a
// picture within the size limit.
#include "fuzz/fuzz_support.h"

#include "imaging/bitmap.h"
#include "imaging/jpeg_reader.h"
#include "imaging/png_codec.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // PNG check sums made right on odd-sized inputs, kept as they are on the others.
    const QByteArray bytes = size % 2 ? fuzz::withChunkChecksums(fuzz::input(data, size)) : fuzz::input(data, size);
    // The fuzzer's memory limit is below the program's picture limit: the
    // readers are called with the fuzzer's.
    Bitmap picture;
    QString problem;
    if (bytes.startsWith("\x89PNG")) {
        PngReadOptions options;
        options.maxPixels = fuzz::kFuzzPicturePixels;
        options.oneShotBytes = size % 4 == 1 ? 0 : options.oneShotBytes;
        PngDecodeResult r = decodePng(bytes, options);
        picture = std::move(r.bitmap);
        problem = r.problem;
        if ((r.status == PngDecodeStatus::Decoded) == picture.isEmpty())
            fuzz::broken("a PNG decode's status and picture disagree");
    } else if (looksLikeJpeg(bytes)) {
        JpegDecodeResult r = decodeJpeg(bytes, fuzz::kFuzzPicturePixels);
        picture = std::move(r.bitmap);
        problem = r.problem;
        if (r.decoded == picture.isEmpty())
            fuzz::broken("a JPEG decode's result and picture disagree");
    } else if (size < 4096) {
        picture = Bitmap::fromData(bytes, nullptr, &problem);
    } else {
        return 0;
    }
    if (picture.isEmpty() && problem.isEmpty())
        fuzz::broken("a picture was refused without a reason");
    if (qint64(picture.width()) * picture.height() > kMaxPicturePixels)
        fuzz::broken("a decoded picture is beyond the limit");
    return 0;
}
