/*
 * The QR dialog gathers settings from its controls, encodes the text into a symbol and previews
 * the rendered picture 1:1 over a checkerboard in a scroll area. Every control change goes through
 * refresh. refresh encodes again only when the text, error level or Micro flag differ from the
 * cached encoding; a change to size, colours or shape only renders again. setSettings fills all
 * controls with their signals blocked, then refreshes once. run shows the dialog modally and
 * returns settings only when OK ended it and a symbol exists.
 */
#include "designers/ui/qr_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"
#include "ui/color_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// The side of one checkerboard square in the preview's background, in pixels.
constexpr int kChecker = 8;
// The largest preview shown without scrolling (a version-10 code at 4 pixels
// per module with its quiet zone fits).
constexpr int kPreviewSide = 260;

// toColor drops the alpha, and toPixel passes only red, green and blue. Transparency is carried by
// TransparentBox alone, never by the colour buttons.
QColor toColor(Pixel p) { return QColor(p.r, p.g, p.b); }
Pixel toPixel(const QColor& c) { return Pixel(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

} // namespace

// ---------------------------------------------------------------- preview

TQRZone::TQRZone(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Zone"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQRZone::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    // At least the picture's size; the scroll area stretches it over its view.
    setMinimumSize(picture.size());
    // expandedTo grows the zone to the picture but never shrinks it below the size the scroll area
    // gave it.
    resize(size().expandedTo(picture.size()));
    update();
}

QSize TQRZone::sizeHint() const
{
    return m_picture.size();
}

void TQRZone::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect r = event->rect();
    // Each loop starts at the multiple of kChecker at or before the dirty rectangle's edge, so
    // squares stay aligned to the widget's origin whatever part is repainted. For example, a
    // rectangle whose left edge is 13 starts at 8. The square at (8, 0) has (8 + 0) / 8 % 2 = 1
    // and is grey; the square at (0, 0) is white.
    for (int y = r.top() / kChecker * kChecker; y <= r.bottom(); y += kChecker)
        for (int x = r.left() / kChecker * kChecker; x <= r.right(); x += kChecker)
            p.fillRect(x, y, kChecker, kChecker, ((x + y) / kChecker) % 2 ? QColor(204, 204, 204) : Qt::white);
    if (!m_picture.isEmpty()) {
        // 1:1, centred; the picture's pixels unscaled.
        const QPoint at((width() - m_picture.width()) / 2, (height() - m_picture.height()) / 2);
        // Light modules drawn with alpha 0 let the checkerboard show through.
        p.drawImage(at, m_picture.image());
    }
}

// ---------------------------------------------------------------- dialog

TQRBox::TQRBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QRBox"));
    setWindowTitle(tr("Insert QR Code"));
    setModal(true);

    TextEdit = named(new QPlainTextEdit(this), "TextEdit");
    TextEdit->setPlaceholderText(tr("https://twitter.com/you"));
    TextEdit->setTabChangesFocus(true);
    TextEdit->setFixedHeight(72);
    TextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // addresses have no blanks
    EccBox = named(new QComboBox(this), "EccBox");
    EccBox->addItems({tr("L - 7% restorable"), tr("M - 15% restorable"), tr("Q - 25% restorable"),
                      tr("H - 30% restorable")});
    MicroBox = named(new QCheckBox(tr("Micro QR when it fits"), this), "MicroBox");
    ModuleSpin = named(new QSpinBox(this), "ModuleSpin");
    ModuleSpin->setRange(kMinQrModuleSize, kMaxQrModuleSize);
    ModuleSpin->setSuffix(tr(" px"));
    QuietSpin = named(new QSpinBox(this), "QuietSpin");
    // The special text replaces the display of the minimum, kStandardQuietZone, so the lowest
    // value reads as the standard zone.
    QuietSpin->setRange(kStandardQuietZone, kMaxQrQuietZone);
    QuietSpin->setSpecialValueText(tr("Standard (4, Micro QR 2)"));
    QuietSpin->setSuffix(tr(" modules"));
    DarkBtn = named(new ColorButton(tr("Dark"), this), "DarkBtn");
    DarkBtn->dialogTitle = tr("Dark Modules");
    LightBtn = named(new ColorButton(tr("Light"), this), "LightBtn");
    LightBtn->dialogTitle = tr("Light Modules and Quiet Zone");
    TransparentBox = named(new QCheckBox(tr("Transparent"), this), "TransparentBox");
    RoundedBox = named(new QCheckBox(tr("Rounded modules"), this), "RoundedBox");
    InfoLabel = named(new QLabel(this), "InfoLabel");
    InfoLabel->setWordWrap(true);
    ErrorLabel = named(new QLabel(this), "ErrorLabel");
    ErrorLabel->setWordWrap(true);
    ErrorLabel->setStyleSheet(QStringLiteral("color: #B00020;"));
    // The zone is created without a parent; setWidget below gives it to the scroll area.
    Zone = new TQRZone;
    PreviewArea = named(new QScrollArea(this), "PreviewArea");
    PreviewArea->setWidget(Zone);
    // The scroll area stretches the zone over its view, and paintEvent centres smaller pictures in
    // that space.
    PreviewArea->setWidgetResizable(true);
    // The preview keeps this fixed size so the dialog does not grow with the picture; larger
    // pictures scroll instead.
    PreviewArea->setFixedSize(kPreviewSide + 4, kPreviewSide + 4);
    OKBtn = named(new QPushButton(tr("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(tr("Cancel"), this), "CancelBtn");

    auto* colours = new QHBoxLayout;
    colours->addWidget(DarkBtn);
    colours->addWidget(LightBtn);
    colours->addWidget(TransparentBox);
    colours->addStretch();
    auto* form = new QFormLayout;
    form->addRow(tr("Text or address:"), TextEdit);
    form->addRow(tr("Error correction:"), EccBox);
    form->addRow(QString(), MicroBox);
    form->addRow(tr("Module size:"), ModuleSpin);
    form->addRow(tr("Quiet zone:"), QuietSpin);
    form->addRow(tr("Colours:"), colours);
    form->addRow(QString(), RoundedBox);
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(ErrorLabel);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(PreviewArea);
    right->addWidget(InfoLabel);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    // Run before the connections, so filling the controls triggers no handler, and setSettings
    // still refreshes once at the end.
    setSettings(QrCodeSettings{});

    connect(TextEdit, &QPlainTextEdit::textChanged, this, &TQRBox::SettingsChange);
    connect(EccBox, &QComboBox::currentIndexChanged, this, &TQRBox::SettingsChange);
    connect(MicroBox, &QCheckBox::toggled, this, &TQRBox::SettingsChange);
    connect(ModuleSpin, &QSpinBox::valueChanged, this, &TQRBox::SettingsChange);
    connect(QuietSpin, &QSpinBox::valueChanged, this, &TQRBox::SettingsChange);
    connect(DarkBtn, &ColorButton::colorChanged, this, &TQRBox::SettingsChange);
    connect(LightBtn, &ColorButton::colorChanged, this, &TQRBox::SettingsChange);
    connect(TransparentBox, &QCheckBox::toggled, this, &TQRBox::TransparentBoxClick);
    connect(RoundedBox, &QCheckBox::toggled, this, &TQRBox::SettingsChange);
    connect(OKBtn, &QPushButton::clicked, this, &TQRBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TQRBox::CancelBtnClick);
}

QrCodeSettings TQRBox::settings() const
{
    QrCodeSettings s;
    s.text = TextEdit->toPlainText();
    // The combo's index becomes the level directly, so the item order L, M, Q, H must match
    // QrErrorLevel's values.
    s.errorLevel = QrErrorLevel(EccBox->currentIndex());
    s.micro = MicroBox->isChecked();
    s.moduleSize = ModuleSpin->value();
    s.quietZone = QuietSpin->value();
    s.dark = toPixel(DarkBtn->color());
    s.light = toPixel(LightBtn->color());
    if (TransparentBox->isChecked())
        s.light.a = 0;
    s.rounded = RoundedBox->isChecked();
    return s;
}

void TQRBox::setSettings(const QrCodeSettings& s)
{
    {
        // Signals are blocked so the nine updates below do not run refresh nine times; one refresh
        // follows once the blockers go out of scope.
        const QSignalBlocker b1(TextEdit), b2(EccBox), b3(MicroBox), b4(ModuleSpin), b5(QuietSpin), b6(DarkBtn),
            b7(LightBtn), b8(TransparentBox), b9(RoundedBox);
        // The editor is left alone when its text already matches, so its state is not reset for
        // nothing.
        if (TextEdit->toPlainText() != s.text)
            TextEdit->setPlainText(s.text);
        // The clamp keeps an out-of-range level on one of the four items.
        EccBox->setCurrentIndex(std::clamp(int(s.errorLevel), 0, 3));
        MicroBox->setChecked(s.micro);
        ModuleSpin->setValue(s.moduleSize);
        QuietSpin->setValue(s.quietZone);
        DarkBtn->setColorSilently(toColor(s.dark));
        LightBtn->setColorSilently(toColor(s.light));
        // Transparency is read back from the light colour's alpha 0, and LightBtn is disabled the
        // same way TransparentBoxClick does.
        TransparentBox->setChecked(s.light.a == 0);
        LightBtn->setEnabled(s.light.a != 0);
        RoundedBox->setChecked(s.rounded);
    }
    refresh();
}

QString TQRBox::message() const
{
    // The last encoding's error text; empty when that encoding succeeded.
    return m_error;
}

void TQRBox::refresh()
{
    const QrCodeSettings s = settings();
    // Encoding is most of the work; size, colours and shape only redraw.
    if (!m_encoded || s.text != m_encodedText || s.errorLevel != m_encodedLevel || s.micro != m_encodedMicro) {
        QrEncoding e = EncodeQr(s.text, s.errorLevel, s.micro);
        m_symbol = std::move(e.symbol);
        m_error = std::move(e.error);
        m_encoded = true;
        m_encodedText = s.text;
        m_encodedLevel = s.errorLevel;
        m_encodedMicro = s.micro;
    }
    // A failed encoding leaves an empty preview.
    Zone->setPicture(m_symbol.isNull() ? Bitmap() : RenderQr(m_symbol, s));
    // Nothing typed yet is no error: the hint goes where the symbol is described.
    const bool empty = s.text.isEmpty();
    // An empty text puts the encoder's message in InfoLabel as a hint rather than as a red error.
    ErrorLabel->setText(empty ? QString() : m_error);
    ErrorLabel->setVisible(!ErrorLabel->text().isEmpty());
    if (m_symbol.isNull()) {
        InfoLabel->setText(empty ? m_error : QString());
    } else {
        // The pixel size is measured on the rendered picture, so it includes the module size and
        // the quiet zone.
        const QSize px = Zone->picture().size();
        InfoLabel->setText(tr("%1: %2 × %2 modules\nPicture: %3 × %4 pixels")
                               .arg(m_symbol.versionName())
                               .arg(m_symbol.size)
                               .arg(px.width())
                               .arg(px.height()));
    }
    // OK is usable only while a symbol exists; OKBtnClick and run check again.
    OKBtn->setEnabled(!m_symbol.isNull());
}

void TQRBox::SettingsChange()
{
    refresh();
}

void TQRBox::TransparentBoxClick()
{
    // This checkbox has its own handler so that LightBtn is greyed before the refresh.
    LightBtn->setEnabled(!TransparentBox->isChecked());
    refresh();
}

std::optional<QrCodeSettings> TQRBox::run(const std::optional<QrCodeSettings>& initial)
{
    // Without initial settings, the controls keep whatever they held at the end of the last run.
    if (initial)
        setSettings(*initial);
    else
        refresh();
    TextEdit->setFocus();
    // Any result other than kModalOk, such as Cancel or closing the window, gives no settings.
    if (prompts().runDialog(this) != kModalOk)
        return std::nullopt;
    refresh(); // the settings as they are at the end, whatever was changed last
    // A text that no longer encodes gives no settings even after OK.
    if (m_symbol.isNull())
        return std::nullopt;
    return settings();
}

void TQRBox::OKBtnClick()
{
    // The dialog ends with OK only while a symbol exists, matching run's own check.
    if (m_symbol.isNull())
        return;
    done(kModalOk);
}

void TQRBox::CancelBtnClick()
{
    done(kModalCancel);
}

} // namespace corvane
