// The preview surface and the drag: TZone paints the window's composed
// surface and hands its mouse and keys to the window, which moves the
// selected layer (one step of the history per drag) and repaints only what
// the drag changed.
#include "app/ui/main_form.h"

#include "app/preview.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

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
    const QRect exposed = e->rect();
    const Bitmap& surface = m_form->updateSurface(exposed);
    // The composed preview is opaque (it starts from the page colour), so it
    // is handed over as RGB32 without a copy: a plain blit, no alpha work.
    const QImage opaque(surface.image().constBits(), surface.width(), surface.height(),
                        surface.image().bytesPerLine(), QImage::Format_RGB32);
    QPainter p(this);
    p.drawImage(exposed.topLeft(), opaque, exposed);
}

void TZone::mousePressEvent(QMouseEvent* e)
{
    m_form->ZoneMouseDown(e->button(), e->modifiers(), e->position().toPoint());
}

void TZone::mouseMoveEvent(QMouseEvent* e)
{
    m_form->ZoneMouseMove(e->buttons(), e->modifiers(), e->position().toPoint());
}

void TZone::mouseReleaseEvent(QMouseEvent*)
{
    m_form->ZoneMouseUp();
}

void TZone::keyPressEvent(QKeyEvent* e)
{
    if (!m_form->ZoneKeyDown(e->key(), e->modifiers()))
        QWidget::keyPressEvent(e);
}

void TMainForm::repaintZone()
{
    m_surfaceStale = true;
    Zone->update();
}

void TMainForm::ZoneRedraw(Bitmap& surface) { corvane::ZoneRedraw(*m_doc, surface, TextOverlay); }

const Bitmap& TMainForm::redrawSurface()
{
    ZoneRedraw(m_surface);
    m_surfaceStale = false;
    m_dragArea = QRect();
    m_composedArea = m_surface.rect();
    return m_surface;
}

const Bitmap& TMainForm::updateSurface(const QRect& exposed)
{
    // Any other repaint (the window uncovered, say) composes everything, as
    // a surface kept from before cannot tell what else changed meanwhile.
    if (m_surfaceStale || m_dragArea.isEmpty() || !m_dragArea.contains(exposed) ||
        m_surface.size() != m_doc->layout().preview)
        return redrawSurface();
    corvane::ZoneRedraw(*m_doc, m_surface, TextOverlay, m_dragArea);
    m_composedArea = m_dragArea.intersected(m_surface.rect());
    m_dragArea = QRect();
    return m_surface;
}

void TMainForm::ZoneMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { m_drag.press(p); }

void TMainForm::ZoneMouseUp()
{
    endDragStep();
    if (m_drag.finish(*m_doc))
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
    const bool moved = m_drag.move(*m_doc, selected, ctrl, left, p);
    if (!moved)
        endDragStep();
    if (moved) {
        Zone->setCursor(Qt::SizeAllCursor);
        const QPoint to = m_doc->DocumentLayers.layerOffset(selected);
        setStatusPanel(2, positionText(to));
        if (m_drag.composedAhead()) {
            repaintZone();
        } else {
            // Only where the layer was and where it is now.
            const QRect area =
                movedLayerArea(m_doc->DocumentLayers.layerBitmap(selected).size(), from, to).intersected(Zone->rect());
            if (!area.isEmpty()) {
                m_dragArea |= area;
                Zone->update(area);
            }
        }
    } else {
        Zone->setCursor(Qt::ArrowCursor);
        if (m_drag.ended())
            repaintZone();
    }
}

void TMainForm::FormWindowStateChange()
{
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
    return m_doc->layout().headerWindow.translated(Zone->mapToGlobal(QPoint(0, 0)));
}

} // namespace corvane
