#pragma once

// Drawing a stack while one of its layers is dragged: the layers below and
// above it composed ahead (LayeredBitmap::freezeAround), the dragged layer
// live between them. Where the picture above is opaque, nothing beneath it
// shows and nothing beneath it is drawn; where it is transparent, it is not
// drawn; it is blended only where it is translucent.

#include "imaging/bitmap.h"
#include "imaging/prepared_over.h"

#include <QRect>

#include <cstdint>
#include <vector>

namespace corvane {

class LayeredBitmap;

// The rows of a picture cut into runs by alpha: runs of at least kMinRun
// pixels that are all transparent (Clear) or all opaque (Opaque), and the
// pixels between them (Mixed, any alpha). Each row's runs lie side by side
// in column order and together cover the whole row. The mixed runs keep
// their pixels prepared for GammaOver (prepared_over.h).
class AlphaRuns {
public:
    enum Kind : uint8_t { Clear, Mixed, Opaque };
    struct Run {
        int begin = 0, end = 0; // columns, end excluded
        Kind kind = Mixed;
        int prepared = -1; // a mixed run's first pixel in prepared()
    };
    // Shorter runs of one alpha cost more to treat apart than to blend.
    static constexpr int kMinRun = 16;
    // A larger picture keeps no prepared pixels (16 bytes each).
    static constexpr qint64 kMaxPreparedPixels = qint64(1) << 22;

    AlphaRuns() = default;
    explicit AlphaRuns(const Bitmap& picture);

    int height() const { return m_rowStart.empty() ? 0 : int(m_rowStart.size()) - 1; }
    const Run* rowBegin(int y) const { return m_runs.data() + m_rowStart[size_t(y)]; }
    const Run* rowEnd(int y) const { return m_runs.data() + m_rowStart[size_t(y) + 1]; }
    // The opaque runs of row y alone.
    const Run* opaqueBegin(int y) const { return m_opaque.data() + m_opaqueStart[size_t(y)]; }
    const Run* opaqueEnd(int y) const { return m_opaque.data() + m_opaqueStart[size_t(y) + 1]; }
    // Whether the mixed runs' pixels are prepared (not for large pictures).
    bool hasPrepared() const { return m_hasPrepared; }
    const PreparedPixel* prepared(const Run& run) const { return m_prepared.data() + run.prepared; }

private:
    std::vector<Run> m_runs;
    std::vector<int> m_rowStart; // height + 1 entries
    std::vector<Run> m_opaque;
    std::vector<int> m_opaqueStart;
    std::vector<PreparedPixel> m_prepared;
    bool m_hasPrepared = false;
};

// Draws `stack` onto `target` with its top-left corner at (x, y), limited to
// `area` (inside the target), as DrawStack does, when the stack is frozen
// around one layer with a range above it whose runs were made; false (and
// nothing drawn) otherwise. The bytes equal those of drawing the ranges and
// the layer one over the other. Not for stacks with a visible layer of a
// special operation (DrawStack flattens those).
bool drawAroundFrozenLayer(const LayeredBitmap& stack, Bitmap& target, qint64 x, qint64 y, const QRect& area);

} // namespace corvane
