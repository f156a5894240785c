// QR codes: encoding a version-40 symbol and drawing it at 4 pixels per module
// (740 x 740 with the quiet zone), square and rounded modules. The goal is
// encoding and drawing together in at most 10 ms. Both run on one thread;
// nothing here is parallel, so there is no "all threads" figure to compare.
#include "designers/qr_code.h"

#include "bench_support.h"

#include <QFile>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

using corvane::bench::loadAverage;

// The longest text a version-40 L symbol holds in byte mode: 2953 bytes.
QrCodeSettings version40(bool rounded)
{
    QrCodeSettings s;
    for (int i = 0; i < 2953; ++i)
        s.text += QChar(u'a' + (i * 7) % 26);
    s.errorLevel = QrErrorLevel::L;
    s.moduleSize = 4;
    s.rounded = rounded;
    return s;
}

void label(benchmark::State& state, const QrCodeSettings& s, const char* what)
{
    const QrEncoding e = EncodeQr(s.text, s.errorLevel, s.micro);
    const QSize px = qrPictureSize(s, e.symbol);
    state.SetLabel(std::string(what) + ", " + e.symbol.versionName().toStdString() + ", " + std::to_string(px.width()) +
                   "x" + std::to_string(px.height()) + (s.rounded ? ", rounded" : ", square"));
    state.counters["load_avg"] = loadAverage();
}

void BM_QrEncodeAndDraw(benchmark::State& state)
{
    const QrCodeSettings s = version40(state.range(0) != 0);
    benchmark::DoNotOptimize(MakeQrCode(s)); // warm-up: library tables, first allocation
    for (auto _ : state) {
        Bitmap b = MakeQrCode(s);
        benchmark::DoNotOptimize(b.row(0));
    }
    label(state, s, "encode + draw");
}
BENCHMARK(BM_QrEncodeAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QrEncode(benchmark::State& state)
{
    const QrCodeSettings s = version40(false);
    benchmark::DoNotOptimize(EncodeQr(s.text, s.errorLevel, s.micro));
    for (auto _ : state) {
        QrEncoding e = EncodeQr(s.text, s.errorLevel, s.micro);
        benchmark::DoNotOptimize(e.symbol.modules.data());
    }
    label(state, s, "encode");
}
BENCHMARK(BM_QrEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QrDraw(benchmark::State& state)
{
    const QrCodeSettings s = version40(state.range(0) != 0);
    const QrSymbol symbol = EncodeQr(s.text, s.errorLevel, s.micro).symbol;
    benchmark::DoNotOptimize(RenderQr(symbol, s));
    for (auto _ : state) {
        Bitmap b = RenderQr(symbol, s);
        benchmark::DoNotOptimize(b.row(0));
    }
    label(state, s, "draw");
}
BENCHMARK(BM_QrDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
