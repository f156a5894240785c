/*
 * Builds the Polka Dot Generator dialog and its preview. TPolkaBox keeps two pictures. m_pattern
 * is the dot pattern that PolkaPattern makes from the listed colours, the PSize dot size and the
 * SpaceBar spacing. m_preview is a two-layer stack: its first layer holds a copy of the cover, and
 * its second refers to m_pattern instead of copying it. rebuild overwrites m_pattern in place and
 * asks TPolkaZone to recompose, and TPolkaZone draws the stack onto a white surface, scaled down
 * when it is too large. run returns a copy of the pattern only on OK with at least one colour.
 */
#include "imaging/profile_layout.h"
#include "imaging/ui/polka_form.h"

#include "ui/color_button.h"

#include "ui/prompts.h"
#include "ui/widgets.h"
#include "imaging/polka.h"
#include "imaging/ui/notifier.h"

#include <QColorDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

namespace {
// Patterns of the header's size.
constexpr int kPolkaWidth = kTwitterLayout.coverSize.width();
constexpr int kPolkaHeight = kTwitterLayout.coverSize.height();
} // namespace

namespace {

// Each list item keeps its colour here as 8 hex digits in RGBA order. The caption drops the alpha,
// so colors() reads this role and not the text.
constexpr int kColorRole = Qt::UserRole + 1; // the colour's settings text

const QString kHelpTitle = QStringLiteral("Polka Dots");
const QString kHelpText =
    QStringLiteral("Just pick a colors,set the size and spacing.\nClick \"Update preview\" to see your results.");

// A 24 x 24 icon filled with the colour, matching the icon size set on CList.
QIcon swatch(Pixel c)
{
    QPixmap pm(24, 24);
    pm.fill(QColor(c.r, c.g, c.b, c.a));
    return QIcon(pm);
}

} // namespace

// ---------------------------------------------------------------- preview

TPolkaZone::TPolkaZone(const LayeredBitmap* stack, QWidget* parent)
    : QWidget(parent)
    , m_stack(stack)
{
    setObjectName(QStringLiteral("Zone"));
    setFixedSize(528, 272);
    // paintEvent covers the whole widget with m_surface, which has the widget's size, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_surface = Bitmap(width(), height(), Pixel(255, 255, 255));
}

void TPolkaZone::refresh()
{
    m_surface.fill(Pixel(255, 255, 255));
    // A stack that fits is drawn at full size at the top left, and the rest of the surface stays
    // white.
    if (m_stack->width() <= width() && m_stack->height() <= height()) {
        DrawStack(*m_stack, m_surface, 0, 0);
    } else {
        // A larger header is shown whole, reduced to the surface's width.
        Bitmap whole(m_stack->width(), m_stack->height(), Pixel(255, 255, 255));
        DrawStack(*m_stack, whole, 0, 0);
        // Keeping the aspect ratio, a 1500 x 500 header scales by min(528/1500, 272/500) = 0.352
        // to 528 x 176, leaving white below it.
        const QImage small = whole.image().scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter p(&m_surface.image());
        p.drawImage(0, 0, small);
    }
    // Only schedules a repaint; paintEvent copies the finished surface.
    update();
}

void TPolkaZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_surface.image());
}

// ---------------------------------------------------------------- dialog

TPolkaBox::TPolkaBox(QWidget* parent)
    : QDialog(parent)
    , m_pattern(kPolkaWidth, kPolkaHeight)
    , m_preview(kPolkaWidth, kPolkaHeight)
{
    setObjectName(QStringLiteral("TPolkaBox"));
    setWindowTitle(QStringLiteral("Polka Dot Generator"));
    setModal(true);
    installStandardCustomColors();

    ColorsLabel = named(new QLabel(QStringLiteral("Colors:"), this), "ColorsLabel");
    CList = named(new QListWidget(this), "CList");
    CList->setIconSize(QSize(24, 24));
    CList->setSelectionMode(QAbstractItemView::SingleSelection);
    CList->setFixedWidth(150);
    AddC = named(new QPushButton(QStringLiteral("+"), this), "AddC");
    AddC->setToolTip(QStringLiteral("Add a colour"));
    DelC = named(new QPushButton(QStringLiteral("-"), this), "DelC");
    DelC->setToolTip(QStringLiteral("Delete the selected colour"));
    SizeL = named(new QLabel(QStringLiteral("Size: 25px"), this), "SizeL");
    PSize = named(new QScrollBar(Qt::Horizontal, this), "PSize");
    PSize->setRange(4, 50);
    // 25 matches the "Size: 25px" caption set above; PSizeChange keeps the caption current from
    // then on.
    PSize->setValue(25);
    SpacingLabel = named(new QLabel(QStringLiteral("Spacing:"), this), "SpacingLabel");
    // "00" is shown until SpaceBar first changes; after that SpaceBarChange writes the plain
    // number.
    SpacingLabel1 = named(new QLabel(QStringLiteral("00"), this), "SpacingLabel1");
    SpaceBar = named(new QScrollBar(Qt::Horizontal, this), "SpaceBar");
    SpaceBar->setRange(0, 40);
    SpaceBar->setValue(0);
    PrevBtn = named(new QPushButton(QStringLiteral("Update Preview"), this), "PrevBtn");
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), "HelpBtn");
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");

    // Layer 0 must be the cover, because setCover replaces index 0.
    m_preview.addLayer(Bitmap(kPolkaWidth, kPolkaHeight), QPoint(0, 0), 255, QStringLiteral("Cover"));
    // The stack refers to m_pattern itself, so rebuild and setPictureSize assign into that member
    // rather than replacing the object.
    m_preview.addReferencedLayer(&m_pattern, QPoint(0, 0), 255, QStringLiteral("Pattern"));
    PreviewBox = named(new QGroupBox(QStringLiteral("Preview Window"), this), "PreviewBox");
    // Zone keeps a pointer to m_preview. setPictureSize assigns a new stack into the same member,
    // so the pointer stays valid.
    Zone = new TPolkaZone(&m_preview, PreviewBox);
    auto* pv = new QVBoxLayout(PreviewBox);
    pv->addWidget(Zone, 0, Qt::AlignLeft | Qt::AlignTop);
    PreviewBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* colorButtons = new QHBoxLayout;
    colorButtons->addWidget(AddC);
    colorButtons->addWidget(DelC);
    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(SpacingLabel);
    spacingRow->addWidget(SpacingLabel1);
    spacingRow->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(ColorsLabel);
    left->addWidget(CList, 1);
    left->addLayout(colorButtons);
    left->addWidget(SizeL);
    left->addWidget(PSize);
    left->addLayout(spacingRow);
    left->addWidget(SpaceBar);
    left->addWidget(PrevBtn);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(PreviewBox);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    // Two starting colours; addColor also brings the buttons' enabled state up to date.
    addColor(Pixel(178, 0, 255));
    addColor(Pixel(87, 0, 127));
    DelC->setEnabled(false);

    // Hovering either spacing label refreshes the tooltip in eventFilter.
    SpacingLabel->installEventFilter(this);
    SpacingLabel1->installEventFilter(this);
    connect(AddC, &QPushButton::clicked, this, &TPolkaBox::AddCClick);
    connect(DelC, &QPushButton::clicked, this, &TPolkaBox::DelCClick);
    connect(PrevBtn, &QPushButton::clicked, this, &TPolkaBox::PrevBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TPolkaBox::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TPolkaBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TPolkaBox::CancelBtnClick);
    connect(CList, &QListWidget::itemSelectionChanged, this, &TPolkaBox::CListSelectItem);
    connect(CList, &QListWidget::itemDoubleClicked, this, &TPolkaBox::CListDblClick);
    connect(PSize, &QScrollBar::valueChanged, this, &TPolkaBox::PSizeChange);
    connect(SpaceBar, &QScrollBar::valueChanged, this, &TPolkaBox::SpaceBarChange);

    // Builds the first pattern so the preview is not blank before any click.
    rebuild();
}

QString TPolkaBox::colorText(Pixel c)
{
    // For Pixel(178, 0, 255, 255) this gives "B200FFFF", and setItemColor then shows "#B200FF".
    return QStringLiteral("%1%2%3%4")
        .arg(c.r, 2, 16, QLatin1Char('0'))
        .arg(c.g, 2, 16, QLatin1Char('0'))
        .arg(c.b, 2, 16, QLatin1Char('0'))
        .arg(c.a, 2, 16, QLatin1Char('0'))
        .toUpper();
}

Pixel TPolkaBox::colorFromText(const QString& text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // Text that is not hex or not exactly 8 digits long gives a transparent pixel. "B200FFFF"
    // parses to 0xB200FFFF, and the shifts take red from the top byte and alpha from the bottom
    // one.
    if (!ok || text.size() != 8)
        return Pixel::transparent();
    return Pixel(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

void TPolkaBox::setItemColor(QListWidgetItem* item, Pixel color)
{
    const QString text = colorText(color);
    item->setData(kColorRole, text);
    item->setText(QLatin1Char('#') + text.left(6));
    item->setIcon(swatch(color));
}

void TPolkaBox::addColor(Pixel color)
{
    auto* item = new QListWidgetItem;
    setItemColor(item, color);
    CList->addItem(item);
    updateButtons();
}

std::vector<Pixel> TPolkaBox::colors() const
{
    std::vector<Pixel> out;
    for (int i = 0; i < CList->count(); ++i)
        out.push_back(colorFromText(CList->item(i)->data(kColorRole).toString()));
    return out;
}

void TPolkaBox::updateButtons()
{
    const bool any = CList->count() > 0;
    PrevBtn->setEnabled(any);
    OKBtn->setEnabled(any); // no pattern to hand over without colours
    // Delete is offered only while an item is selected.
    DelC->setEnabled(!CList->selectedItems().isEmpty());
}

void TPolkaBox::setCover(const Bitmap& cover)
{
    // Replaces the cover layer with the given picture and recomposes the preview; the pattern
    // itself is unchanged.
    m_preview.replaceBitmap(0, cover);
    Zone->refresh();
}

void TPolkaBox::rebuild()
{
    // Written in place: the preview stack refers to this picture.
    m_pattern = PolkaPattern(colors(), PSize->value(), SpaceBar->value(), m_preview.width(), m_preview.height());
    m_preview.releaseRanges();
    Zone->refresh();
}

void TPolkaBox::FormShow() { rebuild(); }

void TPolkaBox::setPictureSize(QSize size)
{
    // Returns early when the size is unchanged or empty, so the stack is not rebuilt for nothing.
    if (size == m_preview.size() || size.isEmpty())
        return;
    // The fresh stack has a blank cover layer, so setCover must follow to show the cover again.
    m_preview = LayeredBitmap(size.width(), size.height());
    m_preview.addLayer(Bitmap(size.width(), size.height()), QPoint(0, 0), 255, QStringLiteral("Cover"));
    // m_pattern gets the new size before the stack refers to it; rebuild then fills it.
    m_pattern = Bitmap(size.width(), size.height());
    m_preview.addReferencedLayer(&m_pattern, QPoint(0, 0), 255, QStringLiteral("Pattern"));
    rebuild();
}

std::optional<Bitmap> TPolkaBox::run(const Bitmap& cover)
{
    setCover(cover);
    FormShow();
    // A cancelled dialog, or one whose list was emptied, gives no pattern.
    if (prompts().runDialog(this) != kModalOk || CList->count() == 0)
        return std::nullopt;
    rebuild(); // the document always gets the final settings' pattern
    // Hands back m_pattern.copy(), not the member that the preview stack refers to.
    return m_pattern.copy();
}

void TPolkaBox::PrevBtnClick() { rebuild(); }

void TPolkaBox::AddCClick()
{
    // Closing the colour chooser without a choice adds nothing.
    const auto c = prompts().chooseColor(this, Qt::white, QStringLiteral("Color"));
    if (!c)
        return;
    // New colours are always fully opaque.
    addColor(Pixel(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue()), 255));
}

void TPolkaBox::CListDblClick()
{
    const QList<QListWidgetItem*> sel = CList->selectedItems();
    if (sel.isEmpty())
        return;
    // The chooser starts from the item's current colour. The result is stored with alpha 255, so
    // any other alpha is replaced.
    const Pixel old = colorFromText(sel.first()->data(kColorRole).toString());
    const auto c = prompts().chooseColor(this, QColor(old.r, old.g, old.b), QStringLiteral("Color"));
    if (!c)
        return;
    setItemColor(sel.first(), Pixel(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue()), 255));
}

void TPolkaBox::DelCClick()
{
    const QList<QListWidgetItem*> sel = CList->selectedItems();
    if (sel.isEmpty())
        return;
    // takeItem removes the item from the list, and delete then frees it.
    delete CList->takeItem(CList->row(sel.first()));
    // Emptying the list disables Preview and OK through updateButtons.
    updateButtons();
}

void TPolkaBox::CListSelectItem() { DelC->setEnabled(!CList->selectedItems().isEmpty()); }

void TPolkaBox::PSizeChange() { SizeL->setText(QStringLiteral("Size: %1px").arg(PSize->value())); }

void TPolkaBox::SpaceBarChange() { SpacingLabel1->setText(QString::number(SpaceBar->value())); }

bool TPolkaBox::eventFilter(QObject* watched, QEvent* event)
{
    // The tooltip is set on SpacingLabel with the spacing at the moment of entering.
    if ((watched == SpacingLabel || watched == SpacingLabel1) && event->type() == QEvent::Enter)
        SpacingLabel->setToolTip(QStringLiteral("Spacing:%1").arg(SpaceBar->value()));
    // Passes every event on, so nothing is filtered out.
    return QDialog::eventFilter(watched, event);
}

// With the dialog as owner, a repeated click replaces the earlier help notice.
void TPolkaBox::HelpBtnClick() { Notifier::notify(this, kHelpTitle, kHelpText); }

void TPolkaBox::OKBtnClick()
{
    // Makes the pattern match the final settings before the dialog ends; run rebuilds once more
    // before copying.
    rebuild();
    done(kModalOk);
}

void TPolkaBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
