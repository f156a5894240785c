/*
 * The avatar dialog keeps an AvatarCrop as its model and m_surface as that crop's last painting.
 * Every change to the crop (loading a picture, panning with the arrows or by dragging, toggling
 * "Scale to fit") ends in ZoneRedraw, which repaints m_surface and schedules the zone's repaint.
 * The zone only draws that surface and passes mouse presses and moves back to the dialog. The
 * dialog turns the moves into pan steps relative to the last point it saw. The panning controls
 * stay disabled until a picture loads.
 */
#include "designers/ui/avatar_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// The open dialog's filter: ";;" separates the entries, and the first entry lists every extension
// the later ones do.
const QString TAvatarBox::OpenAvatarFilter = QStringLiteral(
    "All Supported Graphic Formats (*.bmp *.gif *.png *.pbm *.pgm *.ppm *.jpg *.jpeg *.jpe *.jfif);;"
    "Bitmaps (*.bmp);;"
    "Joint Picture Expert Group (*.jpg *.jpeg *.jpe *.jfif);;"
    "Portable Network Graphic (*.png);;"
    "Portable PixMap (*.pbm *.pgm *.ppm);;"
    "Graphics Interchange Format (*.gif)");

namespace {

QToolButton* arrow(QWidget* parent, const char* name, Qt::ArrowType type, const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setArrowType(type);
    b->setToolTip(hint);
    // Auto-repeat makes a held button keep emitting clicked, so the picture keeps panning one step
    // per repeat.
    b->setAutoRepeat(true);
    b->setFixedSize(26, 26);
    return b;
}

} // namespace

// ---------------------------------------------------------------- surface

TAvatarZone::TAvatarZone(TAvatarBox* box, QWidget* parent) : QWidget(parent), m_box(box)
{
    setObjectName(QStringLiteral("Zone"));
    // Fixed to the preview size, so the layout never stretches the zone beyond the surface it
    // draws at (0, 0).
    setFixedSize(AvatarCrop::kPreviewSize);
    setCursor(Qt::SizeAllCursor);
    // The widget draws its own background, so Qt does not erase it before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TAvatarZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Only shows what ZoneRedraw last composed; no composing happens during a paint.
    p.drawImage(0, 0, m_box->surface().image());
}

// The position is in zone coordinates, the same space ZoneMouseMove later compares against.
void TAvatarZone::mousePressEvent(QMouseEvent* e) { m_box->ZoneMouseDown(e->position().toPoint()); }

void TAvatarZone::mouseMoveEvent(QMouseEvent* e) { m_box->ZoneMouseMove(e->buttons(), e->position().toPoint()); }

// ---------------------------------------------------------------- dialog

TAvatarBox::TAvatarBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAvatarBox"));
    setWindowTitle(QStringLiteral("AvatarBox"));
    setModal(true);

    Zone = new TAvatarZone(this, this);
    OKBtn1 = named(new QPushButton(QStringLiteral("Load From File"), this), "OKBtn1");
    Label2 = named(new QLabel(QStringLiteral("Pan the image"), this), "Label2");
    MoveUp = arrow(this, "MoveUp", Qt::UpArrow, QStringLiteral("Move up"));
    MoveLeft = arrow(this, "MoveLeft", Qt::LeftArrow, QStringLiteral("Move left"));
    MoveRight = arrow(this, "MoveRight", Qt::RightArrow, QStringLiteral("Move right"));
    MoveDown = arrow(this, "MoveDown", Qt::DownArrow, QStringLiteral("Move down"));
    ScaleBox = named(new QCheckBox(this), "ScaleBox");
    Label3 = named(new QLabel(QStringLiteral("Scale to fit"), this), "Label3");
    // A release on the caption is caught by eventFilter and toggles the checkbox, like a click on
    // the box itself.
    Label3->installEventFilter(this);
    Label3->setCursor(Qt::PointingHandCursor);
    Label1 = named(new QLabel(QStringLiteral("Drag the image in a \nbox to cut desired area."), this), "Label1");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");

    auto* arrows = new QGridLayout;
    arrows->addWidget(MoveUp, 0, 1);
    arrows->addWidget(MoveLeft, 1, 0);
    arrows->addWidget(MoveRight, 1, 2);
    arrows->addWidget(MoveDown, 2, 1);
    auto* scale = new QHBoxLayout;
    scale->addWidget(ScaleBox);
    scale->addWidget(Label3);
    scale->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(OKBtn1);
    right->addWidget(Label2);
    right->addLayout(arrows);
    right->addLayout(scale);
    right->addStretch();
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Zone);
    left->addWidget(Label1);
    left->addStretch();
    top->addLayout(left);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKBtn1, &QPushButton::clicked, this, &TAvatarBox::OKBtn1Click);
    connect(ScaleBox, &QCheckBox::toggled, this, &TAvatarBox::ScaleBoxChange);
    connect(MoveUp, &QToolButton::clicked, this, &TAvatarBox::MoveUpClick);
    connect(MoveLeft, &QToolButton::clicked, this, &TAvatarBox::MoveLeftClick);
    connect(MoveRight, &QToolButton::clicked, this, &TAvatarBox::MoveRightClick);
    connect(MoveDown, &QToolButton::clicked, this, &TAvatarBox::MoveDownClick);
    connect(OKBtn, &QPushButton::clicked, this, &TAvatarBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TAvatarBox::CancelBtnClick);

    enablePanning(false);
    // The crop is painted even with no picture, so the zone has a surface to draw from the first
    // paint.
    ZoneRedraw();
}

void TAvatarBox::enablePanning(bool on)
{
    // Label3 is included because eventFilter ignores it while disabled, which keeps its clicks off
    // until a picture exists.
    for (QWidget* w : std::initializer_list<QWidget*>{MoveUp, MoveLeft, MoveRight, MoveDown, ScaleBox, Label3})
        w->setEnabled(on);
}

void TAvatarBox::ZoneRedraw()
{
    // The painting is kept so that avatar() copies exactly the pixels the user last saw.
    m_surface = m_crop.paint();
    Zone->update();
}

bool TAvatarBox::loadPicture(const QString& path)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Bitmap picture = Bitmap::load(path, &error);
    // The source is replaced only on success, so a failed load leaves the previous picture and its
    // place untouched.
    if (!picture.isEmpty())
        m_crop.setSource(picture, ScaleBox->isChecked());
    // The wait cursor is restored before any error box appears.
    QApplication::restoreOverrideCursor();
    if (picture.isEmpty()) {
        // The loader's own error text is shown when it gave one; otherwise a generic message names
        // the path.
        prompts().message(this, QStringLiteral("Error"),
                          error.isEmpty() ? QStringLiteral("Cannot read the picture \"%1\".").arg(path) : error,
                          Prompts::Icon::Error);
        return false;
    }
    enablePanning(true);
    // OK is enabled once any picture has loaded; the dialog never disables it again.
    OKBtn->setEnabled(true);
    ZoneRedraw();
    return true;
}

void TAvatarBox::move(QPoint delta)
{
    m_crop.moveBy(delta);
    ZoneRedraw();
}

void TAvatarBox::ZoneMouseDown(QPoint p) { m_last = p; }

void TAvatarBox::ZoneMouseMove(Qt::MouseButtons buttons, QPoint p)
{
    // Dragging pans only while the left button is held and a picture exists.
    if (!(buttons & Qt::LeftButton) || !m_crop.hasPicture())
        return;
    // Each event pans by the motion since the previous one. A press at (10, 10) and a move to (13,
    // 8) pans by (3, -2); the next move is measured from (13, 8).
    move(p - m_last);
    m_last = p;
}

bool TAvatarBox::eventFilter(QObject* watched, QEvent* e)
{
    // Only a release counts, and only while the label is enabled. Returning true stops the label
    // from handling it further.
    if (watched == Label3 && e->type() == QEvent::MouseButtonRelease && Label3->isEnabled()) {
        Label3Click();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// ---------------------------------------------------------------- handlers

void TAvatarBox::OKBtn1Click()
{
    const QString file = prompts().openFile(this, QStringLiteral("Open an avatar picture..."), OpenAvatarFilter);
    if (!file.isEmpty())
        loadPicture(file);
}

void TAvatarBox::ScaleBoxChange()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The crop is recomputed for the new "Scale to fit" state under a wait cursor, then repainted.
    m_crop.recompute(ScaleBox->isChecked());
    QApplication::restoreOverrideCursor();
    ZoneRedraw();
}

// toggle() emits toggled, so a label click reaches ScaleBoxChange by the same path as a checkbox
// click.
void TAvatarBox::Label3Click() { ScaleBox->toggle(); }

void TAvatarBox::MoveUpClick() { move(QPoint(0, -1)); }
void TAvatarBox::MoveLeftClick() { move(QPoint(-1, 0)); }
void TAvatarBox::MoveRightClick() { move(QPoint(1, 0)); }
void TAvatarBox::MoveDownClick() { move(QPoint(0, 1)); }

// Ends the modal run with kModalOk; the caller then reads avatar().
void TAvatarBox::OKBtnClick() { done(kModalOk); }
void TAvatarBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
