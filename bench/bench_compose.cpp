// Layer composition against QPainter, dragging with pre-composed ranges, and
// flattening large stacks.
//
// Each comparison times both sides alternately in one benchmark (see
// bench::compare) on the same number of threads: run once with
// CORVANE_THREADS=1 (one thread each) and once without (all cores each; the
// QPainter peer then paints bands on the same worker threads).
// CORVANE_SIMD=avx2 or scalar picks a lower instruction set for our rows.
#include "bench_support.h"

#include "imaging/gamma.h"
#include "imaging/layered_bitmap.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace corvane;

namespace {

constexpr int kW = 550, kH = 350;

enum Case { Translucent, Opaque, OpaqueAllDrawn, TranslucentLinearPeer };

// Ten layers of the preview's size. OpaqueAllDrawn gives each opaque layer
// one pixel of alpha 254, so that no layer hides the ones below and every
// layer is drawn, as QPainter draws them.
std::vector<Bitmap> layers(Case c, int w = kW, int h = kH)
{
    std::vector<Bitmap> v;
    for (int i = 0; i < 10; ++i) {
        const bool translucent = c == Translucent || c == TranslucentLinearPeer;
        Bitmap b = translucent ? bench::bokehLike(w, h, unsigned(i + 1)) : bench::photoLike(w, h, unsigned(i + 1));
        if (c == OpaqueAllDrawn)
            b.row(h / 2)[w / 2].a = 254;
        v.push_back(b);
    }
    return v;
}

std::vector<QImage> premultiplied(const std::vector<Bitmap>& layers)
{
    std::vector<QImage> v;
    for (const Bitmap& b : layers)
        v.push_back(b.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return v;
}

// A picture in linear light (each channel E[c]), 16 bits a channel,
// premultiplied: what QPainter then composes does the same kind of work as
// our gamma blend (a mix of linear values), with no conversions in the loop.
QImage linearPremultiplied(const Bitmap& b)
{
    QImage out(b.width(), b.height(), QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < b.height(); ++y) {
        const Pixel* s = b.row(y);
        QRgba64* d = reinterpret_cast<QRgba64*>(out.scanLine(y));
        for (int x = 0; x < b.width(); ++x) {
            const uint32_t a = s[x].a * 257u;
            auto pm = [&](uint8_t c) { return quint16((uint32_t(gammaExpand(c)) * a + 32767) / 65535); };
            d[x] = QRgba64::fromRgba64(pm(s[x].r), pm(s[x].g), pm(s[x].b), quint16(a));
        }
    }
    return out;
}

// The largest difference of a channel between our picture and the peer's
// (the peer's converted to straight 8-bit; linear ones back through C), and
// the share of differing channels.
struct Difference {
    int largest = 0;
    double share = 0;
};
Difference difference(const Bitmap& ours, const QImage& peer, bool linear)
{
    Difference r;
    qint64 differing = 0;
    const QImage straight = peer.convertToFormat(linear ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    for (int y = 0; y < ours.height(); ++y) {
        const Pixel* o = ours.row(y);
        for (int x = 0; x < ours.width(); ++x) {
            int p[4];
            if (linear) {
                const QRgba64 q = reinterpret_cast<const QRgba64*>(straight.constScanLine(y))[x];
                p[0] = gammaCompress(q.blue());
                p[1] = gammaCompress(q.green());
                p[2] = gammaCompress(q.red());
                p[3] = q.alpha8();
            } else {
                const QRgb q = reinterpret_cast<const QRgb*>(straight.constScanLine(y))[x];
                p[0] = qBlue(q), p[1] = qGreen(q), p[2] = qRed(q), p[3] = qAlpha(q);
            }
            const int mine[4] = {o[x].b, o[x].g, o[x].r, o[x].a};
            for (int k = 0; k < 4; ++k) {
                const int dlt = std::abs(mine[k] - p[k]);
                r.largest = std::max(r.largest, dlt);
                differing += dlt != 0;
            }
        }
    }
    r.share = double(differing) / (4.0 * ours.width() * ours.height());
    return r;
}

// QPainter's source-over of every image onto the target, on our threads.
void painterStack(QImage& target, const std::vector<QImage>& imgs, bool setFirst = false)
{
    bench::paintInBands(target, [&](QPainter& p, int top) {
        for (size_t i = 0; i < imgs.size(); ++i) {
            p.setCompositionMode(setFirst && i == 0 ? QPainter::CompositionMode_Source
                                                    : QPainter::CompositionMode_SourceOver);
            p.drawImage(0, -top, imgs[i]);
        }
    });
}

// DrawStack of ten 550x350 layers onto an opaque preview against QPainter:
// for translucent layers also against QPainter composing 16-bit layers in
// linear light. The outputs of one composition of each side onto a fresh
// background are compared once.
void BM_DrawStackVsQPainter(benchmark::State& state)
{
    const Case c = Case(state.range(0));
    const bool linear = c == TranslucentLinearPeer;
    const std::vector<Bitmap> bitmaps = layers(c);
    LayeredBitmap stack(kW, kH);
    for (const Bitmap& b : bitmaps)
        stack.addLayer(b);
    std::vector<QImage> imgs;
    if (linear) {
        for (const Bitmap& b : bitmaps)
            imgs.push_back(linearPremultiplied(b));
    } else {
        imgs = premultiplied(bitmaps);
    }
    const Pixel ground(230, 230, 230);
    auto freshPeer = [&] {
        QImage peer(kW, kH, linear ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied);
        if (linear)
            peer.fill(QColor::fromRgba64(gammaExpand(230), gammaExpand(230), gammaExpand(230)));
        else
            peer.fill(QColor(230, 230, 230));
        return peer;
    };
    Bitmap target(kW, kH, ground);
    QImage peer = freshPeer();
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 5, [&] { DrawStack(stack, target, 0, 0); },
                                [&] { painterStack(peer, imgs); });
        state.SetIterationTime(result.oursMs / 1e3);
    }
    Bitmap once(kW, kH, ground);
    DrawStack(stack, once, 0, 0);
    QImage peerOnce = freshPeer();
    painterStack(peerOnce, imgs);
    const Difference diff = difference(once, peerOnce, linear);
    state.counters["largest_diff"] = diff.largest;
    state.counters["diff_share"] = diff.share;
    const char* names[] = {"translucent (bokeh-like)", "opaque, hidden layers skipped by ours",
                           "opaque, every layer drawn", "translucent (bokeh-like)"};
    bench::report(state, result,
                  std::string("10 layers 550x350 ") + names[c] +
                      (linear ? ", ours vs QPainter on 16-bit linear-light layers" : ", ours vs QPainter"));
}
BENCHMARK(BM_DrawStackVsQPainter)
    ->Arg(Translucent)
    ->Arg(TranslucentLinearPeer)
    ->Arg(Opaque)
    ->Arg(OpaqueAllDrawn)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A stack whose layer `moving` is being dragged: a photo at the bottom,
// bokeh layers around, and always the same dragged layer (a 300x200 bokeh
// picture), so that 2 and 20 layers differ only by the layers around it.
struct DragStack {
    LayeredBitmap stack{kW, kH};
    int moving = 0;
    int step = 0;
    explicit DragStack(int count)
    {
        stack.addLayer(bench::photoLike(kW, kH, 1));
        moving = count / 2;
        for (int i = 1; i < count; ++i) {
            if (i == moving)
                stack.addLayer(bench::bokehLike(300, 200, 99), QPoint(100, 60));
            else
                stack.addLayer(bench::bokehLike(300, 200, unsigned(i)), QPoint(20 * (i % 10), 10 * (i % 13)));
        }
        stack.freezeAround(moving);
    }
    void repaint(Bitmap& target)
    {
        stack.setLayerOffset(moving, QPoint(100 + step % 40, 60 + (step / 3) % 30));
        ++step;
        DrawStack(stack, target, 0, 0);
    }
};

// One repaint during a drag with 20 layers against 2 layers: with the layers
// below and above pre-composed the cost should not grow with the count.
void BM_DragRepaint20vs2(benchmark::State& state)
{
    DragStack many(20), two(2);
    Bitmap a(kW, kH, Pixel(230, 230, 230)), b = a.copy();
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 20, [&] { many.repaint(a); }, [&] { two.repaint(b); });
        state.SetIterationTime(result.oursMs / 1e3);
    }
    bench::report(state, result, "drag repaint, 20 layers vs 2 layers, same dragged layer");
}
BENCHMARK(BM_DragRepaint20vs2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// FlattenStack of ten 4000x3000 layers (photo at the bottom, bokeh and
// translucent photos above) against QPainter composing the same layers; with
// argument 1 the peer composes them as 16-bit layers in linear light.
void BM_FlattenLargeVsQPainter(benchmark::State& state)
{
    constexpr int W = 4000, H = 3000;
    const bool linear = state.range(0) == 1;
    std::vector<Bitmap> bitmaps{bench::photoLike(W, H, 1)};
    for (int i = 1; i < 10; ++i)
        bitmaps.push_back(i % 2 ? bench::bokehLike(W, H, unsigned(i)) : bench::photoLike(W, H, unsigned(i), 160));
    LayeredBitmap stack(W, H);
    for (const Bitmap& b : bitmaps)
        stack.addLayer(b);
    std::vector<QImage> imgs;
    if (linear) {
        for (const Bitmap& b : bitmaps)
            imgs.push_back(linearPremultiplied(b));
    } else {
        imgs = premultiplied(bitmaps);
    }
    // Both sides compose into a fresh picture each time.
    auto peerFlatten = [&] {
        QImage peer(W, H, linear ? QImage::Format_RGBA64_Premultiplied : QImage::Format_ARGB32_Premultiplied);
        painterStack(peer, imgs, true);
        return peer;
    };
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 1, [&] { benchmark::DoNotOptimize(FlattenStack(stack).row(0)); },
                                [&] { benchmark::DoNotOptimize(peerFlatten().constBits()); });
        state.SetIterationTime(result.oursMs / 1e3);
    }
    const Difference diff = difference(FlattenStack(stack), peerFlatten(), linear);
    state.counters["largest_diff"] = diff.largest;
    state.counters["diff_share"] = diff.share;
    state.counters["ours_MP/s"] = double(W) * H / 1e3 / result.oursMs;
    state.counters["peer_MP/s"] = double(W) * H / 1e3 / result.peerMs;
    // Per second of processor time (all threads), which other work on the
    // machine disturbs less than the wall time.
    state.counters["ours_cpu_MP/s"] = double(W) * H / 1e3 / result.oursCpuMs;
    state.counters["peer_cpu_MP/s"] = double(W) * H / 1e3 / result.peerCpuMs;
    bench::report(state, result,
                  std::string("FlattenStack 10 layers 4000x3000 vs QPainter") +
                      (linear ? " on 16-bit linear-light layers" : ""));
}
BENCHMARK(BM_FlattenLargeVsQPainter)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
