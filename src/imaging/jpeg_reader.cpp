#include "imaging/jpeg_reader.h"

#include "imaging/lazy_library.h"
#include "imaging/page_memory.h"

#include <cstdio> // jpeglib.h needs FILE
#include <csetjmp>
#include <cstring>
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <new>
#include <vector>

namespace corvane {

namespace {

// libjpeg, opened when a JPEG picture is first read (see lazy_library.h).
struct Jpeg {
    decltype(&jpeg_std_error) std_error = nullptr;
    decltype(&jpeg_CreateDecompress) CreateDecompress = nullptr;
    decltype(&jpeg_destroy_decompress) destroy_decompress = nullptr;
    decltype(&jpeg_mem_src) mem_src = nullptr;
    decltype(&jpeg_read_header) read_header = nullptr;
    decltype(&jpeg_calc_output_dimensions) calc_output_dimensions = nullptr;
    decltype(&jpeg_start_decompress) start_decompress = nullptr;
    decltype(&jpeg_read_scanlines) read_scanlines = nullptr;
};

LazyLibrary& jpegLibrary()
{
    static LazyLibrary library(CORVANE_JPEG_SONAME);
    return library;
}

// Null where the library cannot be had.
const Jpeg* jpeg()
{
    static const Jpeg* const api = []() -> const Jpeg* {
        static Jpeg j;
        LazyLibrary& library = jpegLibrary();
        const bool found = library.resolve(j.std_error, "jpeg_std_error") &&
                           library.resolve(j.CreateDecompress, "jpeg_CreateDecompress") &&
                           library.resolve(j.destroy_decompress, "jpeg_destroy_decompress") &&
                           library.resolve(j.mem_src, "jpeg_mem_src") &&
                           library.resolve(j.read_header, "jpeg_read_header") &&
                           library.resolve(j.calc_output_dimensions, "jpeg_calc_output_dimensions") &&
                           library.resolve(j.start_decompress, "jpeg_start_decompress") &&
                           library.resolve(j.read_scanlines, "jpeg_read_scanlines");
        return found ? &j : nullptr;
    }();
    return api;
}

// libjpeg reports errors by a jump back to the call that started the step;
// each step below is a plain function without C++ objects of its own, so
// that the jump skips no destructor.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->back, 1);
}

// Warnings of missing or damaged image data, after which libjpeg would paint
// grey, stop the decode; others (stray bytes between markers, say) do not.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level != -1)
        return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        errorExit(cinfo);
    ++cinfo->err->num_warnings;
}

void noOutput(j_common_ptr) {}

bool readHeader(jpeg_decompress_struct* cinfo, ErrorManager* err)
{
    if (setjmp(err->back))
        return false;
    jpeg()->read_header(cinfo, TRUE);
    return true;
}

bool start(jpeg_decompress_struct* cinfo, ErrorManager* err)
{
    if (setjmp(err->back))
        return false;
    jpeg()->start_decompress(cinfo);
    return true;
}

// Rows into `rows`; -1 on an error.
int readRows(jpeg_decompress_struct* cinfo, ErrorManager* err, JSAMPARRAY rows, JDIMENSION count)
{
    if (setjmp(err->back))
        return -1;
    return int(jpeg()->read_scanlines(cinfo, rows, count));
}

struct Decompressor {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    Decompressor()
    {
        cinfo.err = jpeg()->std_error(&err.base);
        err.base.error_exit = errorExit;
        err.base.emit_message = emitMessage;
        err.base.output_message = noOutput;
        jpeg()->CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(cinfo));
    }
    ~Decompressor() { jpeg()->destroy_decompress(&cinfo); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
};

JpegDecodeResult failed(const QString& problem)
{
    JpegDecodeResult r;
    r.problem = problem;
    return r;
}

} // namespace

bool looksLikeJpeg(QByteArrayView data)
{
    // The start-of-image marker; libjpeg skips any bytes between it and the
    // next marker, so nothing more is asked of the start.
    return data.size() >= 2 && uint8_t(data[0]) == 0xFF && uint8_t(data[1]) == 0xD8;
}

JpegDecodeResult decodeJpeg(QByteArrayView data, qint64 maxPixels, const Progress& progress)
{
    if (!looksLikeJpeg(data))
        return failed(QStringLiteral("not a JPEG picture"));
    if (!jpeg())
        return failed(jpegLibrary().problem());
    Decompressor d;
    jpeg_decompress_struct* cinfo = &d.cinfo;
    const auto why = [&] { return QString::fromLatin1(d.err.message); };
    // The coefficients of a progressive picture are all kept: bounded by the
    // data there, libjpeg refuses beyond that ("backing store").
    cinfo->mem->max_memory_to_use = long((qint64(16) << 20) + std::min<qint64>(qint64(data.size()) * 1024, qint64(1) << 40));
    jpeg()->mem_src(cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    if (!readHeader(cinfo, &d.err))
        return failed(d.err.base.msg_code == JWRN_JPEG_EOF ? QStringLiteral("the data ends before the picture does")
                                                           : QStringLiteral("the header cannot be read (%1)").arg(why()));
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg()->calc_output_dimensions(cinfo);
    const qint64 w = cinfo->output_width, h = cinfo->output_height;
    if (w <= 0 || h <= 0 || w * h > maxPixels)
        return failed(QStringLiteral("the picture claims %1 x %2 pixels, which is empty or too large").arg(w).arg(h));
    if (!start(cinfo, &d.err)) {
        if (d.err.base.msg_code == JERR_NO_BACKING_STORE)
            return failed(QStringLiteral("the picture claims %1 x %2 pixels, far more than its data can hold").arg(w).arg(h));
        if (d.err.base.msg_code == JWRN_JPEG_EOF || d.err.base.msg_code == JWRN_HIT_MARKER)
            return failed(QStringLiteral("the data ends before the picture does"));
        return failed(QStringLiteral("the picture cannot be decoded (%1)").arg(why()));
    }
    try {
        Bitmap picture = bitmapMappedAsWritten(int(w), int(h));
        std::vector<uint8_t> cmykRow(cmyk ? size_t(w) * 4 : 0);
        const qint64 total = data.size();
        int sinceReport = 0;
        while (cinfo->output_scanline < cinfo->output_height) {
            const int y = int(cinfo->output_scanline);
            JSAMPROW row = cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(picture.row(y));
            const int n = readRows(cinfo, &d.err, &row, 1);
            if (n < 0)
                return failed(d.err.base.msg_code == JWRN_JPEG_EOF || d.err.base.msg_code == JWRN_HIT_MARKER
                                  ? QStringLiteral("the data ends before the picture does")
                                  : QStringLiteral("the picture data is damaged (%1)").arg(why()));
            if (n == 0)
                return failed(QStringLiteral("the picture data is damaged"));
            if (cmyk) {
                // Adobe's CMYK JPEGs hold the inks inverted.
                Pixel* out = picture.row(y);
                for (qint64 x = 0; x < w; ++x) {
                    const uint8_t* p = cmykRow.data() + 4 * x;
                    out[x] = Pixel(uint8_t(p[0] * p[3] / 255), uint8_t(p[1] * p[3] / 255), uint8_t(p[2] * p[3] / 255));
                }
            }
            if (progress && (++sinceReport >= 64 || cinfo->output_scanline == cinfo->output_height)) {
                sinceReport = 0;
                reportProgress(progress, total - qint64(cinfo->src->bytes_in_buffer), total);
            }
        }
        // Whatever follows the last row (the end marker, other data) is not read.
        JpegDecodeResult r;
        r.decoded = true;
        r.bitmap = std::move(picture);
        return r;
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(w).arg(h));
    }
}

} // namespace corvane
