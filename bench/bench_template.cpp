// Saving and opening a 20-layer template (a 1500 x 500 photo cover and 19
// layers of 520 x 260), side by side with the PNG work on the same pictures
// and with the container and XML work alone.
#include "bench_support.h"

#include "app/document.h"
#include "imaging/parallel.h"
#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "app/template_io.h"
#include "template/xml_tree.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

using namespace corvane;

namespace {

struct Fixture {
    QTemporaryDir dir;
    Document document;
    QString path;
    std::vector<QByteArray> pngs; // the members' PNG bytes, layer order
    TemplatePackage package;

    Fixture()
    {
        document.setCover(bench::photoLike(1500, 500, 1));
        for (int i = 1; i < 20; ++i)
            document.addLayer(bench::photoLike(520, 260, unsigned(i + 1), i % 2 ? 255 : 200), {16, 21}, 255,
                              QStringLiteral("Layer \"%1\" & more").arg(i), QStringLiteral("Layer %1").arg(i),
                              ImageLayer);
        path = dir.filePath("bench.cvt");
        SaveTemplate(document, path);
        package = TemplatePackage::load(path);
        for (int i = 0; i < document.layerCount(); ++i)
            pngs.push_back(*package.member(document.DocumentLayers.layerName(i) + QStringLiteral(".png")));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Runs body over [0, n): side by side on the worker threads, or on this one.
void runOver(int n, bool parallel, const std::function<void(int, int)>& body)
{
    if (parallel)
        parallelFor(n, 1, body);
    else
        body(0, n);
}

void setPixels(benchmark::State& state)
{
    state.counters["layers"] = fixture().document.layerCount();
}

// ---- save

void BM_SaveTemplate(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("save.cvt");
    for (auto _ : state)
        SaveTemplate(f.document, out);
    setPixels(state);
}
BENCHMARK(BM_SaveTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

// PNG encoding of the same pictures, as the save does it (side by side) and one after another.
void BM_SavePngEncode(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool parallel = state.range(0) != 0;
    const int n = f.document.layerCount();
    std::vector<QByteArray> out(static_cast<size_t>(n));
    for (auto _ : state) {
        runOver(n, parallel, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                out[size_t(i)] = encodePngMember(f.document.DocumentLayers.layerBitmap(i));
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(parallel ? "side by side" : "one after another");
    setPixels(state);
}
BENCHMARK(BM_SavePngEncode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything of a save but the PNG encoding: both XML documents, the
// container and writing the file.
void BM_SaveContainerAndXml(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString out = f.dir.filePath("container.cvt");
    for (auto _ : state) {
        TemplatePackage p;
        XmlDocument info = f.document.TextSettingsTree;
        info.root.removeChild("info");
        info.root.addChild("info").addChild("version", "t");
        const XmlDocument layers = layersInfoTree(f.document);
        for (int i = 0; i < f.document.layerCount(); ++i)
            p.addMember(f.document.DocumentLayers.layerName(i) + QStringLiteral(".png"), f.pngs[size_t(i)]);
        p.addMember(QByteArrayView("info.xml"), writeXml(info));
        p.addMember(QByteArrayView("layers.xml"), writeXml(layers));
        p.save(out);
    }
    setPixels(state);
}
BENCHMARK(BM_SaveContainerAndXml)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- open

void BM_OpenTemplate(benchmark::State& state)
{
    Fixture& f = fixture();
    Document d;
    for (auto _ : state)
        OpenTemplate(d, f.path);
    setPixels(state);
}
BENCHMARK(BM_OpenTemplate)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenPngDecode(benchmark::State& state)
{
    Fixture& f = fixture();
    const bool parallel = state.range(0) != 0;
    const int n = int(f.pngs.size());
    std::vector<Bitmap> out(static_cast<size_t>(n));
    for (auto _ : state) {
        runOver(n, parallel, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                out[size_t(i)] = decodePngMember(f.pngs[size_t(i)], QStringLiteral("bench"));
        });
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(parallel ? "side by side" : "one after another");
    setPixels(state);
}
BENCHMARK(BM_OpenPngDecode)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Everything of an open but the PNG decoding: reading and checking the
// package, both XML documents, and finding every layer's member.
void BM_OpenContainerAndXml(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const TemplatePackage p = TemplatePackage::load(f.path);
        const XmlDocument info = readXml(p.memberView(p.indexOf(QByteArrayView("info.xml"))), "info.xml");
        const XmlDocument layers = readXml(p.memberView(p.indexOf(QByteArrayView("layers.xml"))), "layers.xml");
        int found = 0;
        for (const XmlElement& e : layers.root.child("Layers")->children)
            found += p.indexOf(QByteArrayView(QByteArray(e.value + ".png"))) >= 0;
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(info.root.children.size());
    }
    setPixels(state);
}
BENCHMARK(BM_OpenContainerAndXml)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
