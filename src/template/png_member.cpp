/*
 * Converts between Bitmap pictures and the PNG bytes of template members, on top of encodePng and
 * decodePng, with TemplateError messages. decodePngMember reads the claimed size from the header
 * with pngHeaderSize and refuses empty or oversized pictures. It then has checkPngChunks check the
 * chunk lengths before decodePng runs. The plural functions run one call per picture through
 * forEachInParallel and keep results and errors in input order. With progress, decodePngMembers
 * decodes on a separate thread while the calling thread polls a shared byte counter and can set a
 * stop flag.
 */
#include "template/png_member.h"

#include "imaging/parallel.h"
#include "imaging/png_codec.h"
#include "template/png_chunks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <exception>
#include <new>
#include <utility>

namespace corvane {

QByteArray encodePngMember(const Bitmap& bitmap, const Progress& progress)
{
    if (bitmap.isEmpty())
        throw TemplateError(QStringLiteral("An empty picture cannot be stored"));
    try {
        PngWriteOptions options;
        options.progress = progress;
        return encodePng(bitmap, options);
    } catch (const std::bad_alloc&) {
        throw TemplateError(QStringLiteral("The picture cannot be stored as PNG: not enough memory for %1 x %2 pixels")
                                .arg(bitmap.width())
                                .arg(bitmap.height()));
    }
}

namespace {

// Runs job(i) for every index on the worker threads and rethrows the first
// (lowest index) error afterwards.
template <typename Job>
void forEachInParallel(int count, const Job& job)
{
    // There is one slot per index, so each worker writes only its own entry without a lock.
    // Scanning in index order afterwards makes the reported error independent of thread
    // scheduling.
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    parallelFor(count, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            try {
                job(i);
            } catch (...) {
                errors[size_t(i)] = std::current_exception();
            }
        }
    });
    for (const auto& e : errors)
        if (e)
            std::rethrow_exception(e);
}

} // namespace

std::vector<QByteArray> encodePngMembers(const std::vector<const Bitmap*>& bitmaps)
{
    std::vector<QByteArray> out(bitmaps.size());
    forEachInParallel(int(bitmaps.size()), [&](int i) { out[size_t(i)] = encodePngMember(*bitmaps[size_t(i)]); });
    return out;
}

std::vector<Bitmap> decodePngMembers(const std::vector<PngMemberSource>& members, const Progress& progress)
{
    std::vector<Bitmap> out(members.size());
    if (!progress) {
        forEachInParallel(int(members.size()), [&](int i) {
            out[size_t(i)] = decodePngMember(members[size_t(i)].data, members[size_t(i)].what);
        });
        return out;
    }
    // The total is the sum of the member sizes. Each member adds the image data bytes its decode
    // reports, capped at the member's size, and is topped up to its full size when it finishes.
    qint64 total = 0;
    for (const PngMemberSource& m : members)
        total += m.data.size();
    std::atomic<qint64> consumed{0};
    std::atomic<bool> stop{false};
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread decoding([&] {
        try {
            forEachInParallel(int(members.size()), [&](int i) {
                const PngMemberSource& m = members[size_t(i)];
                qint64 counted = 0;
                // Adds only the growth since this member's last report to the shared counter, so
                // repeated reports are not counted twice.
                const auto count = [&](qint64 upTo) {
                    consumed += upTo - counted;
                    counted = upTo;
                };
                // Image data bytes are close to the member's: counted as
                // such, the whole member once it is decoded.
                out[size_t(i)] = decodePngMember(m.data, m.what, [&](qint64 done, qint64) {
                    count(std::min<qint64>(done, m.data.size()));
                    // Returning false makes decodePng stop, which happens once the calling thread
                    // has set stop.
                    return !stop.load();
                });
                count(m.data.size());
            });
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    bool cancelled = false;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            if (finished.wait_for(lock, std::chrono::milliseconds(50), [&] { return done; }))
                break;
        }
        // progress is called only on this thread. Once it answers false it is not asked again, but
        // the loop still waits for the workers to end.
        if (!cancelled && !progress(std::min(consumed.load(), total), total)) {
            cancelled = true;
            stop = true;
        }
    }
    decoding.join();
    if (cancelled)
        throw WorkCancelled();
    if (error)
        std::rethrow_exception(error);
    return out;
}

std::optional<QSize> pngHeaderSize(QByteArrayView data)
{
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The minimum is the 8-byte signature, a 4-byte length, a 4-byte type and 13 bytes of IHDR
    // data: 29 bytes.
    if (data.size() < 8 + 8 + 13 || std::memcmp(data.data(), signature, 8) != 0)
        return std::nullopt;
    const auto* u = reinterpret_cast<const unsigned char*>(data.data());
    const auto be32 = [&](int at) {
        return (quint32(u[at]) << 24) | (quint32(u[at + 1]) << 16) | (quint32(u[at + 2]) << 8) | quint32(u[at + 3]);
    };
    if (be32(8) != 13 || std::memcmp(u + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const quint32 w = be32(16), h = be32(20);
    constexpr quint32 limit = 0x7FFFFFFF;
    return QSize(int(qMin(w, limit)), int(qMin(h, limit)));
}

Bitmap decodePngMember(QByteArrayView data, const QString& what, const Progress& progress)
{
    const std::optional<QSize> size = pngHeaderSize(data);
    if (!size)
        throw TemplateError(QStringLiteral("%1: not a PNG picture").arg(what));
    // The product is taken in 64 bits: 70000 x 70000 is 4.9 billion, more than an int holds.
    if (size->isEmpty() || qint64(size->width()) * size->height() > kMaxPicturePixels)
        throw TemplateError(QStringLiteral("%1: the picture claims %2 x %3 pixels, which is empty or too large")
                                .arg(what)
                                .arg(size->width())
                                .arg(size->height()));
    checkPngChunks(data, what);
    PngReadOptions options;
    options.progress = progress;
    PngDecodeResult decoded = decodePng(data, options);
    if (decoded.status != PngDecodeStatus::Decoded)
        throw TemplateError(QStringLiteral("%1: the PNG picture cannot be read (%2)").arg(what, decoded.problem));
    return std::move(decoded.bitmap);
}

} // namespace corvane
