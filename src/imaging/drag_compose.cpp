#include "imaging/drag_compose.h"

#include "imaging/blend.h"
#include "imaging/compose_bands.h"
#include "imaging/layered_bitmap.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace corvane {

AlphaRuns::AlphaRuns(const Bitmap& picture)
{
    const int w = picture.width(), h = picture.height();
    m_rowStart.reserve(size_t(std::max(h, 0)) + 1);
    m_rowStart.push_back(0);
    m_opaqueStart.reserve(size_t(std::max(h, 0)) + 1);
    m_opaqueStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        const Pixel* p = picture.row(y);
        int mixed = -1; // where the pending mixed run began
        for (int x = 0; x < w;) {
            const uint8_t a = p[x].a;
            if (a != 0 && a != 255) {
                if (mixed < 0)
                    mixed = x;
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < w && p[end].a == a)
                ++end;
            if (end - x >= kMinRun) {
                if (mixed >= 0)
                    m_runs.push_back({mixed, x, Mixed, -1});
                mixed = -1;
                m_runs.push_back({x, end, a ? Opaque : Clear, -1});
                if (a)
                    m_opaque.push_back(m_runs.back());
            } else if (mixed < 0) {
                mixed = x;
            }
            x = end;
        }
        if (mixed >= 0)
            m_runs.push_back({mixed, w, Mixed, -1});
        m_rowStart.push_back(int(m_runs.size()));
        m_opaqueStart.push_back(int(m_opaque.size()));
    }
    if (qint64(w) * h > kMaxPreparedPixels)
        return;
    size_t count = 0;
    for (const Run& r : m_runs)
        if (r.kind == Mixed)
            count += size_t(r.end - r.begin);
    m_prepared.resize(count);
    count = 0;
    for (int y = 0; y < h; ++y)
        for (Run* r = m_runs.data() + m_rowStart[size_t(y)]; r != m_runs.data() + m_rowStart[size_t(y) + 1]; ++r)
            if (r->kind == Mixed) {
                r->prepared = int(count);
                prepareOver(m_prepared.data() + count, picture.row(y) + r->begin, r->end - r->begin);
                count += size_t(r->end - r->begin);
            }
    m_hasPrepared = true;
}

namespace {

using RowFn = void (*)(Pixel* d, const Pixel* s, int n, int opacity);

// A picture laid over the target at a place (target coordinates, 64-bit so
// that no position wraps) and the part of the area it covers.
struct Piece {
    const Bitmap* bitmap = nullptr;
    qint64 x = 0, y = 0;
    int opacity = 255;
    RowFn blend = nullptr;
    QRect covered; // inside the area

    Piece(const Bitmap* b, qint64 px, qint64 py, int o, RowFn f, const QRect& area) :
        bitmap(b), x(px), y(py), opacity(o), blend(f), covered(placedOverlap(px, py, b->size(), area))
    {
    }
    // Blends target columns [x0, x1) of target row ty.
    void draw(Pixel* row, int ty, int x0, int x1) const
    {
        blend(row + x0, bitmap->row(int(ty - y)) + (x0 - x), x1 - x0, opacity);
    }
};

// Whether the prepared blend is faster here than the row routine in force.
// The prepared blend is scalar code that saves about a third of the scalar
// kernel's work; a vector kernel may blend faster still (the AVX-512 one
// does), and then also costs more to start per call (its tables loaded into
// registers). Both give the same bytes, so the faster one is chosen by
// timing both once per instruction-set level on a row of translucent
// pixels, the best of a few alternating runs.
bool preparedOverPays()
{
    static std::atomic<int> known[3] = {-1, -1, -1};
    const int level = int(simdLevel());
    if (const int k = known[level].load(std::memory_order_relaxed); k >= 0)
        return k != 0;
    constexpr int kPixels = 2048;
    std::vector<Pixel> src(kPixels), ground(kPixels), dst(kPixels);
    std::vector<PreparedPixel> prepared(kPixels);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u, uint8_t(seed >> 24); };
    for (int i = 0; i < kPixels; ++i) {
        src[size_t(i)] = Pixel(next(), next(), next(), uint8_t(1 + next() % 254));
        ground[size_t(i)] = Pixel(next(), next(), next(), 255);
    }
    prepareOver(prepared.data(), src.data(), kPixels);
    auto timed = [&](auto&& blend) {
        dst = ground;
        const auto t0 = std::chrono::steady_clock::now();
        blend();
        return std::chrono::steady_clock::now() - t0;
    };
    auto bestPrepared = std::chrono::steady_clock::duration::max(), bestRow = bestPrepared;
    for (int round = 0; round < 5; ++round) {
        bestPrepared = std::min(bestPrepared, timed([&] { preparedOverRow(dst.data(), src.data(), prepared.data(), kPixels); }));
        bestRow = std::min(bestRow, timed([&] { GammaOverRow(dst.data(), src.data(), kPixels, 255); }));
    }
    const bool pays = bestPrepared < bestRow;
    known[level].store(pays ? 1 : 0, std::memory_order_relaxed);
    return pays;
}

} // namespace

bool drawAroundFrozenLayer(const LayeredBitmap& stack, Bitmap& target, qint64 x, qint64 y, const QRect& area)
{
    const int n = stack.layerCount();
    const auto& ranges = stack.ranges();
    const auto above = std::find_if(ranges.begin(), ranges.end(), [n](const LayeredBitmap::Range& r) {
        return r.first > 0 && r.last == n - 1;
    });
    if (above == ranges.end() || !above->runs || above->runs->height() != above->picture.height() ||
        above->area.isEmpty())
        return false;
    const int index = above->first - 1; // the dragged layer
    const auto below = std::find_if(ranges.begin(), ranges.end(), [index](const LayeredBitmap::Range& r) {
        return r.first == 0 && r.last == index - 1;
    });
    if (index > 0 && below == ranges.end())
        return false;
    const BlendOperation op = stack.blendOperation(index);
    if (isSpecialOperation(op))
        return false;

    // What lies beneath the range above, bottom first.
    std::vector<Piece> beneath;
    if (index > 0 && !below->area.isEmpty())
        beneath.emplace_back(&below->picture, x + below->area.left(), y + below->area.top(), 255, &GammaOverRow, area);
    if (stack.layerVisible(index) && stack.layerOpacity(index) > 0) {
        const QPoint at = stack.layerOffset(index);
        beneath.emplace_back(&stack.layerBitmap(index), x + at.x(), y + at.y(), stack.layerOpacity(index),
                             op == BlendOperation::LinearBlend ? &LinearOverRow : &GammaOverRow, area);
    }
    const Piece top(&above->picture, x + above->area.left(), y + above->area.top(), 255, &GammaOverRow, area);
    const AlphaRuns& runs = *above->runs;
    // Where the row routine blends faster, the range above is laid in one
    // call per row, as a layer is.
    const bool usePrepared = runs.hasPrepared() && preparedOverPays();
    // A vector kernel costs more to start per call (the AVX-512 one loads its
    // tables into registers), so it goes around long opaque runs only.
    const int minSkip = usePrepared ? AlphaRuns::kMinRun : 4 * AlphaRuns::kMinRun;

    // Detach once here, not from several threads.
    uchar* bits = target.image().bits();
    const qsizetype stride = target.image().bytesPerLine();
    auto runsOf = [&](int ty, const AlphaRuns::Run*& rb, const AlphaRuns::Run*& re) {
        rb = re = nullptr;
        if (ty >= top.covered.top() && ty <= top.covered.bottom()) {
            rb = runs.rowBegin(int(ty - top.y));
            re = runs.rowEnd(int(ty - top.y));
        }
    };
    auto drawBeneath = [&](const Piece& p, int ty) {
        if (ty < p.covered.top() || ty > p.covered.bottom())
            return;
        Pixel* row = reinterpret_cast<Pixel*>(bits + stride * ty);
        // Around the opaque runs above, which hide it.
        qint64 from = p.covered.left();
        const qint64 to = qint64(p.covered.right()) + 1;
        const bool under = ty >= top.covered.top() && ty <= top.covered.bottom();
        const AlphaRuns::Run* rb = under ? runs.opaqueBegin(int(ty - top.y)) : nullptr;
        const AlphaRuns::Run* re = under ? runs.opaqueEnd(int(ty - top.y)) : nullptr;
        for (const AlphaRuns::Run* r = rb; r != re && from < to; ++r) {
            if (r->end - r->begin < minSkip)
                continue;
            const qint64 o0 = top.x + r->begin, o1 = top.x + r->end;
            if (o1 <= from)
                continue;
            if (o0 >= to)
                break;
            if (o0 > from)
                p.draw(row, ty, int(from), int(o0));
            from = o1;
        }
        if (from < to)
            p.draw(row, ty, int(from), int(to));
    };
    // The range above, run by run: opaque runs replace what is beneath
    // (GammaOver at alpha 255 copies), clear ones leave it.
    auto drawTop = [&](int ty) {
        const AlphaRuns::Run *rb, *re;
        runsOf(ty, rb, re);
        if (!rb)
            return;
        Pixel* row = reinterpret_cast<Pixel*>(bits + stride * ty);
        const qint64 x0 = top.covered.left(), x1 = qint64(top.covered.right()) + 1;
        const Pixel* src = top.bitmap->row(int(ty - top.y));
        if (!usePrepared) {
            GammaOverRow(row + x0, src + (x0 - top.x), int(x1 - x0), 255);
            return;
        }
        for (const AlphaRuns::Run* r = rb; r != re; ++r) {
            if (r->kind == AlphaRuns::Clear)
                continue;
            const qint64 s0 = std::max(x0, top.x + r->begin), s1 = std::min(x1, top.x + r->end);
            if (s0 >= s1)
                continue;
            Pixel* d = row + s0;
            const Pixel* s = src + (s0 - top.x);
            if (r->kind == AlphaRuns::Opaque)
                std::memcpy(d, s, size_t(s1 - s0) * sizeof(Pixel));
            else
                preparedOverRow(d, s, runs.prepared(*r) + (s0 - top.x - r->begin), int(s1 - s0));
        }
    };
    // Band by band, each picture over the whole band, as the other
    // compositions do it.
    const int band = bandRows(area.width());
    auto rows = [&](int b, int e) {
        for (int y0 = area.top() + b; y0 < area.top() + e; y0 += band) {
            const int y1 = std::min(y0 + band, area.top() + e);
            for (const Piece& p : beneath)
                for (int ty = y0; ty < y1; ++ty)
                    drawBeneath(p, ty);
            for (int ty = y0; ty < y1; ++ty)
                drawTop(ty);
        }
    };
    parallelFor(area.height(), chunkRows(area, qint64(beneath.size()) + 1), rows);
    return true;
}

} // namespace corvane
