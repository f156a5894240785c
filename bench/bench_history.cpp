// The document history: undo and redo of a filter on a large cover are swaps
// of shared pictures, and a command costs about the same with and without the
// history around it.

#include "app/document.h"
#include "app/document_history.h"
#include "app/filter_commands.h"
#include "app/layer_commands.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

using namespace corvane;

namespace {

std::string loadLabel()
{
    double load[3] = {};
    if (getloadavg(load, 3) < 1)
        return "load ?";
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Undo and redo of a blur on a 6000 x 4000 cover; the blur runs once, untimed.
void BM_UndoRedoBlurLargeCover(benchmark::State& state)
{
    const bool undo = state.range(0) == 0;
    Document doc;
    doc.setCover(bench::photoLike(6000, 4000, 5));
    FilterParams blur;
    blur.radius = 3;
    doc.history().apply(QStringLiteral("Blur Cover"), [&] { return applyFilter(doc, FilterTarget::Cover, FilterKind::Blur, blur); });
    doc.history().undo(); // warm-up
    doc.history().redo();
    for (auto _ : state) {
        state.PauseTiming();
        if (!undo)
            doc.history().undo();
        state.ResumeTiming();
        if (undo)
            doc.history().undo();
        else
            doc.history().redo();
        state.PauseTiming();
        if (undo)
            doc.history().redo();
        state.ResumeTiming();
    }
    state.SetLabel((undo ? "undo, " : "redo, ") + loadLabel());
}
BENCHMARK(BM_UndoRedoBlurLargeCover)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A cheap command (flipping a layer) on a document of 20 layers: called
// directly as before the history existed (0), and as one step of it (1).
void BM_CommandOn20Layers(benchmark::State& state)
{
    const bool withHistory = state.range(0) == 1;
    Document doc;
    doc.setCover(bench::photoLike(520, 260, 3));
    for (int i = 1; i < 20; ++i) {
        const Bitmap b = i % 2 ? bench::bokehLike(550, 350, unsigned(i)) : bench::photoLike(200, 120, unsigned(i));
        doc.addLayer(b, QPoint(10 * i, 5 * i), 255, QStringLiteral("L%1").arg(i), QStringLiteral("L%1").arg(i),
                     ImageLayer);
    }
    doc.history().setLimits(100, qint64(1) << 30);
    int n = 0;
    for (auto _ : state) {
        const int layer = 1 + (n++ % 19);
        if (withHistory)
            doc.history().apply(QStringLiteral("Flip Layer"), [&] { flipLayer(doc, layer, true); });
        else
            flipLayer(doc, layer, true);
    }
    state.SetLabel((withHistory ? "through the history, " : "direct, ") + loadLabel());
}
BENCHMARK(BM_CommandOn20Layers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
