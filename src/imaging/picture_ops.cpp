/*
 * Helpers the document commands share: reading a file with a fallback message, Mitchell resampling
 * that returns the source when the size already matches, and the aspect-keeping fit for a resize.
 */
#include "imaging/picture_ops.h"

#include "imaging/resample.h"

#include <algorithm>
#include <cmath>

namespace corvane {

Bitmap resampleFine(const Bitmap& src, QSize size, const Progress& progress)
{
    if (src.size() == size)
        return src;
    return Resample(src, size.width(), size.height(), ResampleFilter::Mitchell, progress);
}

Bitmap readPicture(const QString& path, QString* error, const Progress& progress)
{
    QString why;
    Bitmap b = Bitmap::load(path, &why, progress);
    if (b.isEmpty() && error)
        *error = why.isEmpty() ? QStringLiteral("Cannot read the picture \"%1\".").arg(path) : why;
    return b;
}

QSize resizeTarget(QSize now, QSize wanted, bool keepAspect)
{
    if (!keepAspect || now.isEmpty())
        return wanted;
    // Example: 4000 x 3000 into 1000 x 1000 gives f = min(0.25, 0.333) = 0.25, so 1000 x 750; the
    // max with 1 keeps a thin side from rounding to 0.
    const double f = std::min(double(wanted.width()) / now.width(), double(wanted.height()) / now.height());
    return QSize(std::max(1, int(std::lround(now.width() * f))), std::max(1, int(std::lround(now.height() * f))));
}

} // namespace corvane
