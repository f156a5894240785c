// The preview surface and the drag: TZone paints the window's composed
// surface and hands its mouse and keys to the window, which moves the
// selected layer (one step of the history per drag) and repaints only what
// the drag changed. The preview's scale: below 1 the surface is composed at
// the shown size from the layers' reduced copies; from 1 up at the layout's
// pixels, shown enlarged.
#include "app/ui/main_form.h"

#include "app/preview.h"
#include "app/ui/view_actions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <array>
#include <cmath>

namespace corvane {

TZone::TZone(TMainForm* form, QWidget* parent) : QWidget(parent), m_form(form)
{
    setObjectName(QStringLiteral("Zone"));
    setAccessibleName(QStringLiteral("Preview Area"));
    setFixedSize(form->document().layout().preview);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus); // for the arrow keys
}

void TZone::paintEvent(QPaintEvent* e)
{
    const QRect exposed = m_form->zoneToSurface(e->rect());
    const Bitmap& surface = m_form->updateSurface(exposed);
    // The composed preview is opaque (it starts from the page colour), so it
    // is handed over as RGB32 without a copy: a plain blit, no alpha work.
    const QImage opaque(surface.image().constBits(), surface.width(), surface.height(),
                        surface.image().bytesPerLine(), QImage::Format_RGB32);
    QPainter p(this);
    const double s = m_form->previewScale();
    if (s > 1) {
        // Enlarged pixel by pixel: each layout pixel a square.
        p.drawImage(QRectF(exposed.x() * s, exposed.y() * s, exposed.width() * s, exposed.height() * s), opaque,
                    QRectF(exposed));
    } else {
        p.drawImage(exposed.topLeft(), opaque, exposed);
    }
    if (m_form->safeAreasShown())
        m_form->paintSafeAreas(p);
}

void TZone::mousePressEvent(QMouseEvent* e)
{
    m_form->ZoneMouseDown(e->button(), e->modifiers(), m_form->zoneToLayout(e->position()));
}

void TZone::mouseMoveEvent(QMouseEvent* e)
{
    m_form->ZoneMouseMove(e->buttons(), e->modifiers(), m_form->zoneToLayout(e->position()));
}

void TZone::mouseReleaseEvent(QMouseEvent*)
{
    m_form->ZoneMouseUp();
}

void TZone::wheelEvent(QWheelEvent* e)
{
    if (!m_form->wheelZoom(e, e->position()))
        QWidget::wheelEvent(e); // the scroll box scrolls
}

void TZone::keyPressEvent(QKeyEvent* e)
{
    if (!m_form->ZoneKeyDown(e->key(), e->modifiers()))
        QWidget::keyPressEvent(e);
}

void TMainForm::repaintZone()
{
    if (m_zoomPanel && &m_doc->layout() != m_shownLayout)
        showLayoutScaled();
    m_surfaceStale = true;
    Zone->update();
}

void TMainForm::ZoneRedraw(Bitmap& surface) { corvane::ZoneRedraw(*m_doc, surface, TextOverlay); }

void TMainForm::composeSurface(const QRect& clip)
{
    if (m_scale < 1)
        m_scaled.compose(*m_doc, m_surface, TextOverlay, clip);
    else
        corvane::ZoneRedraw(*m_doc, m_surface, TextOverlay, clip);
}

QSize TMainForm::surfaceSize() const
{
    return m_scale < 1 ? m_scaled.surfaceSize(m_doc->layout().preview) : m_doc->layout().preview;
}

const Bitmap& TMainForm::redrawSurface()
{
    composeSurface(QRect());
    m_surfaceStale = false;
    m_dragArea = QRect();
    m_composedArea = m_surface.rect();
    return m_surface;
}

const Bitmap& TMainForm::updateSurface(const QRect& exposed)
{
    // Any other repaint (the window uncovered, say) composes everything, as
    // a surface kept from before cannot tell what else changed meanwhile.
    if (m_surfaceStale || m_dragArea.isEmpty() || !m_dragArea.contains(exposed) || m_surface.size() != surfaceSize())
        return redrawSurface();
    composeSurface(m_dragArea);
    m_composedArea = m_dragArea.intersected(m_surface.rect());
    m_dragArea = QRect();
    return m_surface;
}

void TMainForm::ZoneMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { m_drag.press(p); }

void TMainForm::ZoneMouseUp()
{
    endDragStep();
    const bool held = m_drag.finish(*m_doc);
    if (m_scaled.releaseRanges() || held)
        repaintZone();
}

void TMainForm::endDragStep()
{
    if (m_dragStep) {
        m_dragStep->end();
        m_dragStep.reset();
    }
}

bool TMainForm::ZoneKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // As for a drag: the selected layer, while it is shown.
    const QPoint delta = LayerNudge::arrowStep(key, modifiers);
    const int index = selectedIndex();
    if (delta.isNull() || index < 0 || !m_doc->entry(index).checked || history().inStep())
        return false;
    if (!m_nudgeClock.isValid())
        m_nudgeClock.start();
    m_nudge.move(*m_doc, index, delta, m_nudgeClock.elapsed(), tr("Move Layer"));
    setStatusPanel(2, positionText(m_doc->DocumentLayers.layerOffset(index)));
    return true;
}

void TMainForm::ZoneMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint p)
{
    const int selected = selectedIndex();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier), left = buttons.testFlag(Qt::LeftButton);
    // A drag from press to release is one step.
    const bool dragStep = ctrl && left && m_doc->DocumentLayers.isValidIndex(selected) && m_doc->entry(selected).checked;
    if (dragStep && !m_dragStep && !history().inStep())
        m_dragStep.emplace(history(), tr("Move Layer"));
    const QPoint from = m_doc->DocumentLayers.isValidIndex(selected) ? m_doc->DocumentLayers.layerOffset(selected) : QPoint();
    const bool scaled = m_scale < 1;
    const QRect fromArea = scaled && dragStep ? m_scaled.layerArea(*m_doc, selected) : QRect();
    const bool moved = m_drag.move(*m_doc, selected, ctrl, left, p);
    if (!moved)
        endDragStep();
    if (moved) {
        Zone->setCursor(Qt::SizeAllCursor);
        const QPoint to = m_doc->DocumentLayers.layerOffset(selected);
        setStatusPanel(2, positionText(to));
        bool whole = m_drag.composedAhead();
        if (scaled && !m_scaled.frozenAround(selected))
            whole = m_scaled.freezeAround(*m_doc, selected) || whole;
        if (whole) {
            repaintZone();
        } else {
            // Only where the layer was and where it is now.
            QRect area;
            if (scaled) {
                const QRect toArea = m_scaled.layerArea(*m_doc, selected);
                area = toArea == fromArea ? QRect() : fromArea.united(toArea);
            } else {
                area = movedLayerArea(m_doc->DocumentLayers.layerBitmap(selected).size(), from, to);
            }
            area = area.intersected(QRect(QPoint(0, 0), surfaceSize()));
            if (!area.isEmpty()) {
                m_dragArea |= area;
                Zone->update(surfaceToZone(area));
            }
        }
    } else {
        Zone->setCursor(Qt::ArrowCursor);
        const bool released = m_scaled.releaseRanges();
        if (m_drag.ended() || released)
            repaintZone();
    }
}

void TMainForm::FormWindowStateChange()
{
    // "Fit" follows the window's size.
    if (m_fit && Zone) {
        if (const double s = fitScale(); s != m_scale)
            return applyScale(s);
    }
    // Maximised, the preview sits in the middle of the free area; otherwise
    // in the top-left corner of the scroll box.
    QWidget* contents = Box->widget();
    if (isMaximized()) {
        const QSize free = contents->size() - Zone->size();
        m_zonePos = QPoint(std::max(0, free.width() / 2), std::max(0, free.height() / 2));
    } else {
        m_zonePos = QPoint(0, 0);
    }
    Zone->move(m_zonePos);
}

QPoint TMainForm::zonePosition() const { return Zone->pos(); }

QRect TMainForm::headerOnScreen() const
{
    // Where the layers show, which dialogs with live changes keep in sight.
    return layoutToZone(m_doc->layout().headerWindow).translated(Zone->mapToGlobal(QPoint(0, 0)));
}

// ================================================================ scale

namespace {

// The steps of Zoom In and Zoom Out, and the bounds of any scale.
constexpr std::array kZoomSteps{0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0};
constexpr double kMinScale = 0.05, kMaxScale = 4;

// A size times a scale, rounded as the reduced surface rounds it.
QSize shownSize(QSize size, double s)
{
    return QSize(std::max(1, int(std::floor(size.width() * s + 0.5))),
                 std::max(1, int(std::floor(size.height() * s + 0.5))));
}

double zoomStep(double s, int steps)
{
    for (; steps > 0; --steps) {
        const auto next = std::find_if(kZoomSteps.begin(), kZoomSteps.end(), [s](double z) { return z > s + 1e-9; });
        s = next == kZoomSteps.end() ? kZoomSteps.back() : *next;
    }
    for (; steps < 0; ++steps) {
        const auto next = std::find_if(kZoomSteps.rbegin(), kZoomSteps.rend(), [s](double z) { return z < s - 1e-9; });
        s = next == kZoomSteps.rend() ? kZoomSteps.front() : *next;
    }
    return s;
}

} // namespace

void TMainForm::createZoom()
{
    m_zoomPanel = new QLabel(statusBar());
    m_zoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
    m_zoomPanel->setText(QStringLiteral("100%"));
    statusBar()->addPermanentWidget(m_zoomPanel);
    Box->viewport()->installEventFilter(this);
    m_safeAreas = View->ShowSafeAreas->isChecked();
    showLayoutScaled();
}

void TMainForm::showLayoutScaled()
{
    m_shownLayout = &m_doc->layout();
    // Today's pages are larger than most windows; the classic one stays as
    // it always was.
    m_fit = m_shownLayout != &kTwitterLayout;
    applyScale(m_fit ? fitScale() : 1.0);
}

double TMainForm::fitScale() const
{
    const QSize area = Box->maximumViewportSize();
    const QSize preview = m_doc->layout().preview;
    const double s = std::min(double(area.width()) / preview.width(), double(area.height()) / preview.height());
    return std::clamp(s, kMinScale, 1.0);
}

void TMainForm::zoomPreview(PreviewZoom zoom)
{
    if (history().inStep())
        return; // not in the middle of a drag
    m_fit = zoom == PreviewZoom::Fit;
    switch (zoom) {
    case PreviewZoom::Fit: applyScale(fitScale()); break;
    case PreviewZoom::Actual: applyScale(1); break;
    case PreviewZoom::In: applyScale(zoomStep(m_scale, 1)); break;
    case PreviewZoom::Out: applyScale(zoomStep(m_scale, -1)); break;
    }
}

void TMainForm::setPreviewScale(double scale)
{
    m_fit = false;
    applyScale(scale);
}

void TMainForm::applyScale(double scale)
{
    const double s = std::clamp(scale, kMinScale, kMaxScale);
    const QSize size = shownSize(m_doc->layout().preview, s);
    m_zoomPanel->setText(QStringLiteral("%1%").arg(qRound(s * 100)));
    if (s == m_scale && Zone->size() == size)
        return;
    m_scale = s;
    if (s < 1)
        m_scaled.setScale(s);
    else
        m_scaled.clear(); // the copies are of no use at this scale
    m_drag.setComposeAhead(s >= 1);
    m_dragArea = QRect();
    Zone->setFixedSize(size);
    Box->widget()->setMinimumSize(size);
    FormWindowStateChange();
    repaintZone();
}

bool TMainForm::wheelZoom(QWheelEvent* e, QPointF at)
{
    if (!e->modifiers().testFlag(Qt::ControlModifier))
        return false;
    e->accept();
    m_wheelRest += e->angleDelta().y();
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps == 0 || history().inStep())
        return true;
    // The layout point under the mouse, and where the mouse is in the box.
    const QPointF point(at.x() / m_scale, at.y() / m_scale);
    const QPoint inBox = Zone->mapTo(Box->viewport(), at.toPoint());
    m_fit = false;
    applyScale(zoomStep(m_scale, steps));
    // The box takes the new size now, so the point can be brought back
    // under the mouse.
    QCoreApplication::sendPostedEvents(Box->viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(Box, QEvent::LayoutRequest);
    const QPoint zoneAt = Zone->mapTo(Box->widget(), QPoint(0, 0));
    Box->horizontalScrollBar()->setValue(zoneAt.x() + qRound(point.x() * m_scale) - inBox.x());
    Box->verticalScrollBar()->setValue(zoneAt.y() + qRound(point.y() * m_scale) - inBox.y());
    return true;
}

bool TMainForm::previewEvent(QObject* watched, QEvent* e)
{
    if (!Box || watched != Box->viewport())
        return false;
    if (e->type() == QEvent::Resize) {
        if (m_fit)
            FormWindowStateChange();
        return false;
    }
    // Beside the preview widget (which takes its own wheel first).
    if (e->type() != QEvent::Wheel)
        return false;
    auto* wheel = static_cast<QWheelEvent*>(e);
    return wheelZoom(wheel, Zone->mapFrom(Box->viewport(), wheel->position()));
}

QPoint TMainForm::zoneToLayout(QPointF p) const { return QPoint(qRound(p.x() / m_scale), qRound(p.y() / m_scale)); }

QRect TMainForm::layoutToZone(const QRect& r) const
{
    if (m_scale < 1)
        return m_scaled.toSurface(r);
    return surfaceToZone(r);
}

QRect TMainForm::surfaceToZone(const QRect& r) const
{
    if (m_scale <= 1 || r.isEmpty())
        return r;
    const double s = m_scale;
    return QRect(QPoint(int(std::floor(r.left() * s)), int(std::floor(r.top() * s))),
                 QPoint(int(std::ceil((r.right() + 1) * s)) - 1, int(std::ceil((r.bottom() + 1) * s)) - 1));
}

QRect TMainForm::zoneToSurface(const QRect& r) const
{
    if (m_scale <= 1 || r.isEmpty())
        return r;
    const double s = m_scale;
    const QRect layout(QPoint(int(std::floor(r.left() / s)), int(std::floor(r.top() / s))),
                       QPoint(int(std::ceil((r.right() + 1) / s)) - 1, int(std::ceil((r.bottom() + 1) / s)) - 1));
    return layout.intersected(QRect(QPoint(0, 0), surfaceSize()));
}

void TMainForm::showSafeAreas(bool on)
{
    if (on == m_safeAreas)
        return;
    m_safeAreas = on;
    Zone->update(); // drawn over the surface, which stays as it is
}

void TMainForm::paintSafeAreas(QPainter& p) const
{
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetrics metrics(f);
    for (const SafeArea& area : m_doc->layout().safeAreas()) {
        const QRect r = layoutToZone(area.rect).adjusted(0, 0, -1, -1);
        // Dashes of black on white: seen on any picture.
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawRect(r);
        const QString name = QString::fromUtf8(area.name);
        const QRect label(r.left() + 2, r.top() + 2, metrics.horizontalAdvance(name) + 6, metrics.height() + 2);
        p.fillRect(label, QColor(255, 255, 255, 190));
        p.setPen(Qt::black);
        p.drawText(label, Qt::AlignCenter, name);
    }
}

} // namespace corvane
