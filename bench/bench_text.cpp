// The text designer: "Update Preview" end to end (the text rendered into the
// overlay, then the whole preview composed with the overlay on top) for text
// sizes 30, 120 and 400, blur radii 5 and 100 and every fill kind; and
// opening a template with ten text layers, then reopening one of them in the
// designer (settings read, fill made, text rendered). The figures carry the
// machine's load average and the thread count (CORVANE_THREADS limits it).
#include "bench_support.h"

#include "app/document.h"
#include "app/preview.h"
#include "designers/text_layer.h"
#include "imaging/parallel.h"
#include "imaging/texture.h"
#include "app/template_io.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = f.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

void countLoad(benchmark::State& state)
{
    state.counters["load"] = loadAverage();
    state.counters["threads"] = parallelThreads();
}

Bitmap texture()
{
    static const Bitmap t = LoadTextureAsPng(QDir(QStringLiteral(CORVANE_BIN_DIR)).filePath("Textures/Wood.cvx"));
    return t;
}

// The designer's own text, or a longer one that is wider than the preview
// from size 120 on (so the shadow's picture is too).
TextDesign design(int size, int blur, int fill, bool longText = false)
{
    TextDesign d;
    d.Text = longText ? QStringLiteral("Corvane Preview") : QStringLiteral("Preview");
    d.TexSize = size;
    d.BlurSize = blur;
    d.Fill = fill;
    d.GS1 = Pixel(0, 128, 192);
    d.GE1 = Pixel(128, 0, 255);
    d.GS2 = Pixel(64, 0, 128);
    d.GE2 = Pixel(0, 128, 255);
    d.Percent = 0.72;
    return d;
}

const char* kFillNames[] = {"solid", "gradient", "double", "texture"};

// range(0) text size, range(1) blur radius, range(2) fill kind, range(3) 1
// for the long text. The fill picture is made beforehand, as the designer
// keeps it between renderings.
void BM_UpdatePreview(benchmark::State& state)
{
    Document document;
    document.setCover(bench::photoLike(520, 260, 1));
    const TextDesign d = design(int(state.range(0)), int(state.range(1)), int(state.range(2)), state.range(3) != 0);
    const Bitmap fill = d.Fill == int(FillKind::Texture) ? texture() : MakeTextFill(d, document.layout().preview);
    LayeredBitmap overlay = makeTextOverlay(document.layout().preview);
    overlay.setLayerVisible(0, true);
    Bitmap surface;
    for (auto _ : state) {
        RenderTextLayer(d, fill, overlay);
        ZoneRedraw(document, surface, &overlay);
        benchmark::DoNotOptimize(surface.row(0));
    }
    state.SetLabel(QStringLiteral("\"%1\", size %2, blur %3, %4")
                       .arg(d.Text)
                       .arg(d.TexSize)
                       .arg(d.BlurSize)
                       .arg(QLatin1String(kFillNames[d.Fill]))
                       .toStdString());
    countLoad(state);
}
BENCHMARK(BM_UpdatePreview)
    ->ArgsProduct({{30, 120, 400}, {5, 100}, {0, 1, 2, 3}, {0}})
    ->ArgsProduct({{120}, {5, 100}, {0, 1, 2, 3}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The composition alone, for comparison with the figures above.
void BM_ComposePreviewOnly(benchmark::State& state)
{
    Document document;
    document.setCover(bench::photoLike(520, 260, 1));
    LayeredBitmap overlay = makeTextOverlay(document.layout().preview);
    overlay.setLayerVisible(0, true);
    RenderTextLayer(design(120, 5, 1), MakeTextFill(design(120, 5, 1), document.layout().preview), overlay);
    Bitmap surface;
    for (auto _ : state) {
        ZoneRedraw(document, surface, &overlay);
        benchmark::DoNotOptimize(surface.row(0));
    }
    countLoad(state);
}
BENCHMARK(BM_ComposePreviewOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// A template with ten full-size text layers over a photo cover.
struct TemplateFixture {
    QTemporaryDir dir;
    QString path;

    TemplateFixture()
    {
        Document d;
        d.setCover(bench::photoLike(520, 260, 1));
        for (int i = 0; i < 10; ++i) {
            TextDesign t = design(30 + 10 * i, 5 + i, i % 3);
            t.Text = QStringLiteral("Text layer %1").arg(i + 1);
            t.TY = -150 + 30 * i;
            const Bitmap picture = RenderTextPicture(t, MakeTextFill(t, d.layout().preview), d.layout().preview);
            const QString name = QStringLiteral("Text%1").arg(i + 1);
            d.addLayer(picture, QPoint(0, 0), 255, name, t.Text, TextLayer);
            StoreTextLayer(d.TextSettingsTree, name, CommitTextSettings(t), false);
        }
        path = dir.filePath("ten.cvt");
        SaveTemplate(d, path);
    }
};

void BM_OpenTemplateAndReopenTextLayer(benchmark::State& state)
{
    static TemplateFixture fixture;
    const int reopened = 5;
    for (auto _ : state) {
        Document d;
        OpenTemplate(d, fixture.path);
        const QString name = d.DocumentLayers.layerName(reopened + 1);
        TextDesign t;
        LoadTextSettings(t, *d.textSettings(name), d.DocumentLayers.layerOffset(reopened + 1));
        LayeredBitmap overlay = makeTextOverlay(d.layout().preview);
        RenderTextLayer(t, MakeTextFill(t, d.layout().preview), overlay);
        benchmark::DoNotOptimize(overlay.layerBitmap(0).row(0));
    }
    countLoad(state);
}
BENCHMARK(BM_OpenTemplateAndReopenTextLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The reopening alone (the template already open).
void BM_ReopenTextLayer(benchmark::State& state)
{
    static TemplateFixture fixture;
    Document d;
    OpenTemplate(d, fixture.path);
    const QString name = d.DocumentLayers.layerName(6);
    for (auto _ : state) {
        TextDesign t;
        LoadTextSettings(t, *d.textSettings(name), d.DocumentLayers.layerOffset(6));
        LayeredBitmap overlay = makeTextOverlay(d.layout().preview);
        RenderTextLayer(t, MakeTextFill(t, d.layout().preview), overlay);
        benchmark::DoNotOptimize(overlay.layerBitmap(0).row(0));
    }
    countLoad(state);
}
BENCHMARK(BM_ReopenTextLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
