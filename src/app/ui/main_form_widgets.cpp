// The window's widgets: the bars, the toolbar above the preview, the preview
// in its scroll box with the hint under it, the sidebar with the layer list
// and its toolbar, and the status bar. The buttons run the units' handlers.
#include "app/ui/main_form.h"

#include "app/ui/cover_actions.h"
#include "app/ui/edit_actions.h"
#include "app/ui/file_actions.h"
#include "app/ui/help_actions.h"
#include "app/ui/icons.h"
#include "app/ui/insert_actions.h"
#include "app/ui/layer_actions.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The bars of the window (the two toolbars and the two headers) paint their
// light vertical gradient themselves: a style sheet on them would put every
// button they hold through the style sheet machinery when the window is first
// shown, a sizeable part of the start-up.
class BarToolBar : public QToolBar {
public:
    // The constructor and changeEvent both call flatten; the second call runs after the base class
    // has handled a style change, so zero margins and spacing are what remain once that handling
    // is done.
    explicit BarToolBar(QWidget* parent) : QToolBar(parent) { flatten(); }

protected:
    // Fills the whole bar with a gradient from its top row to its height and does not call
    // QToolBar::paintEvent, so the toolbar's own panel and handle are not drawn; the buttons paint
    // themselves on top.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xfb, 0xfb, 0xfb));
        g.setColorAt(1, QColor(0xdc, 0xdd, 0xe0));
        p.fillRect(rect(), g);
    }
    // The base class goes first so that flatten has the last word on the layout's margins and
    // spacing.
    void changeEvent(QEvent* event) override
    {
        QToolBar::changeEvent(event);
        if (event->type() == QEvent::StyleChange)
            flatten();
    }

private:
    // No frame and no room between the buttons.
    void flatten()
    {
        layout()->setContentsMargins(0, 0, 0, 0);
        layout()->setSpacing(0);
    }
};

// Header strip: it paints its own gradient with a one-pixel line along the top row, then lets
// QLabel draw the text over it, with a fixed text colour set through the palette.
class BarLabel : public QLabel {
public:
    BarLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        // Room for the line along the top; the text half an 'x' in from the padding.
        setContentsMargins(6, 1, 0, 0);
        // Integer division, so an 'x' 7 pixels wide gives an indent of 3; the value follows the
        // label's font at construction time only.
        setIndent(fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(0x30, 0x34, 0x3a));
        setPalette(pal);
    }

protected:
    // The painter lives in its own block so that it is destroyed before QLabel::paintEvent opens
    // its own painter on the same widget.
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            QLinearGradient g(0, 1, 0, height());
            g.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
            g.setColorAt(1, QColor(0xd6, 0xd7, 0xda));
            // The gradient starts at row 1, leaving row 0 for the line filled just below, so the
            // two fills do not overlap.
            p.fillRect(QRect(0, 1, width(), height() - 1), g);
            p.fillRect(QRect(0, 0, width(), 1), QColor(0xb9, 0xbc, 0xc1));
        }
        QLabel::paintEvent(event);
    }
};

} // namespace

// Creates a button, finds its icon by the object name, adds it to the bar and returns it without
// connecting any click; callers wire it up. The icon is the button height minus 6, capped at 24: a
// height of 32 gives 24 and a height of 24 gives 18.
QToolButton* TMainForm::makeButton(QToolBar* bar, const char* name, const QString& hint, QSize size)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    // Hints as tool tips only: the status panels always describe the document.
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setIcon(commandIcon(QString::fromLatin1(name)));
    b->setIconSize(QSize(std::min(24, size.height() - 6), std::min(24, size.height() - 6)));
    b->setFixedSize(size);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

// The unit is the connection's context object, so the lambda is disconnected when the unit is
// destroyed. Each click passes the hint, captured by value, to runCommand as the command's label,
// together with a callable that invokes the handler on the unit.
template <class Unit>
QToolButton* TMainForm::addButton(QToolBar* bar, const char* name, const QString& hint, Unit* unit,
                                  void (Unit::*handler)(), QSize size)
{
    QToolButton* b = makeButton(bar, name, hint, size);
    connect(b, &QToolButton::clicked, unit,
            [this, hint, unit, handler] { runCommand(*this, hint, [&] { (unit->*handler)(); }); });
    return b;
}

// The toolbar is fixed in place and 41 pixels high, with 48×32 buttons. Every button except
// SaveBtn is connected through addButton.
void TMainForm::createToolbar()
{
    BGRAWin7ToolBar1 = new BarToolBar(this);
    BGRAWin7ToolBar1->setObjectName(QStringLiteral("BGRAWin7ToolBar1"));
    BGRAWin7ToolBar1->setMovable(false);
    BGRAWin7ToolBar1->setFloatable(false);
    BGRAWin7ToolBar1->setFixedHeight(41);
    const QSize size(48, 32);
    NewBtn = addButton(BGRAWin7ToolBar1, "NewBtn", QStringLiteral("Make a new template"), File,
                       &FileActions::NewImageClick, size);
    // SaveBtn is connected by hand: its label for runCommand is the tool tip read at click time,
    // and the call goes to ExportTemplateClick.
    SaveBtn = makeButton(BGRAWin7ToolBar1, "SaveBtn", QStringLiteral("Export images and template..."), size);
    connect(SaveBtn, &QToolButton::clicked, File,
            [this] { runCommand(*this, SaveBtn->toolTip(), [this] { File->ExportTemplateClick(); }); });
    UndoBtn = addButton(BGRAWin7ToolBar1, "UndoBtn", QStringLiteral("Undo"), Edit, &EditActions::UndoItemClick, size);
    RedoBtn = addButton(BGRAWin7ToolBar1, "RedoBtn", QStringLiteral("Redo"), Edit, &EditActions::RedoItemClick, size);
    // Undo and Redo start disabled, as do the five buttons in the loop below; nothing in this
    // function enables them again.
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    CoverBtn = addButton(BGRAWin7ToolBar1, "CoverBtn", QStringLiteral("Open a cover image..."), Cover,
                         &CoverActions::CoverBtnClick, size);
    ImageBtn = addButton(BGRAWin7ToolBar1, "ImageBtn", QStringLiteral("Add  a image layer..."), Insert,
                         &InsertActions::ImportLayerClick, size);
    TextBtn = addButton(BGRAWin7ToolBar1, "TextBtn", QStringLiteral("Insert text..."), Insert,
                        &InsertActions::TextBtnClick, size);
    SocialBtn = addButton(BGRAWin7ToolBar1, "SocialBtn", QStringLiteral("Insert social link buttons"), Insert,
                          &InsertActions::SocialBtnClick, size);
    QRCodeBtn = addButton(BGRAWin7ToolBar1, "QRCodeBtn", QStringLiteral("Insert a QR or MicroQR code"), Insert,
                          &InsertActions::QRCodeBtnClick, size);
    // The button makes a code itself; its menu also offers the online generator.
    QRCodeMenu = new QMenu(QRCodeBtn);
    QRCodeMenu->setObjectName(QStringLiteral("QRCodeMenu"));
    QRCodeMenu->addAction(Insert->InsertQR);
    QRCodeMenu->addAction(Help->OnlineQR);
    QRCodeMenu->setDefaultAction(Insert->InsertQR);
    QRCodeBtn->setMenu(QRCodeMenu);
    // In this mode the main part of the button emits clicked, which runs QRCodeBtnClick, while the
    // arrow opens the menu with the insert action and the online generator.
    QRCodeBtn->setPopupMode(QToolButton::MenuButtonPopup);
    QuitBtn = addButton(BGRAWin7ToolBar1, "QuitBtn", QStringLiteral("Close the app..."), File,
                        &FileActions::QuitBtnClick, size);
    for (QToolButton* b : {SaveBtn, ImageBtn, TextBtn, SocialBtn, QRCodeBtn})
        b->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, BGRAWin7ToolBar1);
}

// Builds a row: on the left the scroll box with the hint bar under it, taking the spare width
// (stretch 1); on the right a sidebar of fixed width.
void TMainForm::createCentral()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Left: the scroll box with the preview, and the hint bar under it.
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    Box = new QScrollArea(central);
    Box->setObjectName(QStringLiteral("Box"));
    Box->setFrameShape(QFrame::NoFrame);
    // The contents widget stretches with the viewport but never shrinks below its minimum size,
    // which starts as the preview size. The scroll bars therefore appear only when the viewport is
    // smaller than that minimum.
    Box->setWidgetResizable(true);
    Box->setBackgroundRole(QPalette::Window);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("BoxContents"));
    contents->setMinimumSize(m_doc->layout().preview);
    // Zone is a child of the contents widget but not in any layout, so its position comes only
    // from move calls; it starts at the top-left corner.
    Zone = new TZone(this, contents);
    Zone->move(0, 0);
    // The contents widget and the layer list both send their events through this form's event
    // filter.
    contents->installEventFilter(this);
    Box->setWidget(contents);
    left->addWidget(Box, 1);

    LayersHeader1 = new BarLabel(QStringLiteral("Hold CTRL to drag selected layer with mouse"), central);
    LayersHeader1->setObjectName(QStringLiteral("LayersHeader1"));
    LayersHeader1->setFixedHeight(25);
    left->addWidget(LayersHeader1);
    row->addLayout(left, 1);

    // Right: the sidebar with the layer list.
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Sidebar"));
    Panel1->setFixedWidth(208);
    auto* side = new QVBoxLayout(Panel1);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    LayersHeader = new BarLabel(QStringLiteral("Layers"), Panel1);
    LayersHeader->setObjectName(QStringLiteral("LayersHeader"));
    LayersHeader->setFixedHeight(25);
    side->addWidget(LayersHeader);

    LayerList = new QListWidget(Panel1);
    LayerList->setObjectName(QStringLiteral("LayerList"));
    LayerList->setSelectionMode(QAbstractItemView::SingleSelection);
    LayerList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LayerList->setIconSize(QSize(16, 16));
    // The style sheet is set on the list alone, which keeps the rest of the window off the style
    // sheet machinery.
    LayerList->setStyleSheet(QStringLiteral("QListWidget { color: black; }"
                                            "QListWidget::item { border-bottom: 1px solid #d8d8d8; }"
                                            "QListWidget::item:selected { background: #cce4f7; color: black; }"));
    LayerList->setFont(layerListFont());
    connect(LayerList, &QListWidget::itemSelectionChanged, this, &TMainForm::LayerListSelectItem);
    connect(LayerList, &QListWidget::itemChanged, this, &TMainForm::LayerListItemChecked);
    // The command's label is the LayerOptions action's text, read when the double-click happens.
    connect(LayerList, &QListWidget::itemDoubleClicked, this,
            [this] { runCommand(*this, Layers->LayerOptions->text(), [this] { LayerListDblClick(); }); });
    LayerList->installEventFilter(this);
    side->addWidget(LayerList, 1);

    BGRAWin7ToolBar2 = new BarToolBar(Panel1);
    BGRAWin7ToolBar2->setObjectName(QStringLiteral("BGRAWin7ToolBar2"));
    BGRAWin7ToolBar2->setFixedHeight(32);
    const QSize size(40, 24);
    LDelete = addButton(BGRAWin7ToolBar2, "LDelete", QStringLiteral("Delete Layer"), Layers,
                        &LayerActions::LDeleteClick, size);
    LCopy = addButton(BGRAWin7ToolBar2, "LCopy", QStringLiteral("Duplicate Layer"), Layers, &LayerActions::LCopyClick,
                      size);
    LUp = addButton(BGRAWin7ToolBar2, "LUp", QStringLiteral("Move Layer Up"), Layers, &LayerActions::LUpClick, size);
    LDown = addButton(BGRAWin7ToolBar2, "LDown", QStringLiteral("Move Layer Down"), Layers, &LayerActions::LDownClick,
                      size);
    LProp = addButton(BGRAWin7ToolBar2, "LProp", QStringLiteral("Properties"), Layers, &LayerActions::LPropClick, size);
    side->addWidget(BGRAWin7ToolBar2);
    row->addWidget(Panel1);

    setCentralWidget(central);
}

// The three panels go in left to right at indices 0 to 2, with fixed widths of 300, 150 and 200
// pixels. setStatusPanel refers to them by these indices.
void TMainForm::createStatus()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("Status"));
    bar->setFixedHeight(23);
    bar->setSizeGripEnabled(true);
    const int widths[3] = {300, 150, 200};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        bar->addWidget(m_panels[i]);
    }
    // Panel 0 starts out showing kNoCoverImage.
    m_panels[0]->setText(kNoCoverImage);
}

} // namespace corvane
