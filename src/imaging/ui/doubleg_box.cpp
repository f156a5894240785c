/*
 * Builds and runs the Double Gradient dialog, where two colour pairs, a height share and three
 * direction lists feed a cache from which Zone's preview is drawn. Every control's change signal
 * goes to GS1ColorChanged, which copies all controls into m_cache and calls ZoneRedraw. settings()
 * turns the cache back into DoubleGradientSettings, both for callers and for the preview. The
 * constructor wires the signals first and calls FormCreate last, so the cache and preview start
 * from the defaults. ask returns the settings only on OK, and nothing here resets the controls.
 */
#include "imaging/ui/doubleg_box.h"

#include "ui/prompts.h"
#include "ui/color_button.h"
#include "ui/widgets.h"
#include "imaging/ui/grad_form.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Index 0 is vertical and 1 horizontal, the same numbering the cache and toDirection use.
QComboBox* directionBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
    box->setCurrentIndex(0);
    return box;
}

// The default colour arrives as a colour reference and is turned into a QColor through Pixel. It
// is set with setColorSilently, and the cache is filled later by FormCreate.
ColorButton* colorButton(const char* name, const QString& caption, uint32_t colorRef, QWidget* parent)
{
    auto* b = new ColorButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    const Pixel p = Pixel::fromColorRef(colorRef);
    b->setColorSilently(QColor(p.r, p.g, p.b));
    return b;
}

QLabel* heading(const char* name, const QString& caption, QWidget* parent)
{
    auto* l = label(name, caption, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// Any value other than 1, including -1, maps to Vertical.
GradientDirection toDirection(int d) { return d == 1 ? GradientDirection::Horizontal : GradientDirection::Vertical; }

} // namespace

TDoubleG::TDoubleG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDoubleG"));
    setWindowTitle(QStringLiteral("Double Gradient"));
    setModal(true);
    resize(508, 323);

    const DoubleGradientSettings defaults;
    DirBox = directionBox("DirBox", this);
    MakeGradBtn5 = heading("MakeGradBtn5", QStringLiteral("Primary Gradient"), this);
    GS1 = colorButton("GS1", QStringLiteral("Start"), defaults.GS1, this);
    GE1 = colorButton("GE1", QStringLiteral("End"), defaults.GE1, this);
    FillP = new QDoubleSpinBox(this);
    FillP->setObjectName(QStringLiteral("FillP"));
    // The share is a fraction from 0 to 1 in steps of 0.01, shown with two decimals. The label
    // beside it presents it as a part of the height.
    FillP->setRange(0.0, 1.0);
    FillP->setSingleStep(0.01);
    FillP->setDecimals(2);
    FillP->setValue(defaults.Percent);
    PStyle = directionBox("PStyle", this);
    MakeGradBtn6 = heading("MakeGradBtn6", QStringLiteral("Secondary Gradient"), this);
    GS2 = colorButton("GS2", QStringLiteral("Start"), defaults.GS2, this);
    GE2 = colorButton("GE2", QStringLiteral("End"), defaults.GE2, this);
    SStyle = directionBox("SStyle", this);
    Zone = new BitmapSurface(QStringLiteral("Zone"), QSize(170, 178), this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* orientation = new QFormLayout;
    orientation->addRow(QStringLiteral("Orientation:"), DirBox);

    auto* primary = new QVBoxLayout;
    primary->addWidget(MakeGradBtn5);
    auto* pColors = new QHBoxLayout;
    pColors->addWidget(GS1);
    pColors->addWidget(GE1);
    primary->addLayout(pColors);
    auto* share = new QHBoxLayout;
    share->addWidget(FillP);
    share->addWidget(new QLabel(QStringLiteral("of the height (0-1)"), this));
    share->addStretch();
    primary->addLayout(share);
    auto* pForm = new QFormLayout;
    pForm->addRow(QStringLiteral("Direction:"), PStyle);
    primary->addLayout(pForm);

    auto* secondary = new QVBoxLayout;
    secondary->addWidget(MakeGradBtn6);
    auto* sColors = new QHBoxLayout;
    sColors->addWidget(GS2);
    sColors->addWidget(GE2);
    secondary->addLayout(sColors);
    auto* sForm = new QFormLayout;
    sForm->addRow(QStringLiteral("Direction:"), SStyle);
    secondary->addLayout(sForm);

    auto* left = new QVBoxLayout;
    left->addLayout(orientation);
    left->addLayout(primary);
    left->addLayout(secondary);
    left->addStretch();

    auto* preview = new QGroupBox(QStringLiteral("Preview Box"), this);
    auto* pv = new QVBoxLayout(preview);
    pv->addWidget(Zone);

    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addWidget(preview, 0, Qt::AlignTop);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // All seven value controls share one slot, so any change refreshes the whole cache rather than
    // one field.
    for (ColorButton* b : {GS1, GE1, GS2, GE2})
        connect(b, &ColorButton::colorChanged, this, &TDoubleG::GS1ColorChanged);
    for (QComboBox* b : {DirBox, PStyle, SStyle})
        connect(b, &QComboBox::currentIndexChanged, this, &TDoubleG::GS1ColorChanged);
    connect(FillP, &QDoubleSpinBox::valueChanged, this, &TDoubleG::GS1ColorChanged);
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(kModalCancel); });

    // This runs after the connects, so the cache matches the starting controls and Zone has a
    // first picture even if no change signal fired during construction.
    FormCreate();
}

void TDoubleG::FormCreate()
{
    GS1ColorChanged();
}

void TDoubleG::GS1ColorChanged()
{
    m_cache.gs1 = GS1->pixel();
    m_cache.ge1 = GE1->pixel();
    m_cache.gs2 = GS2->pixel();
    m_cache.ge2 = GE2->pixel();
    // A list without a selection leaves its direction as it was.
    auto take = [](const QComboBox* box, int& into) {
        // For example, after setCurrentIndex(-1) the cached pDir keeps its last 0 or 1, so
        // toDirection only ever sees 0 or 1.
        if (box->currentIndex() == 0 || box->currentIndex() == 1)
            into = box->currentIndex();
    };
    take(DirBox, m_cache.dir);
    take(PStyle, m_cache.pDir);
    take(SStyle, m_cache.sDir);
    // The share is cached even though settings() reads FillP directly; ZoneRedraw puts the cached
    // value back for the preview.
    m_cache.percent = FillP->value();
    ZoneRedraw();
}

// Colours and directions come from the cache, turned back into colour references and
// GradientDirection values. Percent is read live from FillP.
DoubleGradientSettings TDoubleG::settings() const
{
    DoubleGradientSettings s;
    s.GS1 = m_cache.gs1.colorRef();
    s.GE1 = m_cache.ge1.colorRef();
    s.GS2 = m_cache.gs2.colorRef();
    s.GE2 = m_cache.ge2.colorRef();
    s.Percent = FillP->value();
    s.PPos = toDirection(m_cache.pDir);
    s.SPos = toDirection(m_cache.sDir);
    s.Direction = toDirection(m_cache.dir);
    return s;
}

// Each direction goes into its list as the enum's integer value. The cache is not written here; it
// catches up through the controls' change signals.
void TDoubleG::setSettings(const DoubleGradientSettings& s)
{
    GS1->setColorRef(s.GS1);
    GE1->setColorRef(s.GE1);
    GS2->setColorRef(s.GS2);
    GE2->setColorRef(s.GE2);
    FillP->setValue(s.Percent);
    DirBox->setCurrentIndex(int(s.Direction));
    PStyle->setCurrentIndex(int(s.PPos));
    SStyle->setCurrentIndex(int(s.SPos));
}

std::optional<DoubleGradientSettings> TDoubleG::ask()
{
    // Any result other than kModalOk, such as Cancel, yields nothing, and the controls keep what
    // the user set.
    if (prompts().runDialog(this) != kModalOk)
        return std::nullopt;
    return settings();
}

void TDoubleG::ZoneRedraw()
{
    // The picture matches Zone's fixed 170 by 178 size. The gradient covers its whole rectangle
    // before it is handed to Zone.
    Bitmap picture(Zone->width(), Zone->height());
    DoubleGradientSettings s = settings();
    s.Percent = m_cache.percent;
    RenderDoubleGradient(picture, picture.rect(), s);
    Zone->setPicture(picture);
}

} // namespace corvane
