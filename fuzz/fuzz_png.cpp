// Decoding a picture member: any bytes are refused with a TemplateError or
// decoded into a picture of the size its header claims.
#include "fuzz/fuzz_support.h"

#include "template/png_member.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::input(data, size);
    const std::optional<QSize> claimed = pngHeaderSize(bytes);
    if (claimed && qint64(claimed->width()) * claimed->height() > fuzz::kFuzzPicturePixels)
        return 0;
    Bitmap picture;
    try {
        picture = decodePngMember(bytes, QStringLiteral("fuzz.png"));
    } catch (const TemplateError&) {
        return 0;
    }
    if (!claimed || picture.size() != *claimed)
        fuzz::broken("a decoded picture has another size than its header claims");
    return 0;
}
