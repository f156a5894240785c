// Saving and opening the 20-layer template of the benchmarks (a 6000 x 4000
// photo cover and 19 layers of 520 x 260; saves also with a cover of
// photographic noise), side by side with Qt's PNG writer and reader at their
// default settings on the same pictures (saves also at Qt's fastest zlib
// level), and loading a
// 6000 x 4000 JPEG as the cover against Qt's own read of the file.
//
// Both sides use the same threads: the pictures of Qt's side are encoded and
// decoded side by side on our worker pool, as the save and the open do with
// ours. Run once with CORVANE_THREADS=1 (one thread each) and once without
// (all cores each). Each comparison has a warm-up round, then alternates the
// two sides round by round; it reports medians of wall and process CPU time
// and the load average before and after.
#include "bench_support.h"

#include "app/cover_commands.h"
#include "app/document.h"
#include "imaging/layered_bitmap.h"
#include "imaging/parallel.h"
#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "app/template_io.h"
#include "template/xml_tree.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace corvane;

namespace {


// ---------------------------------------------------------------- side by side

using SideBySide = bench::Comparison;

// One warm-up round of each side, then `rounds` rounds, the side that goes
// first alternating.
SideBySide sideBySide(int rounds, const std::function<void()>& ours, const std::function<void()>& peer)
{
    return bench::compare(rounds, 1, ours, peer);
}

void reportTimed(benchmark::State& state, const SideBySide& s, const std::string& what)
{
    state.SetIterationTime(s.oursMs / 1000);
    bench::report(state, s, what);
}

// ---------------------------------------------------------------- the template

// A 6000 x 4000 cover of photographic noise: the synthetic photo with
// every channel moved by up to +-12 at random, which compresses about as
// badly as a real photo does (the synthetic one compresses far better).
Bitmap noisyPhoto()
{
    Bitmap b = bench::photoLike(6000, 4000, 1);
    parallelFor(b.height(), 64, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t state = 0x9E3779B9u * uint32_t(y + 1);
            Pixel* p = b.row(y);
            for (int x = 0; x < b.width(); ++x) {
                state ^= state << 13, state ^= state >> 17, state ^= state << 5;
                auto move = [](uint8_t c, uint32_t r) { return uint8_t(std::clamp(int(c) + int(r % 25) - 12, 0, 255)); };
                p[x].b = move(p[x].b, state);
                p[x].g = move(p[x].g, state >> 8);
                p[x].r = move(p[x].r, state >> 16);
            }
        }
    });
    return b;
}

struct Fixture {
    QTemporaryDir dir;
    Document document;
    QString path;
    std::vector<const Bitmap*> pictures; // the layers' pictures, layer order
    std::vector<QByteArray> ours;        // their members as the save writes them
    std::vector<QByteArray> qt;          // and as Qt writes them
    std::vector<QByteArray> qtFast;      // and at Qt's fastest zlib level

    explicit Fixture(bool noisy)
    {
        document.setCover(noisy ? noisyPhoto() : bench::photoLike(6000, 4000, 1));
        for (int i = 1; i < 20; ++i)
            document.addLayer(bench::photoLike(520, 260, unsigned(i + 1), i % 2 ? 255 : 200), {16, 21}, 255,
                              QStringLiteral("Layer \"%1\" & more").arg(i), QStringLiteral("Layer %1").arg(i),
                              ImageLayer);
        path = dir.filePath("bench.cvt");
        SaveTemplate(document, path);
        const TemplatePackage package = TemplatePackage::load(path);
        for (int i = 0; i < document.layerCount(); ++i) {
            pictures.push_back(&document.DocumentLayers.layerBitmap(i));
            ours.push_back(*package.member(document.DocumentLayers.layerName(i) + QStringLiteral(".png")));
        }
        qt = qtEncode();
        qtFast = qtEncode(true);
    }

    // Qt's writer at its default settings, or at the fastest zlib level
    // (compression 20, which Qt maps to zlib level 1); an opaque picture as
    // RGB32, so that it too is written without alpha.
    static QByteArray qtPng(const Bitmap& b, bool fastest = false)
    {
        const QImage& src = b.image();
        const QImage view(src.constBits(), src.width(), src.height(), src.bytesPerLine(),
                          isFullyOpaque(b) ? QImage::Format_RGB32 : QImage::Format_ARGB32);
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (fastest)
            writer.setCompression(20);
        writer.write(view);
        return out;
    }

    std::vector<QByteArray> qtEncode(bool fastest = false) const
    {
        std::vector<QByteArray> out(pictures.size());
        parallelFor(int(pictures.size()), 1, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                out[size_t(i)] = qtPng(*pictures[size_t(i)], fastest);
        });
        return out;
    }

    static std::vector<QImage> qtDecode(const std::vector<QByteArray>& pngs)
    {
        std::vector<QImage> out(pngs.size());
        parallelFor(int(pngs.size()), 1, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                QByteArray data = pngs[size_t(i)];
                QBuffer buffer(&data);
                buffer.open(QIODevice::ReadOnly);
                out[size_t(i)] = QImageReader(&buffer, "png").read();
            }
        });
        return out;
    }
};

Fixture& fixture(bool noisy = false)
{
    if (noisy) {
        static Fixture f(true);
        return f;
    }
    static Fixture f(false);
    return f;
}

const char* coverName(bool noisy) { return noisy ? "a photographic-noise cover" : "a synthetic photo cover"; }

double megabytes(const std::vector<QByteArray>& v)
{
    double n = 0;
    for (const QByteArray& b : v)
        n += double(b.size());
    return n / (1 << 20);
}

// The whole save (pictures, XML, container, written to disk) against Qt's
// encoding of the same pictures alone, at its default level and (qt_fast_*)
// at its fastest zlib level. Argument: rounds, and 1 for the noise cover.
void BM_SaveTemplateVsQtEncode(benchmark::State& state)
{
    const bool noisy = state.range(1) != 0;
    Fixture& f = fixture(noisy);
    const QString out = f.dir.filePath("save.cvt");
    for (auto _ : state) {
        const SideBySide s = sideBySide(int(state.range(0)), [&] { SaveTemplate(f.document, out); },
                                        [&] { benchmark::DoNotOptimize(f.qtEncode()); });
        reportTimed(state, s,
                    std::string("save of 20 layers with ") + coverName(noisy) +
                        " 6000x4000 / Qt PNG encode of the same pictures");
        const SideBySide fast = sideBySide(int(state.range(0)), [&] { SaveTemplate(f.document, out); },
                                           [&] { benchmark::DoNotOptimize(f.qtEncode(true)); });
        state.counters["qt_fast_ms"] = fast.peerMs;
        state.counters["qt_fast_cpu_ms"] = fast.peerCpuMs;
        state.counters["ratio_to_fast"] = fast.peerMs > 0 ? fast.oursMs / fast.peerMs : 0;
        state.counters["cpu_ratio_to_fast"] = fast.peerCpuMs > 0 ? fast.oursCpuMs / fast.peerCpuMs : 0;
    }
    const double fileMb = double(QFileInfo(out).size()) / (1 << 20);
    state.counters["ours_file_MB"] = fileMb;
    state.counters["qt_png_MB"] = megabytes(f.qt);
    state.counters["qt_fast_png_MB"] = megabytes(f.qtFast);
    state.counters["size_ratio"] = fileMb / megabytes(f.qt);
}
BENCHMARK(BM_SaveTemplateVsQtEncode)
    ->Args({15, 0})
    ->Args({15, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The PNG encoding alone, equal work on both sides.
void BM_PngEncodeVsQt(benchmark::State& state)
{
    const bool noisy = state.range(1) != 0;
    Fixture& f = fixture(noisy);
    for (auto _ : state) {
        const SideBySide s = sideBySide(int(state.range(0)), [&] { benchmark::DoNotOptimize(encodePngMembers(f.pictures)); },
                                        [&] { benchmark::DoNotOptimize(f.qtEncode()); });
        reportTimed(state, s, std::string("PNG encode of the 20 pictures with ") + coverName(noisy));
        const SideBySide fast = sideBySide(int(state.range(0)),
                                           [&] { benchmark::DoNotOptimize(encodePngMembers(f.pictures)); },
                                           [&] { benchmark::DoNotOptimize(f.qtEncode(true)); });
        state.counters["qt_fast_ms"] = fast.peerMs;
        state.counters["qt_fast_cpu_ms"] = fast.peerCpuMs;
        state.counters["ratio_to_fast"] = fast.peerMs > 0 ? fast.oursMs / fast.peerMs : 0;
        state.counters["cpu_ratio_to_fast"] = fast.peerCpuMs > 0 ? fast.oursCpuMs / fast.peerCpuMs : 0;
    }
    state.counters["ours_png_MB"] = megabytes(f.ours);
    state.counters["qt_png_MB"] = megabytes(f.qt);
    state.counters["qt_fast_png_MB"] = megabytes(f.qtFast);
    state.counters["size_ratio"] = megabytes(f.ours) / megabytes(f.qt);
}
BENCHMARK(BM_PngEncodeVsQt)
    ->Args({15, 0})
    ->Args({15, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The whole open (container, XML, pictures, the document replaced) against
// Qt's decoding of its own PNGs of the same pictures alone.
void BM_OpenTemplateVsQtDecode(benchmark::State& state)
{
    Fixture& f = fixture();
    Document d;
    for (auto _ : state) {
        const SideBySide s = sideBySide(int(state.range(0)), [&] { OpenTemplate(d, f.path); },
                                        [&] { benchmark::DoNotOptimize(Fixture::qtDecode(f.qt)); });
        reportTimed(state, s, "open of 20 layers with a 6000x4000 cover / Qt PNG decode of its own files");
    }
}
BENCHMARK(BM_OpenTemplateVsQtDecode)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The PNG decoding alone: ours of our members against Qt's of its own files;
// Qt's decoding of our members beside them.
void BM_PngDecodeVsQt(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<PngMemberSource> members;
    for (const QByteArray& png : f.ours)
        members.push_back({png, QStringLiteral("bench")});
    for (auto _ : state) {
        const SideBySide s = sideBySide(int(state.range(0)), [&] { benchmark::DoNotOptimize(decodePngMembers(members)); },
                                        [&] { benchmark::DoNotOptimize(Fixture::qtDecode(f.qt)); });
        reportTimed(state, s, "PNG decode of the 20 pictures");
        const SideBySide qtOnOurs = sideBySide(int(state.range(0)), [&] { benchmark::DoNotOptimize(Fixture::qtDecode(f.ours)); },
                                               [&] { benchmark::DoNotOptimize(Fixture::qtDecode(f.qt)); });
        state.counters["qt_on_ours_ms"] = qtOnOurs.oursMs;
        state.counters["qt_on_ours_cpu_ms"] = qtOnOurs.oursCpuMs;
    }
}
BENCHMARK(BM_PngDecodeVsQt)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a JPEG cover

// "Load From File" of a 6000 x 4000 JPEG (read, made the cover, the preview
// overlay marked for redrawing) against QImageReader reading the same file.
// Most of the difference is memory: a fresh 96 MB picture mapped page by page
// (Qt) against one mapped in one go (ours). So Qt's decoding into a picture
// whose pages are already mapped is reported beside it (qt_into_mapped_*):
// the decoding alone.
void BM_LoadJpegCoverVsQtRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (!bench::photoLike(6000, 4000, 11).save(path)) {
        state.SkipWithError("cannot write the photo");
        return;
    }
    Document doc;
    QImage mapped;
    for (auto _ : state) {
        const SideBySide s = sideBySide(
            int(state.range(0)), [&] { benchmark::DoNotOptimize(loadCover(doc, path, nullptr)); },
            [&] { benchmark::DoNotOptimize(QImageReader(path).read()); });
        reportTimed(state, s, "6000x4000 JPEG as the cover / QImageReader of the file");
        const SideBySide decode = sideBySide(
            int(state.range(0)), [&] { benchmark::DoNotOptimize(loadCover(doc, path, nullptr)); },
            [&] {
                QImageReader reader(path);
                reader.read(&mapped);
                benchmark::DoNotOptimize(mapped.constBits());
            });
        state.counters["qt_into_mapped_ms"] = decode.peerMs;
        state.counters["qt_into_mapped_cpu_ms"] = decode.peerCpuMs;
        state.counters["ratio_to_mapped"] = decode.peerMs > 0 ? decode.oursMs / decode.peerMs : 0;
        state.counters["cpu_ratio_to_mapped"] = decode.peerCpuMs > 0 ? decode.oursCpuMs / decode.peerCpuMs : 0;
    }
}
BENCHMARK(BM_LoadJpegCoverVsQtRead)->Arg(15)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
