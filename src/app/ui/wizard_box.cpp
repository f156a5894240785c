/*
 * Builds a non-modal five-page wizard beside a painted side picture; its buttons step through the
 * pages and trigger QActions supplied in WizardCommands. Most command buttons are enabled and
 * disabled along with their action. Page 2's Next follows the enabled state of the cover menu's
 * action, so the wizard does not offer what the menus would refuse. Every showing resets it to the
 * first page, centres it on its parent and reselects the remembered profile layout. The helpers in
 * the anonymous namespace only build labels, pages, button rows and drawn stars.
 */
#include "app/ui/wizard_box.h"

#include "imaging/profile_layout.h"
#include "imaging/ui/new_box.h"
#include "ui/widgets.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Background of the whole dialog, set as its Window palette colour in FormCreate.
const QColor kWizardColor(255, 216, 0);
// Dark colour shared by the dialog text, the drawn name, the wand and the code modules.
const QColor kInk(40, 40, 40);

QLabel* text(QWidget* page, const QString& s, bool heading = false)
{
    auto* label = new QLabel(s, page);
    // Plain text, so the wizard's strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    if (heading) {
        QFont f = label->font();
        f.setBold(true);
        f.setPixelSize(15);
        label->setFont(f);
    }
    return label;
}

// Creates an empty page, appends it to the stacked widget and hands its vertical layout back
// through layout. The order of calls fixes the page indexes, 0 for the first page made through 4
// for the fifth, and the Next handlers rely on those numbers.
QWidget* page(QStackedWidget* tabs, const char* name, QVBoxLayout*& layout)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(QString::fromLatin1(name));
    layout = new QVBoxLayout(w);
    layout->setContentsMargins(18, 18, 16, 14);
    layout->setSpacing(10);
    tabs->addWidget(w);
    return w;
}

// A row of the given buttons, pushed to the right edge by a leading stretch; the caller adds it to
// a page layout.
QHBoxLayout* rightAligned(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

// Draws a four-pointed star from eight vertices 45 degrees apart, alternating between radius r and
// 0.32 r. The -90 degree offset puts the first long point straight above the centre. For r = 16
// the inner vertices sit 5.12 from the centre.
void star(QPainter& p, QPointF c, qreal r)
{
    QPainterPath path;
    for (int i = 0; i < 8; ++i) {
        const qreal a = i * M_PI / 4 - M_PI / 2;
        const qreal len = i % 2 ? r * 0.32 : r;
        const QPointF pt(c.x() + len * std::cos(a), c.y() + len * std::sin(a));
        // The first vertex starts the path and the rest join it; closeSubpath adds the last edge.
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

// ================================================================ pictures

QPixmap TWizard::sidePicture()
{
    // The size matches Image1's fixed size and the dialog's height, so the label shows the picture
    // unscaled.
    QPixmap pixmap(184, 333);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 333);
    sky.setColorAt(0, QColor(255, 150, 20));
    sky.setColorAt(1, QColor(255, 206, 40));
    p.fillRect(pixmap.rect(), sky);
    // Soft light discs, like a bokeh background.
    const struct {
        qreal x, y, r;
        int alpha;
    } discs[] = {{30, 40, 26, 70}, {140, 70, 34, 50}, {70, 300, 40, 60}, {160, 250, 22, 80}, {20, 200, 18, 60}};
    for (const auto& d : discs) {
        // alpha is the opacity at the disc's centre; each gradient fades to fully transparent at
        // radius r.
        QRadialGradient g(QPointF(d.x, d.y), d.r);
        g.setColorAt(0, QColor(255, 255, 230, d.alpha));
        g.setColorAt(1, QColor(255, 255, 230, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QPointF(d.x, d.y), d.r, d.r);
    }
    // A profile card: header, framed avatar, text lines.
    p.save();
    // The card is drawn around the origin after moving it to (92, 150) and tilting it 8 degrees
    // anticlockwise. save and restore keep that transform away from the wand and the text.
    p.translate(92, 150);
    p.rotate(-8);
    const QRectF card(-66, -52, 132, 104);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.setBrush(QColor(0, 0, 0, 45));
    // A translucent copy offset by 3 and 4 pixels is drawn first, as the card's shadow.
    p.drawRoundedRect(card.translated(3, 4), 8, 8);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 8, 8);
    QLinearGradient header(0, -46, 0, 4);
    header.setColorAt(0, QColor(29, 161, 242));
    header.setColorAt(1, QColor(120, 200, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(header);
    p.drawRoundedRect(QRectF(-60, -46, 120, 50), 5, 5);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(QPointF(30, -30), 9, 9);
    p.setBrush(QColor(255, 216, 0));
    p.setPen(QPen(Qt::white, 3));
    p.drawRoundedRect(QRectF(-50, -12, 30, 30), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 205, 212));
    p.drawRoundedRect(QRectF(-12, 10, 64, 6), 3, 3);
    p.drawRoundedRect(QRectF(-50, 26, 100, 5), 2.5, 2.5);
    p.drawRoundedRect(QRectF(-50, 36, 76, 5), 2.5, 2.5);
    p.restore();
    // The wand and its sparkles.
    p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(40, 292), QPointF(118, 222));
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    // A short white segment over the last few pixels of the wand's upper end marks its tip.
    p.drawLine(QPointF(112, 227.5), QPointF(118, 222));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    star(p, QPointF(128, 212), 16);
    star(p, QPointF(152, 236), 8);
    star(p, QPointF(110, 196), 6);
    // The name.
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kInk);
    p.drawText(QRectF(0, 22, 184, 30), Qt::AlignCenter, QStringLiteral("Corvane-T"));
    f.setPixelSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRectF(0, 50, 184, 18), Qt::AlignCenter, QStringLiteral("Header Wizard"));
    return pixmap;
}

QPixmap TWizard::spicePicture(int which)
{
    // Each picture is a 64 by 64 white rounded tile on a transparent background; which 0 draws
    // text and any other value draws the code.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 60), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 61, 61), 9, 9);
    if (which == 0) {
        // Text: a styled "Aa" with a shadow.
        QFont f = p.font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0, 70));
        // The grey copy offset by 3 pixels is drawn first, so the blue text lies over it as a
        // shadow.
        p.drawText(QRectF(3, 3, 64, 64), Qt::AlignCenter, QStringLiteral("Aa"));
        p.setPen(QColor(29, 161, 242));
        p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, QStringLiteral("Aa"));
    } else {
        // A code: finder squares and modules.
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        const int cell = 4;
        const QPoint origin(12, 12);
        auto module = [&](int x, int y) { p.drawRect(origin.x() + x * cell, origin.y() + y * cell, cell, cell); };
        // Each finder square is a 3 by 3 block of 4-pixel modules without its centre, placed at
        // modules (0,0), (7,0) and (0,7). With origin 12, the second square starts at x = 12 + 7 *
        // 4 = 40.
        for (const QPoint corner : {QPoint(0, 0), QPoint(7, 0), QPoint(0, 7)})
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 3; ++x)
                    if (x != 1 || y != 1)
                        module(corner.x() + x, corner.y() + y);
        const char* rest = "0110100101101001100101100110";
        // Each '1' at index i fills the module at column 4 + i % 6 and row 4 + i / 6, so the
        // string is read in rows of six starting at module (4, 4). Index 7, for example, is column
        // 5, row 5.
        for (int i = 0; rest[i]; ++i)
            if (rest[i] == '1')
                module(4 + i % 6, 4 + i / 6);
    }
    return pixmap;
}

// ================================================================ TWizard

TWizard::TWizard(const WizardCommands& commands, QWidget* parent) : QDialog(parent), m_commands(commands)
{
    // All widgets and connections are made here, so m_commands already has to hold the actions
    // when the constructor runs.
    FormCreate();
}

void TWizard::FormCreate()
{
    setObjectName(QStringLiteral("Wizard"));
    setWindowTitle(QStringLiteral("Corvane-T Wizard..."));
    setFixedSize(539, 333);
    // Non-modal, so the main window's menus and canvas stay usable while the wizard is open, for
    // instance to drag the picture as page 3 describes.
    setModal(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWizardColor);
    pal.setColor(QPalette::WindowText, kInk);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(184, 333);
    Image1->setPixmap(sidePicture());
    row->addWidget(Image1);
    MyTabs = new QStackedWidget(this);
    MyTabs->setObjectName(QStringLiteral("MyTabs"));
    // The stretch factor gives the page area all the width left beside the fixed 184-pixel
    // picture.
    row->addWidget(MyTabs, 1);

    QVBoxLayout* lay = nullptr;
    TabSheet1 = page(MyTabs, "TabSheet1", lay);
    lay->addWidget(text(TabSheet1, QStringLiteral("Welcome to the New Twitter Header\nImage Wizard  "), true));
    lay->addWidget(text(TabSheet1, QStringLiteral("This wizard will help to make a creative \n"
                                                  "Twitter header image and few easy steps.")));
    lay->addWidget(text(TabSheet1, QStringLiteral("To continue,click Next.")));
    lay->addStretch();
    OKBtn = button("OKBtn", QStringLiteral("Next"), TabSheet1);
    lay->addLayout(rightAligned({OKBtn}));

    TabSheet2 = page(MyTabs, "TabSheet2", lay);
    lay->addWidget(text(TabSheet2, QStringLiteral("Select a cover image"), true));
    lay->addWidget(text(TabSheet2, QStringLiteral("Choose your background image. If you don't have\n"
                                                  "any nice photo or graphics,you can simple\n"
                                                  "use a gradient fill or a solid color.")));
    OKBtn2 = button("OKBtn2", QStringLiteral("Load Picture"), TabSheet2);
    OKBtn3 = button("OKBtn3", QStringLiteral("Use gradients or solid color"), TabSheet2);
    TemplateBtn = button("TemplateBtn", QStringLiteral("Open a template"), TabSheet2);
    TemplateBtn->setToolTip(QStringLiteral("Start from a ready design (X, LinkedIn or classic)"));
    LayoutBox = new QComboBox(TabSheet2);
    LayoutBox->setObjectName(QStringLiteral("LayoutBox"));
    for (const ProfileLayout* l : profileLayouts())
        LayoutBox->addItem(l->displayName(), l->idName());
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(text(TabSheet2, QStringLiteral("Profile page:")));
    layoutRow->addWidget(LayoutBox, 1);
    auto* choices = new QVBoxLayout;
    choices->setContentsMargins(0, 0, 60, 0);
    choices->setSpacing(4);
    choices->addLayout(layoutRow);
    choices->addWidget(OKBtn2);
    choices->addWidget(OKBtn3);
    choices->addWidget(TemplateBtn);
    lay->addLayout(choices);
    lay->addStretch();
    MoveBtn = button("MoveBtn", QStringLiteral("Next"), TabSheet2);
    // Stays off until followCoverMenu turns it on from the cover menu's state.
    MoveBtn->setEnabled(false);
    lay->addLayout(rightAligned({MoveBtn}));

    TabSheet3 = page(MyTabs, "TabSheet3", lay);
    lay->addWidget(text(TabSheet3, QStringLiteral("Adjust the image"), true));
    lay->addWidget(text(TabSheet3, QStringLiteral("To drag the image into the right position:\n"
                                                  "Hold CTRL + Left Mouse buttons and drag it with\n"
                                                  "mouse.\n\n"
                                                  "You can try to automatically adjust image \n"
                                                  "to fit the header size or resample using your\n"
                                                  "own size.\n\n"
                                                  "Not using photo or graphic? \n"
                                                  "You can skip this step.")));
    lay->addStretch();
    OKBtn5 = button("OKBtn5", QStringLiteral("Fit Image"), TabSheet3);
    OKBtn6 = button("OKBtn6", QStringLiteral("Resize"), TabSheet3);
    OKBtn7 = button("OKBtn7", QStringLiteral("Reload"), TabSheet3);
    OKBtn4 = button("OKBtn4", QStringLiteral("Next"), TabSheet3);
    auto* adjust = new QHBoxLayout;
    adjust->addWidget(OKBtn5);
    adjust->addWidget(OKBtn6);
    adjust->addWidget(OKBtn7);
    adjust->addStretch();
    adjust->addWidget(OKBtn4);
    lay->addLayout(adjust);

    TabSheet4 = page(MyTabs, "TabSheet4", lay);
    lay->addWidget(text(TabSheet4, QStringLiteral("Add some spice... \nPlay around with Corvane-T"), true));
    lay->addWidget(text(TabSheet4, QStringLiteral("Feel free to add some text...\nmaybe a company logo or QR code. ")));
    auto* pictures = new QHBoxLayout;
    pictures->setSpacing(16);
    for (int i = 0; i < 2; ++i) {
        auto* picture = new QLabel(TabSheet4);
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 2));
        picture->setPixmap(spicePicture(i));
        pictures->addWidget(picture);
    }
    pictures->addStretch();
    lay->addLayout(pictures);
    lay->addWidget(text(TabSheet4, QStringLiteral("Also you can add some quick bokeh or polka dots\n"
                                                  "from the \"Cover Photo\" menu.")));
    lay->addStretch();
    MoveBtn1 = button("MoveBtn1", QStringLiteral("Last Step"), TabSheet4);
    lay->addLayout(rightAligned({MoveBtn1}));

    TabSheet5 = page(MyTabs, "TabSheet5", lay);
    lay->addWidget(text(TabSheet5, QStringLiteral("Final steps..."), true));
    lay->addWidget(text(TabSheet5, QStringLiteral("Created a real masterpiece? \n"
                                                  "Now lets save it and prepare for uploading it\n"
                                                  "into internet.\n\n"
                                                  "You can always save your work as template\n"
                                                  "with all layers and text information.")));
    lay->addStretch();
    MoveBtn2 = button("MoveBtn2", QStringLiteral("Slice and save profile image"), TabSheet5);
    MoveBtn3 = button("MoveBtn3", QStringLiteral("Export header image"), TabSheet5);
    MoveBtn4 = button("MoveBtn4", QStringLiteral("Save template"), TabSheet5);
    MoveBtn5 = button("MoveBtn5", QStringLiteral("Close"), TabSheet5);
    auto* finals = new QVBoxLayout;
    finals->setContentsMargins(0, 0, 80, 0);
    for (QPushButton* b : {MoveBtn2, MoveBtn3, MoveBtn4})
        finals->addWidget(b);
    lay->addLayout(finals);
    lay->addLayout(rightAligned({MoveBtn5}));

    connect(OKBtn, &QPushButton::clicked, this, &TWizard::OKBtnClick);
    connect(MoveBtn, &QPushButton::clicked, this, &TWizard::MoveBtnClick);
    connect(OKBtn4, &QPushButton::clicked, this, &TWizard::OKBtn4Click);
    connect(MoveBtn1, &QPushButton::clicked, this, &TWizard::MoveBtn1Click);
    connect(OKBtn2, &QPushButton::clicked, this, &TWizard::OKBtn2Click);
    connect(OKBtn3, &QPushButton::clicked, this, &TWizard::OKBtn3Click);
    connect(TemplateBtn, &QPushButton::clicked, this, &TWizard::TemplateBtnClick);
    // activated fires only on the user's choice, not on FormShow's setCurrentIndex, so showing the
    // wizard never rewrites the remembered layout. The bounds check skips any index outside the
    // layout list.
    connect(LayoutBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < int(profileLayouts().size()))
            TNewBox::rememberLayout(*profileLayouts()[size_t(i)]);
    });
    connect(OKBtn5, &QPushButton::clicked, this, &TWizard::OKBtn5Click);
    connect(OKBtn6, &QPushButton::clicked, this, &TWizard::OKBtn6Click);
    connect(OKBtn7, &QPushButton::clicked, this, &TWizard::OKBtn7Click);
    connect(MoveBtn2, &QPushButton::clicked, this, &TWizard::MoveBtn2Click);
    connect(MoveBtn3, &QPushButton::clicked, this, &TWizard::MoveBtn3Click);
    connect(MoveBtn4, &QPushButton::clicked, this, &TWizard::MoveBtn4Click);
    connect(MoveBtn5, &QPushButton::clicked, this, &TWizard::MoveBtn5Click);

    // A button is on while its command is: a command the user could not
    // choose from the menus is not offered here either.
    const std::pair<QPushButton*, QAction*> commands[] = {
        {OKBtn2, m_commands.LoadCover},   {OKBtn3, m_commands.NewImage},      {TemplateBtn, m_commands.OpenTemplates},
        {OKBtn5, m_commands.ScaleCover},
        {OKBtn6, m_commands.ResizeCover}, {OKBtn7, m_commands.ReloadCover},   {MoveBtn2, m_commands.ASlice},
        {MoveBtn3, m_commands.ExportCover}, {MoveBtn4, m_commands.ExportTemplate}};
    // MoveBtn2 follows ASlice only, although its handler also runs ExportAvatar. OKBtn, OKBtn4,
    // MoveBtn1 and MoveBtn5 are not listed and stay as made; MoveBtn is handled by
    // followCoverMenu.
    for (const auto& [b, command] : commands) {
        // A missing action leaves its button enabled; clicking it then does nothing, because run
        // ignores null.
        if (!command)
            continue;
        b->setEnabled(command->isEnabled());
        // The button is the context object, so the connection ends with the button. changed fires
        // for other property changes too; the lambda only copies isEnabled.
        connect(command, &QAction::changed, b, [b, command] { b->setEnabled(command->isEnabled()); });
    }

    // Page 2's "Next" follows the "Cover Photo" menu from then on: it comes
    // on when a picture is loaded or a new document made, by the wizard or not.
    if (m_commands.CoverMenu)
        connect(m_commands.CoverMenu->menuAction(), &QAction::changed, this, &TWizard::followCoverMenu);
    MyTabs->setCurrentIndex(0);
}

// Returns 0 to 4 for the page shown, in the order the pages were made.
int TWizard::pageIndex() const { return MyTabs->currentIndex(); }

void TWizard::showEvent(QShowEvent* e)
{
    FormShow();
    // Centres the frame on the parent's frame each time the wizard is shown; without a parent, the
    // position chosen by the window system is kept.
    if (QWidget* owner = parentWidget()) {
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(e);
}

void TWizard::FormShow()
{
    // Starts over at the welcome page on every showing, even if the wizard was closed on a later
    // page.
    MyTabs->setCurrentIndex(0);
    followCoverMenu();
    const auto all = profileLayouts();
    const auto at = std::find(all.begin(), all.end(), &TNewBox::rememberedLayout());
    // The remembered layout is looked up by address among profileLayouts(); if it is not in the
    // list, the first entry is selected. Setting the index here does not emit activated, so
    // nothing is saved back.
    LayoutBox->setCurrentIndex(at == all.end() ? 0 : int(at - all.begin()));
}

void TWizard::followCoverMenu()
{
    if (m_commands.CoverMenu)
        MoveBtn->setEnabled(m_commands.CoverMenu->menuAction()->isEnabled());
}

void TWizard::run(QAction* command)
{
    if (command)
        command->trigger(); // does nothing while the command is disabled
}

void TWizard::OKBtnClick() { MyTabs->setCurrentIndex(1); }
void TWizard::MoveBtnClick() { MyTabs->setCurrentIndex(2); }
void TWizard::OKBtn4Click() { MyTabs->setCurrentIndex(3); }
void TWizard::MoveBtn1Click() { MyTabs->setCurrentIndex(4); }

void TWizard::OKBtn2Click()
{
    run(m_commands.LoadCover);
    // Rereads the menu state as soon as the command returns, instead of waiting only for a changed
    // signal.
    followCoverMenu();
}

void TWizard::OKBtn3Click()
{
    run(m_commands.NewImage);
    followCoverMenu();
}

void TWizard::TemplateBtnClick()
{
    // The template's own layout comes with it.
    run(m_commands.OpenTemplates);
    followCoverMenu();
}

// These adjustments keep the wizard on page 3; only OKBtn4 moves on.
void TWizard::OKBtn5Click() { run(m_commands.ScaleCover); }
void TWizard::OKBtn6Click() { run(m_commands.ResizeCover); }
void TWizard::OKBtn7Click() { run(m_commands.ReloadCover); }

void TWizard::MoveBtn2Click()
{
    // The avatar is sliced whatever becomes of the export.
    run(m_commands.ASlice);
    // Both steps run in this order even when one action is disabled or null, because run skips
    // such actions one at a time.
    run(m_commands.ExportAvatar);
}

void TWizard::MoveBtn3Click() { run(m_commands.ExportCover); }
void TWizard::MoveBtn4Click() { run(m_commands.ExportTemplate); }
// Closing leaves the current page as it is; showEvent resets it on the next showing.
void TWizard::MoveBtn5Click() { close(); }

} // namespace corvane
