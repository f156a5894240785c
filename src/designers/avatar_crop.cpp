/*
 * Builds the avatar crop preview and what is taken from it. The preview is a two-layer stack:
 * layer 0 holds the shown picture, which recompute() resamples from SourcePicture and moveBy()
 * pans, and layer 1 the frame, which makeFrame() or makeRoundFrame() paints. paint() draws the
 * stack over the blue background, avatar() copies the crop window out of it, and avatarAt()
 * rebuilds the same view at another size from the full-size source. avatarOfSize() stands apart
 * from the class: it scales a picture to cover or fit a square and centres it.
 */
#include "designers/avatar_crop.h"

#include "designers/text_picture.h"
#include "imaging/picture_ops.h"
#include "imaging/resample.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvane {

namespace {

// The white rounded square with a half-transparent black outline whose
// inner half the white covers, painted premultiplied (the outline is
// translucent) with the painter left open for the window's cut.
template <typename CutWindow>
Bitmap paintFrame(CutWindow cutWindow)
{
    QImage painted(AvatarCrop::kPreviewSize, QImage::Format_ARGB32_Premultiplied);
    // Everything outside the frame stays fully transparent.
    painted.fill(0);
    {
        QPainter p(&painted);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        frame.addRoundedRect(QRectF(AvatarCrop::kFrame), AvatarCrop::kFrameRadius, AvatarCrop::kFrameRadius);
        p.setPen(QPen(QColor(0, 0, 0, 127), 1.0));
        p.setBrush(Qt::NoBrush);
        // The 1-pixel pen straddles the path, so the white fill drawn next covers its inner half.
        p.drawPath(frame);
        p.setPen(Qt::NoPen);
        p.fillPath(frame, QColor(255, 255, 255));
        cutWindow(p);
    }
    return Bitmap(painted.convertToFormat(QImage::Format_ARGB32));
}

// The frame with the square window cut out.
Bitmap makeFrame()
{
    Bitmap out = paintFrame([](QPainter&) {});
    const QRect w = AvatarCrop::kCropWindow;
    // The window's rows are zeroed so that layer 0 beneath shows through.
    for (int y = w.top(); y <= w.bottom(); ++y)
        std::memset(static_cast<void*>(out.row(y) + w.left()), 0, size_t(w.width()) * sizeof(Pixel));
    return out;
}

// The frame of a page that shows the avatar round: the window's circle cut
// out, its corners veiled (they are never seen).
Bitmap makeRoundFrame()
{
    return paintFrame([](QPainter& p) {
        // Source mode replaces pixels instead of blending: the window becomes translucent white,
        // then the ellipse's transparent brush clears the circle; the pen is still off from
        // paintFrame, so the circle has no outline.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(AvatarCrop::kCropWindow, QColor(255, 255, 255, 170));
        p.setBrush(Qt::transparent);
        p.drawEllipse(QRectF(AvatarCrop::kCropWindow));
    });
}

} // namespace

// When the value changes, the rebuilt frame replaces layer 1 too, keeping CropFrame and the stack
// alike.
void AvatarCrop::setRound(bool round)
{
    if (round == m_round)
        return;
    m_round = round;
    CropFrame = round ? makeRoundFrame() : makeFrame();
    CropPreview.replaceBitmap(1, CropFrame);
}

// Layers are added in order, so the placeholder is index 0 and the frame index 1.
AvatarCrop::AvatarCrop() : CropPreview(kPreviewSize.width(), kPreviewSize.height()), CropFrame(makeFrame())
{
    CropPreview.addLayer(Bitmap(kCropWindow.width(), kCropWindow.height(), kStartPicture), kCropWindow.topLeft());
    CropPreview.addLayer(CropFrame, QPoint(0, 0));
}

// With fit, 200 x 100 gives s = 0.365 and 73 x 36.5, rounded to 73 x 36; without fit, 320 x 120
// gives s = min(1, 0.5) and 160 x 60. A zero or negative side gives an empty size.
QSize AvatarCrop::shownSize(QSize source, bool scaleToFit)
{
    const double w = source.width(), h = source.height();
    if (w <= 0 || h <= 0)
        return QSize();
    if (scaleToFit) {
        const double side = kCropWindow.width();
        const double s = std::min(side / h, side / w);
        return QSize(std::max(1, roundHalfEven(w * s)), std::max(1, roundHalfEven(h * s)));
    }
    if (source.width() <= kNoFitBox.width() && source.height() <= kNoFitBox.height())
        return source; // never enlarged
    const double s = std::min(kNoFitBox.height() / h, kNoFitBox.width() / w);
    return QSize(std::max(1, roundHalfEven(w * s)), std::max(1, roundHalfEven(h * s)));
}

QPoint AvatarCrop::shownOffset(QSize shown, bool scaleToFit)
{
    if (!scaleToFit)
        return kCropWindow.topLeft();
    // Integer division dropping the fraction (towards zero).
    return QPoint(kCropWindow.left(), kCropWindow.top() + (kCropWindow.height() - shown.height()) / 2);
}

void AvatarCrop::setSource(const Bitmap& picture, bool scaleToFit)
{
    SourcePicture = picture;
    recompute(scaleToFit);
}

void AvatarCrop::recompute(bool scaleToFit)
{
    if (!hasPicture())
        return;
    const QSize size = shownSize(SourcePicture.size(), scaleToFit);
    // A picture already at its shown size is used without resampling.
    const Bitmap shown = size == SourcePicture.size() ? SourcePicture
                                                      : ResampleMitchell(SourcePicture, size.width(), size.height());
    CropPreview.replaceBitmap(0, shown);
    // The offset is reset, which drops any panning.
    CropPreview.setLayerOffset(0, shownOffset(size, scaleToFit));
}

void AvatarCrop::moveBy(QPoint delta)
{
    // Relative to the current place, with no clamping: the picture may leave the window entirely.
    CropPreview.setLayerOffset(0, CropPreview.layerOffset(0) + delta);
}

Bitmap AvatarCrop::paint() const
{
    Bitmap surface(kPreviewSize.width(), kPreviewSize.height(), kBackground);
    DrawStack(CropPreview, surface, 0, 0);
    return surface;
}

Bitmap AvatarCrop::avatar() const
{
    return paint().copy(kCropWindow);
}

// For 400 x 400 the scale is 400 / 73, so a 73 x 36 picture at (24, 43) becomes 400 x 197, placed
// at (0, 99) from the window's relative offset (0, 18).
Bitmap AvatarCrop::avatarAt(QSize size) const
{
    if (size == kCropWindow.size())
        return avatar();
    if (size.isEmpty())
        return {};
    // The window's view drawn at that size: the picture resampled from the
    // file at the shown size times the scale (sharp), placed alike.
    const double kx = double(size.width()) / kCropWindow.width(), ky = double(size.height()) / kCropWindow.height();
    const Bitmap& shown = shownPicture();
    const QSize big(std::max(1, int(std::lround(shown.width() * kx))), std::max(1, int(std::lround(shown.height() * ky))));
    const QPoint at = pictureOffset() - kCropWindow.topLeft();
    LayeredBitmap view(size.width(), size.height());
    if (!shown.isEmpty())
        view.addLayer(resampleFine(hasPicture() ? SourcePicture : shown, big),
                      QPoint(int(std::lround(at.x() * kx)), int(std::lround(at.y() * ky))));
    Bitmap out(size.width(), size.height(), kBackground);
    DrawStack(view, out, 0, 0);
    return out;
}

Bitmap avatarOfSize(const Bitmap& picture, QSize size, bool scaleToFit, QPoint offset)
{
    if (size.isEmpty())
        return {};
    if (picture.isEmpty())
        return Bitmap(size.width(), size.height());
    // Covering takes the larger factor, fitting the smaller: 300 x 200 into 400 x 400 becomes 600
    // x 400 at (-100, 0), or with fit 400 x 267 at (0, 66) by integer division.
    const double sx = double(size.width()) / picture.width(), sy = double(size.height()) / picture.height();
    const double f = scaleToFit ? std::min(sx, sy) : std::max(sx, sy);
    const QSize shown(std::max(1, int(std::lround(picture.width() * f))),
                      std::max(1, int(std::lround(picture.height() * f))));
    LayeredBitmap stack(size.width(), size.height());
    stack.addLayer(shown == picture.size() ? picture : ResampleMitchell(picture, shown.width(), shown.height()),
                   QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2) + offset);
    return FlattenStack(stack);
}

} // namespace corvane
