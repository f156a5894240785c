/*
 * Implements the bokeh designer. A layer stack the size of the header cover is drawn onto a white
 * surface shown by TBokehZone, and the list's rows mirror the stack's layers index for index.
 * Toolbar slots add layers generated from TBokehBox settings, trash and restore them, reorder
 * them, duplicate them, edit them through TLayer2Box, and move the selected one by dragging. Each
 * slot changes the list and the stack together. m_syncing is raised around list edits so the
 * list's own signals don't run the handlers in the middle of a change. run() installs the cover as
 * the background, runs the modal dialog and returns the flattened stack on OK.
 */
#include "imaging/profile_layout.h"
#include "imaging/ui/bokeh_form.h"

#include "ui/prompts.h"
#include "imaging/ui/layer2_box.h"
#include "imaging/ui/bokeh_box.h"
#include "imaging/ui/notifier.h"
#include "imaging/picture_ops.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
// The designer works on pictures of the header's size.
constexpr int kBokehWidth = kTwitterLayout.coverSize.width();
// The stack, the surface and the zone all start at this size. setPictureSize can change it later.
constexpr int kBokehHeight = kTwitterLayout.coverSize.height();
} // namespace

namespace {

constexpr int kIconRole = Qt::UserRole + 1;       // the item's state (ItemIcon)
constexpr int kBackgroundRole = Qt::UserRole + 2; // the item of the cover copy

const QString kHelpTitle = QStringLiteral("Bokeh");
const QString kHelpText = QStringLiteral(
    "Press a plus sign to add a bokeh player.\n"
    "You can select ammount of bokeh,size,color and blur level.\n"
    "Use a bigger size and more blur for a first layer and smaller size with less\n"
    "blur to other layers.\n"
    "You can easily move the bokeh with a \"Move\" tool.");
// Shown when Restore is pressed on a layer that is not in the trash.
const QString kRestoreHint = QStringLiteral(
    "This only works for partially deleted layers.\nThe ones that have a trashcan icon next to them ;)");

// The small pictures of the list items and the toolbar, drawn here.
QIcon drawnIcon(const QString& kind)
{
    // 20x20 pixels, matching the icon size set on the list and the tool buttons.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(60, 64, 72);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // A kind that matches no branch returns a blank transparent icon.
    if (kind == QLatin1String("trash")) {
        p.drawRect(QRectF(5, 6, 10, 11));
        p.drawLine(QPointF(3, 5), QPointF(17, 5));
        p.drawLine(QPointF(8, 3), QPointF(12, 3));
        p.drawLine(QPointF(8.5, 8.5), QPointF(8.5, 14.5));
        p.drawLine(QPointF(11.5, 8.5), QPointF(11.5, 14.5));
    } else if (kind == QLatin1String("bokeh")) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 170, 60, 200));
        p.drawEllipse(QPointF(7, 8), 5, 5);
        p.setBrush(QColor(90, 150, 240, 190));
        p.drawEllipse(QPointF(13, 12), 5.5, 5.5);
        p.setBrush(QColor(230, 80, 140, 180));
        p.drawEllipse(QPointF(14, 5), 3, 3);
    } else if (kind == QLatin1String("background")) {
        p.setBrush(QColor(160, 200, 240));
        p.drawRect(QRectF(2.5, 4.5, 15, 11));
        p.setBrush(QColor(90, 150, 90));
        QPainterPath hill;
        hill.moveTo(3, 15);
        hill.lineTo(8, 9);
        hill.lineTo(12, 13);
        hill.lineTo(14, 11);
        hill.lineTo(17, 15);
        hill.closeSubpath();
        p.drawPath(hill);
    } else if (kind == QLatin1String("add")) {
        p.setPen(QPen(QColor(40, 150, 60), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 4), QPointF(10, 16));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
    } else if (kind == QLatin1String("restore")) {
        // Qt arc angles are in sixteenths of a degree: the arc starts at 90° and spans 270°.
        p.drawArc(QRectF(4, 4, 12, 12), 90 * 16, 270 * 16);
        p.drawLine(QPointF(10, 4), QPointF(13, 2));
        p.drawLine(QPointF(10, 4), QPointF(13, 7));
    } else if (kind == QLatin1String("up") || kind == QLatin1String("down")) {
        const bool up = kind == QLatin1String("up");
        p.drawLine(QPointF(10, 3), QPointF(10, 17));
        const qreal tip = up ? 3 : 17, base = up ? 9 : 11;
        p.drawLine(QPointF(10, tip), QPointF(5, base));
        p.drawLine(QPointF(10, tip), QPointF(15, base));
    } else if (kind == QLatin1String("copy")) {
        p.drawRect(QRectF(3.5, 3.5, 9, 10));
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRectF(7.5, 7.5, 9, 10));
    } else if (kind == QLatin1String("props")) {
        p.drawLine(QPointF(3, 6), QPointF(17, 6));
        p.drawLine(QPointF(3, 14), QPointF(17, 14));
        p.setBrush(QColor(255, 255, 255));
        p.drawEllipse(QPointF(7, 6), 2.5, 2.5);
        p.drawEllipse(QPointF(13, 14), 2.5, 2.5);
    } else if (kind == QLatin1String("move")) {
        p.drawLine(QPointF(10, 2), QPointF(10, 18));
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        // Each tuple holds an arrow tip and its two barb ends.
        for (auto [a, b, c] : {std::tuple{QPointF(10, 2), QPointF(7, 5), QPointF(13, 5)},
                               std::tuple{QPointF(10, 18), QPointF(7, 15), QPointF(13, 15)},
                               std::tuple{QPointF(2, 10), QPointF(5, 7), QPointF(5, 13)},
                               std::tuple{QPointF(18, 10), QPointF(15, 7), QPointF(15, 13)}}) {
            p.drawLine(a, b);
            p.drawLine(a, c);
        }
    } else if (kind == QLatin1String("help")) {
        p.drawEllipse(QPointF(10, 10), 8, 8);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    }
    return QIcon(pm);
}

QIcon itemIconPicture(int icon)
{
    switch (icon) {
    case TBokehForm::TrashedItem: return drawnIcon(QStringLiteral("trash"));
    case TBokehForm::BokehItem: return drawnIcon(QStringLiteral("bokeh"));
    // Any value other than trashed or bokeh, BackgroundItem included, gets the landscape picture.
    default: return drawnIcon(QStringLiteral("background"));
    }
}

} // namespace

// ---------------------------------------------------------------- surface

TBokehZone::TBokehZone(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BZone"));
    setFixedSize(kBokehWidth, kBokehHeight);
    // paintEvent covers every pixel, with either the picture or a white fill, so Qt need not clear
    // the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBokehZone::setPictureSize(QSize size)
{
    // Only pictures wider than kMaxShownWidth shrink, with one factor used for both sides. A
    // picture twice that width shows at 0.5.
    m_scale = size.width() > kMaxShownWidth ? double(kMaxShownWidth) / size.width() : 1.0;
    setFixedSize(int(std::lround(size.width() * m_scale)), int(std::lround(size.height() * m_scale)));
    update();
}

void TBokehZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_picture && !m_picture->isEmpty()) {
        // At scale 1 the image is drawn unscaled. Otherwise it is stretched smoothly into the
        // widget.
        if (m_scale == 1) {
            p.drawImage(0, 0, m_picture->image());
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(rect(), m_picture->image());
        }
    } else {
        p.fillRect(rect(), Qt::white);
    }
}

QPoint TBokehZone::inPicture(QPointF pos) const
{
    // Maps a widget point back to picture pixels by dividing and flooring. At scale 0.5, (101.4,
    // 20) becomes (202, 40).
    return m_scale == 1 ? pos.toPoint() : QPoint(int(std::floor(pos.x() / m_scale)), int(std::floor(pos.y() / m_scale)));
}

void TBokehZone::mousePressEvent(QMouseEvent* event) { emit pressed(inPicture(event->position())); }

void TBokehZone::mouseMoveEvent(QMouseEvent* event) { emit moved(inPicture(event->position()), event->buttons()); }

// ---------------------------------------------------------------- the designer

TBokehForm::TBokehForm(QWidget* parent)
    : QDialog(parent)
    , m_stack(kBokehWidth, kBokehHeight)
    , m_surface(kBokehWidth, kBokehHeight, Pixel(255, 255, 255))
{
    setObjectName(QStringLiteral("TBokehForm"));
    setWindowTitle(QStringLiteral("Bokeh Maker"));
    setModal(true);

    auto tool = [this](const char* name, const char* icon, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(drawnIcon(QString::fromLatin1(icon)));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(hint);
        b->setAutoRaise(true);
        return b;
    };
    AddLayerBtn = tool("AddLayerBtn", "add", QStringLiteral("Add Bokeh layer"));
    RemoveLayer = tool("RemoveLayer", "trash", QStringLiteral("Move layer to trash can/Delete layer"));
    RestoreLayer = tool("RestoreLayer", "restore", QStringLiteral("Restore deleted layer from trash can"));
    UpLayer = tool("UpLayer", "up", QStringLiteral("Move selected layer up"));
    DownLayer = tool("DownLayer", "down", QStringLiteral("Move selected layer down"));
    CopyLayer = tool("CopyLayer", "copy", QStringLiteral("Duplicate layer"));
    LProps = tool("LProps", "props", QStringLiteral("Layer properties"));
    MoveBtn = tool("MoveBtn", "move", QStringLiteral("Move the selected layer..."));
    // Its checked state is set by MoveBtnClick from m_moveMode.
    MoveBtn->setCheckable(true);
    HelpBtn = tool("HelpBtn", "help", QStringLiteral("Help"));
    HelpBtn->setText(QStringLiteral("Help"));

    BZone = new TBokehZone(this);
    // The zone draws m_surface through a pointer, so each BZoneRedraw shows without handing over a
    // new picture.
    BZone->setPicture(&m_surface);
    LayerList = new QListWidget(this);
    LayerList->setObjectName(QStringLiteral("LayerList"));
    // selectedIndex counts on there being at most one selected row.
    LayerList->setSelectionMode(QAbstractItemView::SingleSelection);
    LayerList->setIconSize(QSize(20, 20));
    LayerList->setFixedWidth(190);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {AddLayerBtn, RemoveLayer, RestoreLayer, UpLayer, DownLayer, CopyLayer, LProps, MoveBtn})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(HelpBtn);
    auto* middle = new QHBoxLayout;
    middle->addWidget(BZone, 0, Qt::AlignTop);
    middle->addWidget(LayerList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolbar);
    main->addLayout(middle);
    main->addLayout(buttons);

    // Created once, so the last bokeh settings carry over to the next added layer.
    BokehBox = new TBokehBox(this);
    Layer2Box = new TLayer2Box(this);
    // Layer2Box edits the same stack and list, and calls back to redraw after each edit.
    Layer2Box->setTarget(&m_stack, LayerList, [this] { BZoneRedraw(); });

    // The start: one transparent background layer.
    m_stack.addLayer(Bitmap(kBokehWidth, kBokehHeight), QPoint(0, 0), 255, QStringLiteral("Background"));
    // Row 0 matches stack layer 0. The background role lets setBackground find this row later.
    LayerList->addItem(makeItem(QStringLiteral("Background"), BackgroundItem, true, true));
    // Nothing is selected yet. OK stays off until a bokeh layer is added.
    for (QToolButton* b : {RemoveLayer, RestoreLayer, UpLayer, DownLayer, CopyLayer, LProps, MoveBtn})
        b->setEnabled(false);
    OKBtn->setEnabled(false);

    connect(AddLayerBtn, &QToolButton::clicked, this, &TBokehForm::AddLayerBtnClick);
    connect(RemoveLayer, &QToolButton::clicked, this, &TBokehForm::RemoveLayerClick);
    connect(RestoreLayer, &QToolButton::clicked, this, &TBokehForm::RestoreLayerClick);
    connect(UpLayer, &QToolButton::clicked, this, &TBokehForm::UpLayerClick);
    connect(DownLayer, &QToolButton::clicked, this, &TBokehForm::DownLayerClick);
    connect(CopyLayer, &QToolButton::clicked, this, &TBokehForm::CopyLayerClick);
    connect(LProps, &QToolButton::clicked, this, &TBokehForm::LPropsClick);
    connect(MoveBtn, &QToolButton::clicked, this, &TBokehForm::MoveBtnClick);
    connect(HelpBtn, &QToolButton::clicked, this, &TBokehForm::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TBokehForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TBokehForm::CancelBtnClick);
    // Check-box changes arrive as itemChanged, which is why list edits made by code run under
    // m_syncing.
    connect(LayerList, &QListWidget::itemChanged, this, &TBokehForm::LayerListItemChecked);
    connect(LayerList, &QListWidget::itemSelectionChanged, this, &TBokehForm::LayerListSelectItem);
    connect(LayerList, &QListWidget::itemDoubleClicked, this, &TBokehForm::LayerListDblClick);
    connect(BZone, &TBokehZone::pressed, this, &TBokehForm::BZoneMouseDown);
    connect(BZone, &TBokehZone::moved, this, &TBokehForm::BZoneMouseMove);

    BZoneRedraw();
}

// Returns -1 for a null item.
int TBokehForm::itemIcon(const QListWidgetItem* item) { return item ? item->data(kIconRole).toInt() : -1; }

QListWidgetItem* TBokehForm::makeItem(const QString& caption, int icon, bool checked, bool background)
{
    auto* item = new QListWidgetItem(caption);
    // User-checkable: the check state mirrors the layer's visibility.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(kIconRole, icon);
    item->setData(kBackgroundRole, background);
    item->setIcon(itemIconPicture(icon));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void TBokehForm::setItemIcon(QListWidgetItem* item, int icon)
{
    // setData emits itemChanged, so the flag is raised around it. The earlier value is restored,
    // which keeps an outer guard in force.
    const bool was = std::exchange(m_syncing, true);
    item->setData(kIconRole, icon);
    item->setIcon(itemIconPicture(icon));
    m_syncing = was;
}

void TBokehForm::setChecked(QListWidgetItem* item, bool checked)
{
    const bool was = std::exchange(m_syncing, true);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    m_syncing = was;
}

int TBokehForm::selectedIndex() const
{
    const QList<QListWidgetItem*> sel = LayerList->selectedItems();
    // Returns -1 when nothing is selected, and also when the row lies beyond the stack.
    if (sel.size() != 1)
        return -1;
    const int i = LayerList->row(sel.first());
    return m_stack.isValidIndex(i) ? i : -1;
}

void TBokehForm::setBackground(const Bitmap& cover)
{
    // Looks for the row marked as background wherever it now sits, and replaces that layer's
    // bitmap with the cover.
    for (int i = 0; i < LayerList->count(); ++i) {
        if (LayerList->item(i)->data(kBackgroundRole).toBool() && m_stack.isValidIndex(i)) {
            m_stack.replaceBitmap(i, cover);
            BZoneRedraw();
            return;
        }
    }
    // The background was deleted for good: a new one at the bottom.
    const bool was = std::exchange(m_syncing, true);
    // The stack layer and the list row are inserted at 0 together, keeping their indices aligned.
    // The selection handler then refreshes the buttons.
    m_stack.insertLayer(0, cover, QPoint(0, 0), 255, QStringLiteral("Background"));
    LayerList->insertItem(0, makeItem(QStringLiteral("Background"), BackgroundItem, true, true));
    m_syncing = was;
    LayerListSelectItem();
    BZoneRedraw();
}

Bitmap TBokehForm::flattened() const
{
    // Works on a copy, so releasing ranges leaves the dialog's stack and any freeze alone.
    LayeredBitmap plain = m_stack; // composed afresh, without pre-composed ranges
    plain.releaseRanges();
    return FlattenStack(plain);
}

std::optional<Bitmap> TBokehForm::run(const Bitmap& cover)
{
    setBackground(cover);
    const int result = prompts().runDialog(this);
    // Any move-mode freeze is dropped whatever the result.
    unfreeze();
    if (result != kModalOk)
        return std::nullopt;
    // Only an OK result returns a picture; any other result gives nullopt.
    return flattened();
}

void TBokehForm::setPictureSize(QSize size)
{
    // An unchanged or empty size is ignored, which also keeps the divisions below from getting a
    // zero size.
    if (size == m_stack.size() || size.isEmpty())
        return;
    unfreeze();
    // Separate factors for x and y. Going from 1500x500 to 750x250, a 300x200 layer at (100,40)
    // becomes 150x100 at (50,20).
    const double fx = double(size.width()) / m_stack.width(), fy = double(size.height()) / m_stack.height();
    LayeredBitmap stack(size.width(), size.height());
    for (int i = 0; i < m_stack.layerCount(); ++i) {
        const Bitmap& b = m_stack.layerBitmap(i);
        // Each side stays at least 1 pixel after rounding.
        const QSize to(std::max(1, int(std::lround(b.width() * fx))), std::max(1, int(std::lround(b.height() * fy))));
        const QPoint at = m_stack.layerOffset(i);
        // Empty bitmaps are kept as they are. Opacity and name pass through addLayer, and
        // visibility and blend are copied just below.
        const int n = stack.addLayer(b.isEmpty() ? b : resampleFine(b, to),
                                     QPoint(int(std::lround(at.x() * fx)), int(std::lround(at.y() * fy))),
                                     m_stack.layerOpacity(i), m_stack.layerRawName(i));
        stack.setLayerVisible(n, m_stack.layerVisible(i));
        stack.setBlendOperation(n, m_stack.blendOperation(i));
    }
    m_stack = std::move(stack);
    // The surface is rebuilt white at the new size before the zone is resized.
    m_surface = Bitmap(size.width(), size.height(), Pixel(255, 255, 255));
    BZone->setPictureSize(size);
    adjustSize();
    BZoneRedraw();
}

void TBokehForm::BZoneRedraw()
{
    // Transparent parts of the stack show white because the surface is cleared to white before
    // each redraw.
    m_surface.fill(Pixel(255, 255, 255));
    DrawStack(m_stack, m_surface, 0, 0);
    BZone->update();
}

void TBokehForm::unfreeze()
{
    m_stack.releaseRanges();
    m_frozenAround = -1;
}

void TBokehForm::freezeForMove()
{
    const int i = selectedIndex();
    // With no selection there is nothing to move, so any freeze is dropped.
    if (i < 0) {
        unfreeze();
        return;
    }
    // Only what leaves the surface exactly as the layers drawn one by one
    // would: the layers below, when they compose to an opaque picture. (A
    // picture of the layers above, laid over what lies below as one, rounds
    // differently, and layers in linear light mix differently with it.)
    m_stack.freezeBelow(i);
    // The freeze is kept only when the frozen range below is opaque.
    if (m_stack.frozenRangeCount() > 0 && !m_stack.ranges().front().opaque)
        m_stack.releaseRanges();
    // BZoneMouseDown compares this with the selection to decide whether to freeze again.
    m_frozenAround = i;
}

void TBokehForm::hideEvent(QHideEvent* event)
{
    // Frozen ranges are not kept once the dialog is hidden.
    unfreeze();
    QDialog::hideEvent(event);
}

// ---------------------------------------------------------------- toolbar

void TBokehForm::AddLayerBtnClick()
{
    if (prompts().runDialog(BokehBox) != kModalOk)
        return;
    // The same generator supplies any random angle or blur and then scatters the shapes.
    const BokehShapeSettings settings = BokehBox->settings(m_random);
    const Bitmap picture = ScatterBokeh(m_stack.width(), m_stack.height(), settings, m_random);
    // The counter is never lowered, so names stay unique even after deletions. The third addition
    // is named "New Layer3".
    ++m_added;
    const QString name = QStringLiteral("New Layer%1").arg(m_added);
    QListWidgetItem* item = makeItem(name, BokehItem, true);
    {
        const bool was = std::exchange(m_syncing, true);
        LayerList->addItem(item);
        m_stack.addLayer(picture, QPoint(0, 0), 255, name);
        m_syncing = was;
    }
    // The lowest layer above the background mixes in linear light.
    if (m_stack.layerCount() > 1)
        m_stack.setBlendOperation(1, BlendOperation::LinearBlend);
    // Selecting the new row runs the selection handler, which enables the layer buttons.
    LayerList->setCurrentItem(item);
    item->setSelected(true);
    BZoneRedraw();
    OKBtn->setEnabled(true);
}

void TBokehForm::RemoveLayerClick()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    QListWidgetItem* item = LayerList->item(i);
    // The first removal only trashes the layer: its icon is swapped, it is unchecked and hidden,
    // and it stays in the stack. Removing a trashed layer deletes it from both the list and the
    // stack.
    if (itemIcon(item) != TrashedItem) {
        setItemIcon(item, TrashedItem);
        setChecked(item, false);
        m_stack.setLayerVisible(i, false);
        // Deselecting the row runs the selection handler, which disables the buttons that need a
        // live layer.
        item->setSelected(false);
    } else {
        const bool was = std::exchange(m_syncing, true);
        m_stack.removeLayer(i);
        delete LayerList->takeItem(i);
        m_syncing = was;
        // The row is gone, so the buttons are updated for whatever is selected now.
        LayerListSelectItem();
    }
    if (LayerList->count() == 0)
        OKBtn->setEnabled(false);
    BZoneRedraw();
}

void TBokehForm::RestoreLayerClick()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    QListWidgetItem* item = LayerList->item(i);
    // Only a trashed layer can be restored. Any other layer gets the hint instead.
    if (itemIcon(item) != TrashedItem) {
        prompts().message(this, windowTitle(), kRestoreHint);
        return;
    }
    // The restored layer gets the bokeh icon, is checked and is made visible again.
    setItemIcon(item, BokehItem);
    setChecked(item, true);
    m_stack.setLayerVisible(i, true);
    item->setSelected(false);
    BZoneRedraw();
}

void TBokehForm::swapLayers(int i, int j)
{
    {
        const bool was = std::exchange(m_syncing, true);
        // The list row and the stack layer move together under one guard, so rows and layers never
        // disagree while signals fire.
        QListWidgetItem* item = LayerList->takeItem(i);
        LayerList->insertItem(j, item);
        m_stack.moveLayer(i, j);
        LayerList->setCurrentItem(item);
        item->setSelected(true);
        m_syncing = was;
    }
    // Runs once after the move, outside the guard, so buttons and any freeze follow the new index.
    LayerListSelectItem();
    BZoneRedraw();
}

void TBokehForm::UpLayerClick()
{
    const int i = selectedIndex();
    if (i <= 1) // never below the layer just above the background
        return;
    swapLayers(i, i - 1);
}

void TBokehForm::DownLayerClick()
{
    const int i = selectedIndex();
    // Only bokeh rows move down, and the last row can't.
    if (i < 0 || i == LayerList->count() - 1 || itemIcon(LayerList->item(i)) != BokehItem)
        return;
    swapLayers(i, i + 1);
}

void TBokehForm::CopyLayerClick()
{
    const int i = selectedIndex();
    if (i < 0)
        return;
    const QListWidgetItem* source = LayerList->item(i);
    const bool checked = source->checkState() == Qt::Checked;
    {
        const bool was = std::exchange(m_syncing, true);
        // The copy goes on top of the list and the stack at offset (0,0), with the source's
        // opacity, text and check state. The source's offset is not kept.
        LayerList->addItem(makeItem(source->text(), itemIcon(source), checked));
        const int n = m_stack.addLayer(m_stack.layerBitmap(i), QPoint(0, 0), m_stack.layerOpacity(i), source->text());
        m_stack.setLayerVisible(n, checked);
        m_syncing = was;
    }
    BZoneRedraw();
}

void TBokehForm::LPropsClick()
{
    const int i = selectedIndex();
    // Trashed layers can't be edited.
    if (i < 0 || itemIcon(LayerList->item(i)) == TrashedItem)
        return;
    Layer2Box->EditSelected();
}

void TBokehForm::LayerListDblClick(QListWidgetItem* item)
{
    if (item && itemIcon(item) != TrashedItem)
        LPropsClick();
}

void TBokehForm::MoveBtnClick()
{
    // Toggled here. Entering move mode freezes around the selection, and leaving it unfreezes.
    m_moveMode = !m_moveMode;
    MoveBtn->setChecked(m_moveMode);
    if (m_moveMode) {
        BZone->setCursor(Qt::SizeAllCursor);
        freezeForMove();
    } else {
        BZone->unsetCursor();
        unfreeze();
    }
}

void TBokehForm::HelpBtnClick() { Notifier::notify(this, kHelpTitle, kHelpText); }

void TBokehForm::OKBtnClick() { done(kModalOk); }

void TBokehForm::CancelBtnClick() { done(kModalCancel); }

// ---------------------------------------------------------------- list

void TBokehForm::LayerListItemChecked(QListWidgetItem* item)
{
    // Changes made by code under m_syncing, or with no item, are ignored.
    if (m_syncing || !item)
        return;
    const int i = LayerList->row(item);
    if (!m_stack.isValidIndex(i))
        return;
    // Ticking a trashed row is undone at once.
    if (itemIcon(item) == TrashedItem && item->checkState() == Qt::Checked)
        setChecked(item, false); // a layer in the trash stays hidden
    const bool visible = item->checkState() == Qt::Checked;
    // An unchanged visibility needs no redraw.
    if (m_stack.layerVisible(i) == visible)
        return;
    m_stack.setLayerVisible(i, visible);
    BZoneRedraw();
}

void TBokehForm::LayerListSelectItem()
{
    const int i = selectedIndex();
    const int icon = i >= 0 ? itemIcon(LayerList->item(i)) : -1;
    // Live means a selected layer that is not in the trash.
    const bool live = i >= 0 && icon != TrashedItem;
    const bool trashed = icon == TrashedItem;
    for (QToolButton* b : {CopyLayer, UpLayer, DownLayer, LProps, MoveBtn})
        b->setEnabled(live);
    RemoveLayer->setEnabled(live || trashed);
    if (!live) // a live layer leaves Restore as it was
        RestoreLayer->setEnabled(trashed);
    // In move mode, a new selection freezes around the new layer. This is skipped while a guarded
    // change is in progress.
    if (m_moveMode && !m_syncing)
        freezeForMove();
}

// ---------------------------------------------------------------- moving

void TBokehForm::BZoneMouseDown(QPoint pos)
{
    // The position is kept even outside move mode, so a later drag starts from a known point.
    m_lastPos = pos;
    if (!m_moveMode)
        return;
    const int i = selectedIndex();
    // Freezes again when the selection differs from the layer last frozen for, or when the freeze
    // was released.
    if (i >= 0 && (i != m_frozenAround || m_stack.frozenRangeCount() == 0))
        freezeForMove();
}

void TBokehForm::BZoneMouseMove(QPoint pos, Qt::MouseButtons buttons)
{
    // Only a left-button drag in move mode moves a layer.
    if (!(buttons & Qt::LeftButton) || !m_moveMode)
        return;
    const int i = selectedIndex();
    // Unchecked (hidden) layers are not moved.
    if (i < 0 || LayerList->item(i)->checkState() != Qt::Checked)
        return;
    // The offset moves by the drag delta in picture pixels. A drag from (10,10) to (14,7) adds
    // (4,-3).
    m_stack.setLayerOffset(i, m_stack.layerOffset(i) + (pos - m_lastPos));
    BZoneRedraw();
    m_lastPos = pos;
}

} // namespace corvane
