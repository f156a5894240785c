#include "app/ui/main_form.h"

#include "app/cover_commands.h"
#include "designers/data_folders.h"
#include "app/export.h"
#include "app/generator_commands.h"
#include "app/preview.h"
#include "app/text_commands.h"
#include "app/qr_commands.h"
#include "app/ui/about_box.h"
#include "app/ui/first_box.h"
#include "app/ui/icons.h"
#include "app/ui/recent_files.h"
#include "ui/placement.h"
#include "ui/prompts.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "designers/ui/avatar_box.h"
#include "app/ui/wizard_box.h"
#include "app/ui/layer_box.h"
#include "designers/ui/text_box.h"
#include "designers/ui/qr_box.h"
#include "designers/ui/social_box.h"
#include "imaging/ui/bokeh_form.h"
#include "imaging/ui/doubleg_box.h"
#include "app/ui/filter_dialogs.h"
#include "imaging/ui/grad_form.h"
#include "imaging/ui/new_box.h"
#include "imaging/ui/polka_form.h"
#include "app/template_io.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <span>

namespace corvane {

namespace {

const QColor kWindowColor(220, 223, 227);

// The bars of the window (the two toolbars and the two headers) paint their
// light vertical gradient themselves: a style sheet on them would put every
// button they hold through the style sheet machinery when the window is first
// shown, a sizeable part of the start-up.
class BarToolBar : public QToolBar {
public:
    explicit BarToolBar(QWidget* parent) : QToolBar(parent) { flatten(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xfb, 0xfb, 0xfb));
        g.setColorAt(1, QColor(0xdc, 0xdd, 0xe0));
        p.fillRect(rect(), g);
    }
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

class BarLabel : public QLabel {
public:
    BarLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
    {
        // Room for the line along the top; the text half an 'x' in from the padding.
        setContentsMargins(6, 1, 0, 0);
        setIndent(fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QColor(0x30, 0x34, 0x3a));
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            QPainter p(this);
            QLinearGradient g(0, 1, 0, height());
            g.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
            g.setColorAt(1, QColor(0xd6, 0xd7, 0xda));
            p.fillRect(QRect(0, 1, width(), height() - 1), g);
            p.fillRect(QRect(0, 0, width(), 1), QColor(0xb9, 0xbc, 0xc1));
        }
        QLabel::paintEvent(event);
    }
};

void setOn(QAction* a, bool on)
{
    if (a)
        a->setEnabled(on);
}

void setOn(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

void setOn(QMenu* m, bool on)
{
    if (m) {
        m->setEnabled(on);
        m->menuAction()->setEnabled(on);
    }
}

QString programFolder() { return QCoreApplication::applicationDirPath(); }

} // namespace

// ================================================================ TZone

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

// ================================================================ TMainForm: filters and settings

const QString TMainForm::OpenPicFilter = QStringLiteral(
    "All Supported Graphic Formats|*.bmp;*.pbm;*.pgm;*.ppm;*.jpg;*.jpeg;*.jpe;*.jfif;*.png;*.gif;|"
    "Bitmaps (*.bmp)|*.bmp|Portable PixMap (*.pbm;*.pgm;*.ppm)|*.pbm;*.pgm;*.ppm|"
    "Joint Picture Expert Group (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"
    "Graphics Interchange Format (*.gif)|*.gif|Portable Network Graphic (*.png)|*.png");
const QString TMainForm::SaveDFilter =
    QStringLiteral("Portable Network Graphics (*.png)|*.png|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg");
const QString TMainForm::OpenSliceFilter = QStringLiteral("Corvane-T Files (*.cvt)|*.cvt|Corvane Files (*.cvl)|*.cvl");
const QString TMainForm::TemplateSaveFilter = QStringLiteral("Corvane-T File (*.cvt)|*.cvt");

QString TMainForm::qtFilter(const QString& filter)
{
    // "Description|*.a;*.b|..." becomes "Description (*.a *.b);;...": Qt reads
    // the patterns from the parentheses at the end of each entry.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const int paren = description.indexOf(QLatin1Char('('));
        if (paren > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(paren).trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        out << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

QString TMainForm::facebookAddress()
{
    return QSettings().value(QStringLiteral("Web/Facebook"), QStringLiteral("https://www.facebook.com/corvanet"))
        .toString();
}

QString TMainForm::twitterAddress()
{
    return QSettings().value(QStringLiteral("Web/Twitter"), QStringLiteral("https://twitter.com/corvanet")).toString();
}

QString TMainForm::qrGeneratorAddress()
{
    // The same page QrPortal opens by default, so the advice matches the program.
    return QSettings()
        .value(QStringLiteral("Web/QrGenerator"), QStringLiteral("https://zxing.appspot.com/generator/"))
        .toString();
}

QString TMainForm::ensureTemplatesFolder(const QString& folder)
{
    return templatesFolderFor(folder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString TMainForm::qrPortalPath(const QString& folder)
{
#ifdef Q_OS_WIN
    return QDir(folder).filePath(QStringLiteral("QrPortal.exe"));
#else
    return QDir(folder).filePath(QStringLiteral("QrPortal"));
#endif
}

// ================================================================ TMainForm: creation

bool TMainForm::DeferDialogs = false;

QFont TMainForm::layerListFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    return font;
}

TMainForm::TMainForm(QWidget* parent) : TMainForm(std::make_unique<Document>(), parent) {}

TMainForm::TMainForm(std::unique_ptr<Document> document, QWidget* parent)
    : QMainWindow(parent), m_doc(document ? std::move(document) : std::make_unique<Document>())
{
    FormCreate();
    if (!DeferDialogs)
        CreateDialogs();
}

TMainForm::~TMainForm() = default;

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(appIcon());
    setAcceptDrops(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowColor);
    setPalette(pal);

    createActions();
    createToolbar();
    createCentral();
    createStatus();

    ProgramFolder = programFolder();
    m_templatesFolder = ensureTemplatesFolder(ProgramFolder);

    // The design states first, then the groups that wait for a document go off.
    EnableCoverCommands(false);
    EnableAvatarCommands(false);
    EnableLayerCommands(false);
    m_doc->DocumentTitle = kUntitled;
    refreshLayerList();
    refreshCaption();

    // The actions, menus and buttons whose enabling is kept with every step
    // (undo and redo follow the history itself).
    for (QAction* a : findChildren<QAction*>())
        if (a != UndoItem && a != RedoItem)
            m_viewObjects.push_back(a);
    for (QMenu* m : findChildren<QMenu*>())
        m_viewObjects.push_back(m);
    for (QToolButton* b : findChildren<QToolButton*>())
        if (b != UndoBtn && b != RedoBtn)
            m_viewObjects.push_back(b);
    history().setViewState([this] { return captureView(); }, [this](const QVariant& v) { restoreView(v); });
    connect(&history(), &DocumentHistory::changed, this, &TMainForm::documentChanged);
    refreshHistoryActions();

    resize(800, 500);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TMainForm::CreateDialogs()
{
    if (m_dialogsMade)
        return;
    m_dialogsMade = true;
    // Created once, in the order the program has always made them; each keeps
    // its settings between uses.
    SizeBox = new TSizeBox(this);
    UnsavedBox = new TUnsavedBox(this);
    LayerBox = new TLayerBox(this);
    GradBox = new TGradBox(this);
    DoubleG = new TDoubleG(this);
    NewBox = new TNewBox(GradBox, DoubleG, this);
    NewBox->TexturesFolder = QDir(dataFolderFor(ProgramFolder)).filePath(QStringLiteral("Textures"));
    // The text designer draws on its overlay, which the preview composes last.
    TextBox = new TTextBox(GradBox, DoubleG, m_doc->layout().preview, this);
    TextBox->TexturesFolder = QDir(dataFolderFor(ProgramFolder)).filePath(QStringLiteral("Textures"));
    TextBox->repaintPreview = [this] { repaintZone(); };
    TextBox->ShownArea = m_doc->layout().headerWindow;
    TextOverlay = &TextBox->TextOverlay;
    QRBox = new TQRBox(this);
    SocialBox = new TSocialBox(GradBox, this, dataFolderFor(ProgramFolder));
    AvatarBox = new TAvatarBox(this);
}

QAction* TMainForm::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut,
                            void (TMainForm::*handler)(), bool withIcon)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (withIcon)
        a->setIcon(commandIcon(QString::fromLatin1(name)));
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    menu->addAction(a);
    return a;
}

namespace {

// The entries of both "Apply Filter" submenus: each filter with its handlers,
// and the order each menu lists them in (a separator after "Negative").
struct FilterItem {
    FilterKind kind;
    void (TMainForm::*cover)();
    void (TMainForm::*avatar)();
};
constexpr FilterItem kFilterItems[] = {
    {FilterKind::Grayscale, &TMainForm::CGrayscaleClick, &TMainForm::AGrayscaleClick},
    {FilterKind::Negative, &TMainForm::CNegativeClick, &TMainForm::ANegativeClick},
    {FilterKind::Blur, &TMainForm::CBlurClick, &TMainForm::ABlurClick},
    {FilterKind::Sharpen, &TMainForm::CSharpenClick, &TMainForm::ASharpenClick},
    {FilterKind::Smooth, &TMainForm::CSmoothClick, &TMainForm::ASmoothClick},
    {FilterKind::Median, &TMainForm::CMedianClick, &TMainForm::AMedianClick},
    {FilterKind::Pixelate, &TMainForm::CPixelateClick, &TMainForm::APixelateClick},
    {FilterKind::Emboss, &TMainForm::CEmbossClick, &TMainForm::AEmbossClick},
    {FilterKind::Contour, &TMainForm::CContourClick, &TMainForm::AContourClick},
};
constexpr FilterKind kCoverFilterOrder[] = {FilterKind::Grayscale, FilterKind::Negative, FilterKind::Blur,
                                            FilterKind::Sharpen,   FilterKind::Smooth,   FilterKind::Median,
                                            FilterKind::Pixelate,  FilterKind::Emboss,   FilterKind::Contour};
constexpr FilterKind kAvatarFilterOrder[] = {FilterKind::Grayscale, FilterKind::Negative, FilterKind::Blur,
                                             FilterKind::Smooth,    FilterKind::Sharpen,  FilterKind::Median,
                                             FilterKind::Emboss,    FilterKind::Pixelate, FilterKind::Contour};

} // namespace

void TMainForm::addFilterItems(QMenu* menu, FilterTarget target)
{
    const bool cover = target == FilterTarget::Cover;
    for (FilterKind kind : cover ? std::span<const FilterKind>(kCoverFilterOrder)
                                 : std::span<const FilterKind>(kAvatarFilterOrder)) {
        const FilterItem& item = kFilterItems[int(kind)];
        const QString caption = filterCaptions().at(int(kind));
        const QByteArray name = (cover ? QStringLiteral("C") : QStringLiteral("A")).toLatin1() + caption.toLatin1();
        addItem(menu, name.constData(), caption, QKeySequence(), cover ? item.cover : item.avatar, false);
        if (kind == FilterKind::Negative)
            menu->addSeparator();
    }
}

void TMainForm::createActions()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    auto menu = [&](QMenu* parentMenu, const char* name, const QString& caption) {
        QMenu* m = parentMenu ? parentMenu->addMenu(caption) : bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Item"));
        return m;
    };
    const QKeySequence none;

    FileMenu = menu(nullptr, "FileMenu", QStringLiteral("File"));
    NewImage = addItem(FileMenu, "NewImage", QStringLiteral("&New..."), QKeySequence(Qt::CTRL | Qt::Key_N),
                       &TMainForm::NewImageClick);
    OpenTemplates = addItem(FileMenu, "OpenTemplates", QStringLiteral("New from template"), none,
                            &TMainForm::OpenTemplatesClick);
    UseWizard = addItem(FileMenu, "UseWizard", QStringLiteral("New using wizard"), none, &TMainForm::UseWizardClick);
    addRecentTemplatesMenu(FileMenu, nullptr, this, [this](const QString& file) { openTemplateFile(file, true); });
    FileMenu->addSeparator();
    ExportCover = addItem(FileMenu, "ExportCover", QStringLiteral("Export cover photo"),
                          QKeySequence(Qt::CTRL | Qt::Key_P), &TMainForm::ExportCoverClick);
    ExportAvatar = addItem(FileMenu, "ExportAvatar", QStringLiteral("Export avatar image"),
                           QKeySequence(Qt::CTRL | Qt::Key_I), &TMainForm::ExportAvatarClick);
    ExportTemplate = addItem(FileMenu, "ExportTemplate", QStringLiteral("Export as template"),
                             QKeySequence(Qt::CTRL | Qt::Key_T), nullptr);
    connect(ExportTemplate, &QAction::triggered, this, [this] { ExportTemplateClick(); });
    FileMenu->addSeparator();
    QuitItem = addItem(FileMenu, "QuitItem", QStringLiteral("&Exit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                       &TMainForm::QuitBtnClick);
    ExportCover->setEnabled(false);
    ExportAvatar->setEnabled(false);
    ExportTemplate->setEnabled(false);

    EditMenu = menu(nullptr, "EditMenu", QStringLiteral("Edit"));
    UndoItem = addItem(EditMenu, "UndoItem", QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                       &TMainForm::UndoItemClick);
    RedoItem = addItem(EditMenu, "RedoItem", QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                       &TMainForm::RedoItemClick);
    RedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    UndoItem->setEnabled(false);
    RedoItem->setEnabled(false);

    CoverMenu = menu(nullptr, "CoverMenu", QStringLiteral("Cover Photo"));
    LoadCover = addItem(CoverMenu, "LoadCover", QStringLiteral("&Load  From File"), QKeySequence(Qt::CTRL | Qt::Key_O),
                        &TMainForm::CoverBtnClick);
    MenuItem3 = addItem(CoverMenu, "MenuItem3", QStringLiteral("Fill With.."), none, &TMainForm::MenuItem3Click);
    RenderMenu = menu(CoverMenu, "RenderMenu", QStringLiteral("Render"));
    MenuItem11 = addItem(RenderMenu, "MenuItem11", QStringLiteral("White Bokeh"), none, &TMainForm::MenuItem11Click,
                         false);
    MenuItem12 = addItem(RenderMenu, "MenuItem12", QStringLiteral("Random Color Bokeh"), none,
                         &TMainForm::MenuItem12Click, false);
    MenuItem8 = addItem(RenderMenu, "MenuItem8", QStringLiteral("Advanced Bokeh"), none, &TMainForm::MenuItem8Click,
                        false);
    RenderMenu->addSeparator();
    MenuItem14 = addItem(RenderMenu, "MenuItem14", QStringLiteral("Polka Dot"), none, &TMainForm::MenuItem14Click,
                         false);
    CoverMenu->addSeparator();
    ReloadCover = addItem(CoverMenu, "ReloadCover", QStringLiteral("Reload"), QKeySequence(Qt::CTRL | Qt::Key_R),
                          &TMainForm::ReloadCoverClick);
    ClearCover = addItem(CoverMenu, "ClearCover", QStringLiteral("Clear"), QKeySequence(Qt::Key_Delete),
                         &TMainForm::ClearCoverClick);
    CoverMenu->addSeparator();
    ResizeCover = addItem(CoverMenu, "ResizeCover", QStringLiteral("Resize..."), none, &TMainForm::ResizeCoverClick);
    ScaleCover = addItem(CoverMenu, "ScaleCover", QStringLiteral("Scale To Fit"), none, &TMainForm::ScaleCoverClick);
    ResetPos = addItem(CoverMenu, "ResetPos", QStringLiteral("Reset Position"), none, &TMainForm::ResetPosClick);
    CoverMenu->addSeparator();
    FlipVCover = addItem(CoverMenu, "FlipVCover", QStringLiteral("Flip Vertical"), none, &TMainForm::FlipVCoverClick);
    FlipHCover = addItem(CoverMenu, "FlipHCover", QStringLiteral("Flip Horizontal"), none,
                         &TMainForm::FlipHCoverClick);
    RotateCWCover = addItem(CoverMenu, "RotateCWCover", QStringLiteral("Rotate 90° Clockwise"), none,
                            &TMainForm::RotateCWCoverClick);
    RotateCCWCover = addItem(CoverMenu, "RotateCCWCover", QStringLiteral("Rotate 90° Counter-Clockwise"), none,
                             &TMainForm::RotateCCWCoverClick);
    CoverMenu->addSeparator();
    CoverFilters = menu(CoverMenu, "CoverFilters", QStringLiteral("Apply Filter"));
    addFilterItems(CoverFilters, FilterTarget::Cover);

    AvatarMenu = menu(nullptr, "AvatarMenu", QStringLiteral("Avatar Image"));
    ASlice = addItem(AvatarMenu, "ASlice", QStringLiteral("Slice From Cover Photo"), QKeySequence(Qt::SHIFT | Qt::Key_S),
                     &TMainForm::ASliceClick);
    ASlice->setEnabled(false);
    ALoadFromFile = addItem(AvatarMenu, "ALoadFromFile", QStringLiteral("Generate From File"),
                            QKeySequence(Qt::SHIFT | Qt::Key_G), &TMainForm::ALoadFromFileClick);
    AvatarMenu->addSeparator();
    AClear = addItem(AvatarMenu, "AClear", QStringLiteral("Clear"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                     &TMainForm::AClearClick);
    AvatarMenu->addSeparator();
    AFlipVertical = addItem(AvatarMenu, "AFlipVertical", QStringLiteral("Flip Vertical"), none,
                            &TMainForm::AFlipVerticalClick);
    AFlipHorizontal = addItem(AvatarMenu, "AFlipHorizontal", QStringLiteral("Flip Horizontal"), none,
                              &TMainForm::AFlipHorizontalClick);
    AvatarMenu->addSeparator();
    ARotateCW = addItem(AvatarMenu, "ARotateCW", QStringLiteral("Rotate 90° Clockwise"), none,
                        &TMainForm::ARotateCWClick);
    ARotateCCW = addItem(AvatarMenu, "ARotateCCW", QStringLiteral("Rotate 90° Counter-Clockwise"), none,
                         &TMainForm::ARotateCCWClick);
    AvatarMenu->addSeparator();
    AvatarFilters = menu(AvatarMenu, "AvatarFilters", QStringLiteral("Apply Filter"));
    addFilterItems(AvatarFilters, FilterTarget::Avatar);
    ARestore = addItem(AvatarMenu, "ARestore", QStringLiteral("Remove All Filters"), none, &TMainForm::ARestoreClick);

    LayersMenu = menu(nullptr, "LayersMenu", QStringLiteral("Layers"));
    ImportLayer = addItem(LayersMenu, "ImportLayer", QStringLiteral("Import From File"), none,
                          &TMainForm::ImportLayerClick);
    LayersMenu->addSeparator();
    RemoveLayer = addItem(LayersMenu, "RemoveLayer", QStringLiteral("Delete Layer"), none, &TMainForm::LDeleteClick);
    CopyLayer = addItem(LayersMenu, "CopyLayer", QStringLiteral("Duplicate Layer"), none, &TMainForm::LCopyClick);
    ReloadLayer = addItem(LayersMenu, "ReloadLayer", QStringLiteral("Restore Layer"), none,
                          &TMainForm::ReloadLayerClick);
    LayersMenu->addSeparator();
    VLayer = addItem(LayersMenu, "VLayer", QStringLiteral("Flip Vertical"), none, &TMainForm::VLayerClick);
    HLayer = addItem(LayersMenu, "HLayer", QStringLiteral("Flip Horizontal"), none, &TMainForm::HLayerClick);
    RotateLayer = addItem(LayersMenu, "RotateLayer", QStringLiteral("Rotate"), none, &TMainForm::RotateLayerClick);
    SizeLayer = addItem(LayersMenu, "SizeLayer", QStringLiteral("Resize"), none, &TMainForm::SizeLayerClick);
    LReset = addItem(LayersMenu, "LReset", QStringLiteral("Reset Position"), none, &TMainForm::LResetClick);
    LReset->setEnabled(false);
    LayersMenu->addSeparator();
    LayerOptions = addItem(LayersMenu, "LayerOptions", QStringLiteral("Layer Properties"), none,
                           &TMainForm::LPropClick);

    HelpMenu = menu(nullptr, "HelpMenu", QStringLiteral("Help"));
    MenuItem1 = addItem(HelpMenu, "MenuItem1", QStringLiteral("Help Index"), QKeySequence(Qt::Key_F1),
                        &TMainForm::MenuItem1Click);
    HelpMenu->addSeparator();
    AboutItem = addItem(HelpMenu, "AboutItem", QStringLiteral("About..."), none, &TMainForm::AboutItemClick);
    HelpMenu->addSeparator();
    MenuItem7 = addItem(HelpMenu, "MenuItem7", QStringLiteral("Facebook"), none, &TMainForm::MenuItem7Click);
    MenuItem17 = addItem(HelpMenu, "MenuItem17", QStringLiteral("Twitter"), none, &TMainForm::MenuItem17Click);

    setOn(CoverMenu, false);
    setOn(AvatarMenu, false);
    setOn(LayersMenu, false);
}

QToolButton* TMainForm::addButton(QToolBar* bar, const char* name, const QString& hint, void (TMainForm::*handler)(),
                                  QSize size)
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
    if (handler)
        connect(b, &QToolButton::clicked, this, handler);
    bar->addWidget(b);
    return b;
}

void TMainForm::createToolbar()
{
    BGRAWin7ToolBar1 = new BarToolBar(this);
    BGRAWin7ToolBar1->setObjectName(QStringLiteral("BGRAWin7ToolBar1"));
    BGRAWin7ToolBar1->setMovable(false);
    BGRAWin7ToolBar1->setFloatable(false);
    BGRAWin7ToolBar1->setFixedHeight(41);
    const QSize size(48, 32);
    NewBtn = addButton(BGRAWin7ToolBar1, "NewBtn", QStringLiteral("Make a new template"), &TMainForm::NewImageClick,
                       size);
    SaveBtn = addButton(BGRAWin7ToolBar1, "SaveBtn", QStringLiteral("Export images and template..."), nullptr, size);
    connect(SaveBtn, &QToolButton::clicked, this, [this] { ExportTemplateClick(); });
    UndoBtn = addButton(BGRAWin7ToolBar1, "UndoBtn", QStringLiteral("Undo"), &TMainForm::UndoItemClick, size);
    RedoBtn = addButton(BGRAWin7ToolBar1, "RedoBtn", QStringLiteral("Redo"), &TMainForm::RedoItemClick, size);
    UndoBtn->setEnabled(false);
    RedoBtn->setEnabled(false);
    CoverBtn = addButton(BGRAWin7ToolBar1, "CoverBtn", QStringLiteral("Open a cover image..."),
                         &TMainForm::CoverBtnClick, size);
    ImageBtn = addButton(BGRAWin7ToolBar1, "ImageBtn", QStringLiteral("Add  a image layer..."),
                         &TMainForm::ImportLayerClick, size);
    TextBtn = addButton(BGRAWin7ToolBar1, "TextBtn", QStringLiteral("Insert text..."), &TMainForm::TextBtnClick, size);
    SocialBtn = addButton(BGRAWin7ToolBar1, "SocialBtn", QStringLiteral("Insert social link buttons"),
                          &TMainForm::SocialBtnClick, size);
    QRCodeBtn = addButton(BGRAWin7ToolBar1, "QRCodeBtn", QStringLiteral("Insert a QR or MicroQR code"),
                          &TMainForm::QRCodeBtnClick, size);
    // The button makes a code itself; its menu also offers the online generator.
    QRCodeMenu = new QMenu(QRCodeBtn);
    QRCodeMenu->setObjectName(QStringLiteral("QRCodeMenu"));
    InsertQR = addItem(QRCodeMenu, "InsertQR", QStringLiteral("Insert QR Code..."), {}, &TMainForm::QRCodeBtnClick,
                       false);
    OnlineQR = addItem(QRCodeMenu, "OnlineQR", QStringLiteral("Online QR Generator"), {}, &TMainForm::OnlineQRClick,
                       false);
    QRCodeMenu->setDefaultAction(InsertQR);
    QRCodeBtn->setMenu(QRCodeMenu);
    QRCodeBtn->setPopupMode(QToolButton::MenuButtonPopup);
    QuitBtn = addButton(BGRAWin7ToolBar1, "QuitBtn", QStringLiteral("Close the app..."), &TMainForm::QuitBtnClick,
                        size);
    for (QToolButton* b : {SaveBtn, ImageBtn, TextBtn, SocialBtn, QRCodeBtn})
        b->setEnabled(false);
    addToolBar(Qt::TopToolBarArea, BGRAWin7ToolBar1);
}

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
    Box->setWidgetResizable(true);
    Box->setBackgroundRole(QPalette::Window);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("BoxContents"));
    contents->setMinimumSize(m_doc->layout().preview);
    Zone = new TZone(this, contents);
    Zone->move(0, 0);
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
    LayerList->setStyleSheet(QStringLiteral("QListWidget { color: black; }"
                                            "QListWidget::item { border-bottom: 1px solid #d8d8d8; }"
                                            "QListWidget::item:selected { background: #cce4f7; color: black; }"));
    LayerList->setFont(layerListFont());
    connect(LayerList, &QListWidget::itemSelectionChanged, this, &TMainForm::LayerListSelectItem);
    connect(LayerList, &QListWidget::itemChanged, this, &TMainForm::LayerListItemChecked);
    connect(LayerList, &QListWidget::itemDoubleClicked, this, [this] { LayerListDblClick(); });
    LayerList->installEventFilter(this);
    side->addWidget(LayerList, 1);

    BGRAWin7ToolBar2 = new BarToolBar(Panel1);
    BGRAWin7ToolBar2->setObjectName(QStringLiteral("BGRAWin7ToolBar2"));
    BGRAWin7ToolBar2->setFixedHeight(32);
    const QSize size(40, 24);
    LDelete = addButton(BGRAWin7ToolBar2, "LDelete", QStringLiteral("Delete Layer"), &TMainForm::LDeleteClick, size);
    LCopy = addButton(BGRAWin7ToolBar2, "LCopy", QStringLiteral("Duplicate Layer"), &TMainForm::LCopyClick, size);
    LUp = addButton(BGRAWin7ToolBar2, "LUp", QStringLiteral("Move Layer Up"), &TMainForm::LUpClick, size);
    LDown = addButton(BGRAWin7ToolBar2, "LDown", QStringLiteral("Move Layer Down"), &TMainForm::LDownClick, size);
    LProp = addButton(BGRAWin7ToolBar2, "LProp", QStringLiteral("Properties"), &TMainForm::LPropClick, size);
    side->addWidget(BGRAWin7ToolBar2);
    row->addWidget(Panel1);

    setCentralWidget(central);
}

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
    m_panels[0]->setText(kNoCoverImage);
}

// ================================================================ enabling

void TMainForm::EnableLayerCommands(bool on)
{
    for (QToolButton* b : {LDelete, LCopy, LUp, LDown, LProp})
        setOn(b, on);
    for (QAction* a : {RemoveLayer, CopyLayer, VLayer, HLayer, RotateLayer, SizeLayer, LayerOptions, ReloadLayer,
                       LReset})
        setOn(a, on);
}

void TMainForm::EnableCoverCommands(bool on)
{
    for (QAction* a : {ClearCover, ReloadCover, ResizeCover, FlipVCover, FlipHCover, ScaleCover, RotateCWCover,
                       RotateCCWCover, ExportCover, ExportTemplate, ResetPos})
        setOn(a, on);
    setOn(CoverFilters, on);
    if (on)
        EnableInsertButtons();
}

void TMainForm::EnableAvatarCommands(bool on)
{
    for (QAction* a : {AClear, AFlipVertical, AFlipHorizontal, ARotateCW, ARotateCCW, ARestore, ExportAvatar})
        setOn(a, on);
    setOn(AvatarFilters, on);
}

void TMainForm::EnableInsertButtons()
{
    for (QToolButton* b : {QRCodeBtn, SocialBtn, TextBtn, ImageBtn, SaveBtn})
        setOn(b, true);
}

void TMainForm::EnableDocumentCommands()
{
    setOn(LayersMenu, true);
    setOn(AvatarMenu, true);
    setOn(CoverMenu, true);
    for (QToolButton* b : {ImageBtn, TextBtn, SocialBtn, QRCodeBtn})
        setOn(b, true);
    m_acceptDrops = true;
}

// ================================================================ list, status, preview

void TMainForm::refreshLayerList(int select)
{
    const QSignalBlocker block(LayerList);
    const auto& entries = m_doc->entries();
    while (LayerList->count() > int(entries.size()))
        delete LayerList->takeItem(LayerList->count() - 1);
    while (LayerList->count() < int(entries.size())) {
        auto* item = new QListWidgetItem(LayerList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    }
    for (int i = 0; i < int(entries.size()); ++i) {
        QListWidgetItem* item = LayerList->item(i);
        const LayerEntry& e = entries[size_t(i)];
        if (item->text() != e.caption)
            item->setText(e.caption);
        if (item->data(Qt::UserRole).toInt() != e.icon || item->icon().isNull()) {
            item->setData(Qt::UserRole, e.icon);
            item->setIcon(layerKindIcon(e.icon));
        }
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
        item->setSelected(i == select);
    }
    if (select >= 0 && select < LayerList->count()) {
        LayerList->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    } else {
        // No entry keeps the focus mark either.
        LayerList->clearSelection();
        LayerList->setCurrentItem(nullptr);
    }
}

void TMainForm::selectEntry(int index)
{
    {
        const QSignalBlocker block(LayerList);
        if (index >= 0 && index < LayerList->count())
            LayerList->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        else
            LayerList->clearSelection();
    }
    LayerListSelectItem();
}

int TMainForm::selectedIndex() const
{
    const QList<QListWidgetItem*> items = LayerList->selectedItems();
    if (items.isEmpty())
        return -1;
    const int row = LayerList->row(items.first());
    return m_doc->DocumentLayers.isValidIndex(row) ? row : -1;
}

void TMainForm::setStatus(const StatusTexts& texts)
{
    m_panels[0]->setText(texts.name);
    m_panels[1]->setText(texts.size);
    m_panels[2]->setText(texts.position);
}

void TMainForm::setStatusPanel(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3)
        m_panels[panel]->setText(text);
}

QString TMainForm::statusPanel(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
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

void TMainForm::refreshCaption()
{
    // The platform's modified mark in front of the caption (none while saved).
    setWindowTitle(QStringLiteral("[*]") + m_doc->Caption);
    setWindowModified(m_doc->DocumentModified());
}

void TMainForm::layerChanged()
{
    refreshLayerList(selectedIndex());
    repaintZone();
}

void TMainForm::documentChanged()
{
    if (m_restoredView.isValid()) {
        // An undo or redo: the window as it was at that step.
        const QVariantList v = m_restoredView.toList();
        m_restoredView = QVariant();
        const int select = v.at(int(m_viewObjects.size()) + 2).toInt();
        refreshLayerList(m_doc->DocumentLayers.isValidIndex(select) ? select : -1);
        for (int i = 0; i < 3; ++i)
            setStatusPanel(i, v.at(int(m_viewObjects.size()) + 3 + i).toString());
    } else {
        const int selected = LayerList->currentRow();
        refreshLayerList(m_doc->DocumentLayers.isValidIndex(selected) && !LayerList->selectedItems().isEmpty()
                             ? selected
                             : -1);
        if (selectedIndex() >= 0)
            setStatus(m_doc->layerStatus(selectedIndex()));
        else if (m_doc->layerCount() > 0)
            setStatus(m_doc->coverStatus());
    }
    refreshCaption();
    refreshHistoryActions();
    repaintZone();
}

void TMainForm::refreshHistoryActions()
{
    const DocumentHistory& h = history();
    const QString undo = h.canUndo() ? tr("Undo %1").arg(h.undoText()) : tr("Undo");
    const QString redo = h.canRedo() ? tr("Redo %1").arg(h.redoText()) : tr("Redo");
    UndoItem->setText(undo);
    RedoItem->setText(redo);
    UndoItem->setEnabled(h.canUndo());
    RedoItem->setEnabled(h.canRedo());
    UndoBtn->setEnabled(h.canUndo());
    RedoBtn->setEnabled(h.canRedo());
    UndoBtn->setToolTip(undo);
    RedoBtn->setToolTip(redo);
}

QVariant TMainForm::captureView() const
{
    QVariantList v;
    for (QObject* o : m_viewObjects) {
        if (auto* a = qobject_cast<QAction*>(o))
            v << a->isEnabled();
        else
            v << static_cast<QWidget*>(o)->isEnabled();
    }
    v << m_acceptDrops << LayersHeader1->isHidden() << selectedIndex();
    for (int i = 0; i < 3; ++i)
        v << statusPanel(i);
    return v;
}

void TMainForm::restoreView(const QVariant& view)
{
    const QVariantList v = view.toList();
    if (v.size() != int(m_viewObjects.size()) + 6)
        return;
    for (size_t i = 0; i < m_viewObjects.size(); ++i) {
        if (auto* a = qobject_cast<QAction*>(m_viewObjects[i]))
            a->setEnabled(v.at(int(i)).toBool());
        else
            static_cast<QWidget*>(m_viewObjects[i])->setEnabled(v.at(int(i)).toBool());
    }
    m_acceptDrops = v.at(int(m_viewObjects.size())).toBool();
    LayersHeader1->setHidden(v.at(int(m_viewObjects.size()) + 1).toBool());
    m_restoredView = view;
}

void TMainForm::showError(const QString& text)
{
    prompts().message(this, QStringLiteral("Error"), text, Prompts::Icon::Error);
}

// ================================================================ preview mouse

void TMainForm::ZoneMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, QPoint p) { m_drag.press(p); }

void TMainForm::ZoneMouseUp()
{
    if (history().inStep())
        history().end();
    if (m_drag.finish(*m_doc))
        repaintZone();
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
    if (dragStep && !history().inStep())
        history().begin(tr("Move Layer"));
    const QPoint from = m_doc->DocumentLayers.isValidIndex(selected) ? m_doc->DocumentLayers.layerOffset(selected) : QPoint();
    const bool moved = m_drag.move(*m_doc, selected, ctrl, left, p);
    if (!moved && history().inStep())
        history().end();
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

// ================================================================ window events

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_dialogsMade) {
            FormShow();
        } else {
            // The dialogs are made once the window's first paint has reached
            // the screen, or at once when input comes first (so every command
            // finds its dialog): see eventFilter.
            qApp->installEventFilter(this);
        }
    }
}

void TMainForm::finishStart()
{
    if (m_dialogsMade)
        return;
    qApp->removeEventFilter(this);
    CreateDialogs();
    FormShow();
}

void TMainForm::FormShow()
{
    const QString here = TFirstBox::markerFolder();
    if (!TFirstBox::markerIn(here))
        return;
    if (!FirstBox) {
        FirstBox = new TFirstBox(this);
        FirstBox->OpenHelp = [this] { MenuItem1Click(); }; // the help, or where to find it
        FirstBox->StartWizard = [this] { UseWizard->trigger(); };
    }
    FirstBox->MarkerFolder = here;
    prompts().runDialog(FirstBox);
}

void TMainForm::closeEvent(QCloseEvent* e)
{
    if (FormCloseQuery())
        e->accept();
    else
        e->ignore();
}

int TMainForm::askUnsaved()
{
    CreateDialogs(); // closing may come before the queued creation ran
    UnsavedBox->DocumentTitle = m_doc->DocumentTitle;
    UnsavedBox->FormShow();
    return prompts().runDialog(UnsavedBox);
}

bool TMainForm::FormCloseQuery()
{
    if (!m_doc->DocumentModified())
        return true;
    switch (askUnsaved()) {
    case kModalOk: return ExportTemplateClick();
    case kModalThird: return true;
    default: return false;
    }
}

void TMainForm::QuitBtnClick() { close(); }

void TMainForm::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        FormWindowStateChange();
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

bool TMainForm::eventFilter(QObject* watched, QEvent* e)
{
    if (!m_dialogsMade && m_shownOnce) {
        switch (e->type()) {
        case QEvent::Expose:
        case QEvent::UpdateRequest:
            // The window paints while it handles this; what is queued now
            // runs after the paint has been handed to the screen.
            if (watched == windowHandle() && !m_startQueued) {
                m_startQueued = true;
                QTimer::singleShot(0, this, [this] { finishStart(); });
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::Drop:
            finishStart();
            break;
        default: break;
        }
    }
    if (e->type() == QEvent::Resize && Box && watched == Box->widget())
        FormWindowStateChange();
    // Delete in the layer list deletes the selected layer as the list's own
    // delete button does; elsewhere, and on the cover, it clears the cover.
    if (watched == LayerList && (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress)) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && selectedIndex() > 0 &&
            LDelete->isEnabled()) {
            e->accept();
            if (e->type() == QEvent::KeyPress)
                LDeleteClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e)
{
    if (m_acceptDrops && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* e)
{
    QStringList files;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (!files.isEmpty()) {
        e->acceptProposedAction();
        ApplicationProperties1DropFiles(files);
    }
}

void TMainForm::ApplicationProperties1DropFiles(const QStringList& files)
{
    if (!m_acceptDrops)
        return;
    if (const QString file = templateFileAmong(files); !file.isEmpty())
        return openTemplateFile(file, true);
    QString error;
    try {
        // What was added before a picture that cannot be read stays, as one step.
        LongWork work(this, tr("Reading the pictures..."), true);
        history().apply(tr("Drop Pictures"), [&] { return dropFiles(*m_doc, files, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    if (!error.isEmpty())
        showError(error);
}

// ================================================================ File menu

namespace {
// Opening a package of this many bytes, or saving pictures of this many bytes,
// takes about a second or more (measured on 6000x4000 photos): its progress
// dialog is shown at once.
constexpr qint64 kLargePackageBytes = qint64(16) << 20;
constexpr qint64 kLargePictureBytes = qint64(48) << 20;
} // namespace

void TMainForm::NewImageClick()
{
    if (m_doc->DocumentModified()) {
        const int answer = askUnsaved();
        if (answer == kModalCancel)
            return;
        // Work is never thrown away when the save did not happen.
        if (answer == kModalOk && !ExportTemplateClick())
            return;
    }
    if (prompts().runDialog(NewBox) != kModalOk)
        return;
    // The cover takes the dialog's picture, repeated from (0,0) when smaller.
    makeNewDocument(NewBox->workingImage());
}

void TMainForm::makeNewDocument(const Bitmap& picture)
{
    EnableCoverCommands(false);
    history().applyFresh(tr("New Document"), [&] { m_doc->newDocument(picture); });
    EnableAvatarCommands(false);
    LayersHeader1->hide();
    setOn(ASlice, true);
    setStatus(StatusTexts{kUntitledCoverImage, sizeText(m_doc->cover().size()), QStringLiteral("0,0")});
    setOn(ResetPos, true);
    EnableDocumentCommands();
    setOn(ExportCover, true);
    setOn(ExportTemplate, true);
    EnableLayerCommands(false);
}

void TMainForm::OpenTemplatesClick()
{
    if (m_doc->DocumentModified()) {
        switch (askUnsaved()) {
        case kModalOk: ExportTemplateClick(); return;
        case kModalThird: break;
        default: return;
        }
    }
    const QString file =
        prompts().openFile(this, QStringLiteral("Open template"), qtFilter(OpenSliceFilter), m_templatesFolder);
    if (!file.isEmpty())
        openTemplateFile(file, false);
}

void TMainForm::openTemplateFile(const QString& file, bool askFirst)
{
    if (askFirst && !mayReplaceDocument())
        return;
    TemplateOpened opened;
    try {
        TemplateFile read;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            read = readTemplateFile(file);
        }
        // The question comes before the long work, so no progress covers it.
        bool convert = false;
        if (read.facebook)
            convert = prompts().askYesNo(this, kConvertTitle, QString(kConvertQuestion).replace(u'\r', u'\n'),
                                         Prompts::Icon::Information);
        // A large package has large pictures, each one step that may take a second or more.
        LongWork work(this, tr("Opening the template..."), true, QFileInfo(file).size() >= kLargePackageBytes);
        opened = history().applyFresh(tr("Open Template"), [&] {
            return OpenTemplate(
                *m_doc, std::move(read.package), file, [convert](const QString&, const QString&) { return convert; },
                templatePictureBudget(), work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    } catch (const TemplateError& e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    if (opened.layersRead || opened.converted)
        EnableDocumentCommands();
    if (opened.avatarRead)
        EnableAvatarCommands(true);
    // Whatever the bottom layer is named, the reopened document can be saved
    // and exported as before it was saved.
    if (opened.bottomLayerRead) {
        EnableCoverCommands(true);
        setOn(ASlice, true);
    }
    if (opened.fitsHeader)
        setOn(ScaleCover, false);
    if (opened.converted && opened.coverRead) {
        // The converted cover is the top layer: shown selected with its
        // commands, the status describing it under the template's cover name.
        selectEntry(m_doc->layerCount() - 1);
        setStatusPanel(0, m_doc->CoverFileName);
    } else {
        selectEntry(-1);
        setStatus(opened.bottomLayerRead ? m_doc->coverStatus() : StatusTexts{m_doc->CoverFileName, QString(), QString()});
    }
    addRecentTemplate(file);
}

bool TMainForm::mayReplaceDocument()
{
    if (!m_doc->DocumentModified())
        return true;
    const int answer = askUnsaved();
    return answer == kModalThird || (answer == kModalOk && ExportTemplateClick());
}

void TMainForm::UseWizardClick()
{
    // Made at its first use; each button runs the command of this window it names.
    if (!Wizard)
        Wizard = new TWizard(WizardCommands{LoadCover, NewImage, ScaleCover, ResizeCover, ReloadCover, ASlice,
                                            ExportAvatar, ExportCover, ExportTemplate, CoverMenu},
                             this);
    fixFrameOfFixedSize(Wizard);
    Wizard->show();
    Wizard->raise();
    Wizard->activateWindow();
}

bool TMainForm::ExportTemplateClick()
{
    // A document saved or opened before starts at its own file, others in "Templates".
    const QString current = m_doc->Package.FileName();
    const bool hasFile = !current.isEmpty() && QFileInfo(current).fileName() == m_doc->DocumentTitle;
    const QString chosen = prompts().saveFile(this, QStringLiteral("Export as template"), qtFilter(TemplateSaveFilter),
                                              hasFile ? current : m_templatesFolder, kTemplateExtension);
    if (chosen.isEmpty())
        return false;
    try {
        qint64 bytes = 0;
        for (int i = 0; i < m_doc->layerCount(); ++i)
            bytes += qint64(m_doc->DocumentLayers.layerBitmap(i).width()) * m_doc->DocumentLayers.layerBitmap(i).height() * 4;
        LongWork work(this, tr("Saving the template..."), true, bytes >= kLargePictureBytes);
        SaveTemplate(*m_doc, templateFileName(chosen), work.progress());
        addRecentTemplate(templateFileName(chosen));
    } catch (const WorkCancelled&) {
        return false;
    } catch (const TemplateError& e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    refreshCaption();
    setStatusPanel(0, m_doc->DocumentTitle + QStringLiteral("/Cover Photo.png"));
    return true;
}

void TMainForm::exportPicture(const QString& kind)
{
    const QString chosen = prompts().saveFile(this, QStringLiteral("Export ") + kind, qtFilter(SaveDFilter),
                                              QString(), QStringLiteral("png"));
    if (chosen.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        LongWork work(this, tr("Exporting..."), false);
        written = !exportDocument(*m_doc, kind, chosen, &error).isEmpty();
    }
    if (!written)
        showError(error);
}

void TMainForm::ExportCoverClick() { exportPicture(QStringLiteral("Cover")); }
void TMainForm::ExportAvatarClick() { exportPicture(QStringLiteral("Avatar")); }

// ================================================================ Edit menu

void TMainForm::UndoItemClick() { history().undo(); }
void TMainForm::RedoItemClick() { history().redo(); }

// ================================================================ Cover Photo menu

void TMainForm::CoverBtnClick()
{
    const QString file =
        prompts().openFile(this, QStringLiteral("Open image from file"), qtFilter(OpenPicFilter), m_lastPictureDir);
    if (file.isEmpty())
        return;
    m_lastPictureDir = QFileInfo(file).absolutePath();
    QString error;
    bool loaded = false;
    try {
        LongWork work(this, tr("Reading the picture..."), true);
        loaded = history().apply(tr("Load Cover"), [&] { return loadCover(*m_doc, file, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    if (!loaded) {
        showError(error);
        return;
    }
    m_lastCoverFile = file;
    setStatus(m_doc->coverStatus());
    setOn(ASlice, true);
    selectEntry(0);
    EnableCoverCommands(true);
    EnableDocumentCommands();
}

void TMainForm::MenuItem3Click()
{
    if (prompts().runDialog(NewBox) != kModalOk)
        return;
    history().apply(tr("Fill Cover"), [&] {
        // The cover becomes an exact copy of the dialog's picture, size included.
        m_doc->setCover(NewBox->workingImage());
        m_doc->DocumentLayers.setLayerOffset(0, m_doc->layout().coverPosition);
        m_doc->CoverFileName = kUntitledCoverImage;
    });
    setOn(ExportCover, true);
    setOn(ExportTemplate, true);
    setOn(ResetPos, true);
    setOn(ASlice, true);
}

void TMainForm::MenuItem11Click()
{
    RandomGenerator random = RandomGenerator::fromClock();
    selectEntry(history().apply(tr("White Bokeh"), [&] { return addWhiteBokeh(*m_doc, random); }));
}

void TMainForm::MenuItem12Click()
{
    RandomGenerator random = RandomGenerator::fromClock();
    selectEntry(history().apply(tr("Random Color Bokeh"), [&] { return addRandomColorBokeh(*m_doc, random); }));
}

void TMainForm::MenuItem8Click()
{
    // The designer is made once and keeps its layers for the whole run.
    auto* designer = findChild<TBokehForm*>(QStringLiteral("TBokehForm"), Qt::FindDirectChildrenOnly);
    if (!designer)
        designer = new TBokehForm(this);
    const std::optional<Bitmap> picture = designer->run(m_doc->cover());
    if (!picture)
        return;
    selectEntry(history().apply(tr("Advanced Bokeh"), [&] { return addAdvancedBokeh(*m_doc, *picture); }));
}

void TMainForm::MenuItem14Click()
{
    // The dialog is made once and keeps its colours and settings for the whole run.
    auto* polka = findChild<TPolkaBox*>(QStringLiteral("TPolkaBox"), Qt::FindDirectChildrenOnly);
    if (!polka)
        polka = new TPolkaBox(this);
    const std::optional<Bitmap> pattern = polka->run(m_doc->cover());
    if (!pattern)
        return;
    selectEntry(history().apply(tr("Polka Dot"), [&] { return addPolkaDot(*m_doc, *pattern); }));
}

void TMainForm::ReloadCoverClick()
{
    QString error;
    ReloadOutcome outcome = ReloadOutcome::Failed;
    try {
        LongWork work(this, tr("Reading the picture..."), true);
        outcome = history().apply(tr("Reload Cover"),
                                  [&] { return reloadCover(*m_doc, m_lastCoverFile, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    switch (outcome) {
    case ReloadOutcome::Reloaded:
        setStatusPanel(1, sizeText(m_doc->cover().size()));
        setStatusPanel(2, positionText(m_doc->DocumentLayers.layerOffset(0)));
        break;
    case ReloadOutcome::Missing: prompts().message(this, QStringLiteral("Reload"), error); break;
    case ReloadOutcome::Failed: showError(error); break;
    }
}

void TMainForm::ClearCoverClick()
{
    history().apply(tr("Clear Cover"), [&] { clearCoverPhoto(*m_doc); });
    EnableCoverCommands(false);
    setOn(ASlice, false);
}

void TMainForm::ResizeCoverClick()
{
    SizeBox->prepare(m_doc->cover().width(), m_doc->cover().height(), true);
    if (prompts().runDialog(SizeBox) != kModalOk)
        return;
    QSize size;
    try {
        LongWork work(this, tr("Resizing the picture..."), true);
        size = history().apply(tr("Resize Cover"), [&] {
            return resizeCover(*m_doc, QSize(SizeBox->WSpin->value(), SizeBox->HSpin->value()),
                               SizeBox->Prop->isChecked(), work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    }
    setStatusPanel(1, sizeText(size));
    setStatusPanel(2, positionText(m_doc->DocumentLayers.layerOffset(0)));
}

void TMainForm::ScaleCoverClick()
{
    QSize size;
    {
        LongWork work(this, tr("Resizing the picture..."), false);
        size = history().apply(tr("Scale Cover To Fit"), [&] { return scaleCoverToFit(*m_doc); });
    }
    setStatusPanel(1, sizeText(size));
    setStatusPanel(2, positionText(m_doc->DocumentLayers.layerOffset(0)));
}

void TMainForm::ResetPosClick()
{
    history().apply(tr("Reset Cover Position"), [&] { resetCoverPosition(*m_doc); });
}

void TMainForm::FlipVCoverClick()
{
    history().apply(tr("Flip Cover Vertically"), [&] { turnCover(*m_doc, Turn::FlipVertical); });
}

void TMainForm::FlipHCoverClick()
{
    history().apply(tr("Flip Cover Horizontally"), [&] { turnCover(*m_doc, Turn::FlipHorizontal); });
}

void TMainForm::RotateCWCoverClick()
{
    LongWork work(this, tr("Rotating the picture..."), false);
    history().apply(tr("Rotate Cover Clockwise"), [&] { turnCover(*m_doc, Turn::Clockwise); });
}

void TMainForm::RotateCCWCoverClick()
{
    LongWork work(this, tr("Rotating the picture..."), false);
    history().apply(tr("Rotate Cover Counter-Clockwise"), [&] { turnCover(*m_doc, Turn::CounterClockwise); });
}

void TMainForm::runFilter(FilterTarget target, FilterKind kind)
{
    const QString caption = filterCaptions().at(int(kind));
    const QString name = target == FilterTarget::Cover ? tr("%1 Cover").arg(caption) : tr("%1 Avatar").arg(caption);
    history().apply(name, [&] { return FilterDialogs::of(this).runFilter(*m_doc, target, kind); });
}

void TMainForm::CGrayscaleClick() { runFilter(FilterTarget::Cover, FilterKind::Grayscale); }
void TMainForm::CNegativeClick() { runFilter(FilterTarget::Cover, FilterKind::Negative); }
void TMainForm::CBlurClick() { runFilter(FilterTarget::Cover, FilterKind::Blur); }
void TMainForm::CSharpenClick() { runFilter(FilterTarget::Cover, FilterKind::Sharpen); }
void TMainForm::CSmoothClick() { runFilter(FilterTarget::Cover, FilterKind::Smooth); }
void TMainForm::CMedianClick() { runFilter(FilterTarget::Cover, FilterKind::Median); }
void TMainForm::CPixelateClick() { runFilter(FilterTarget::Cover, FilterKind::Pixelate); }
void TMainForm::CEmbossClick() { runFilter(FilterTarget::Cover, FilterKind::Emboss); }
void TMainForm::CContourClick() { runFilter(FilterTarget::Cover, FilterKind::Contour); }

// ================================================================ Avatar Image menu

void TMainForm::ASliceClick()
{
    history().apply(tr("Slice Avatar"), [&] {
        sliceAvatar(*m_doc);
        m_doc->DrawPreviewOverlay();
    });
    EnableAvatarCommands(true);
}

void TMainForm::ALoadFromFileClick()
{
    if (prompts().runDialog(AvatarBox) != kModalOk)
        return;
    const Bitmap window = AvatarBox->avatar();
    history().apply(tr("Generate Avatar"), [&] { avatarFromPicture(*m_doc, window); });
    EnableAvatarCommands(true);
}

void TMainForm::AClearClick()
{
    history().apply(tr("Clear Avatar"), [&] { clearAvatarImage(*m_doc); });
    EnableAvatarCommands(false);
}

void TMainForm::AFlipVerticalClick()
{
    history().apply(tr("Flip Avatar Vertically"), [&] { turnAvatar(*m_doc, Turn::FlipVertical); });
}

void TMainForm::AFlipHorizontalClick()
{
    history().apply(tr("Flip Avatar Horizontally"), [&] { turnAvatar(*m_doc, Turn::FlipHorizontal); });
}

void TMainForm::ARotateCWClick()
{
    history().apply(tr("Rotate Avatar Clockwise"), [&] { turnAvatar(*m_doc, Turn::Clockwise); });
}

void TMainForm::ARotateCCWClick()
{
    history().apply(tr("Rotate Avatar Counter-Clockwise"), [&] { turnAvatar(*m_doc, Turn::CounterClockwise); });
}

void TMainForm::AGrayscaleClick() { runFilter(FilterTarget::Avatar, FilterKind::Grayscale); }
void TMainForm::ANegativeClick() { runFilter(FilterTarget::Avatar, FilterKind::Negative); }
void TMainForm::ABlurClick() { runFilter(FilterTarget::Avatar, FilterKind::Blur); }
void TMainForm::ASmoothClick() { runFilter(FilterTarget::Avatar, FilterKind::Smooth); }
void TMainForm::ASharpenClick() { runFilter(FilterTarget::Avatar, FilterKind::Sharpen); }
void TMainForm::AMedianClick() { runFilter(FilterTarget::Avatar, FilterKind::Median); }
void TMainForm::AEmbossClick() { runFilter(FilterTarget::Avatar, FilterKind::Emboss); }
void TMainForm::APixelateClick() { runFilter(FilterTarget::Avatar, FilterKind::Pixelate); }
void TMainForm::AContourClick() { runFilter(FilterTarget::Avatar, FilterKind::Contour); }

void TMainForm::ARestoreClick()
{
    history().apply(tr("Remove All Avatar Filters"), [&] { restoreAvatar(*m_doc); });
}

// ================================================================ Layers menu

void TMainForm::ImportLayerClick()
{
    const QString file =
        prompts().openFile(this, QStringLiteral("Open image from file"), qtFilter(OpenPicFilter), m_lastPictureDir);
    if (file.isEmpty())
        return;
    m_lastPictureDir = QFileInfo(file).absolutePath();
    QString error;
    int index = -1;
    try {
        LongWork work(this, tr("Reading the picture..."), true);
        index = history().apply(tr("Import Layer"), [&] { return importLayer(*m_doc, file, &error, work.progress()); });
    } catch (const WorkCancelled&) {
        return;
    }
    if (index < 0) {
        showError(error);
        return;
    }
    selectEntry(index);
}

void TMainForm::LDeleteClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    if (history().apply(tr("Delete Layer"), [&] { return deleteLayer(*m_doc, index); }) == DeleteOutcome::Nothing)
        return;
    refreshLayerList();
    LayerListSelectItem();
}

void TMainForm::ReloadLayerClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const LayerKind kind = history().apply(tr("Restore Layer"), [&] { return restoreLayer(*m_doc, index); });
    if (kind == DeletedLayer)
        return;
    // A restored text layer stays selected.
    refreshLayerList(kind == TextLayer ? index : -1);
    LayerListSelectItem();
}

void TMainForm::LCopyClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    selectEntry(history().apply(tr("Duplicate Layer"), [&] { return duplicateLayer(*m_doc, index); }));
}

void TMainForm::LUpClick()
{
    const int from = selectedIndex();
    const int to = history().apply(tr("Move Layer Up"), [&] { return moveLayerUp(*m_doc, from); });
    if (to >= 0)
        refreshLayerList(to);
}

void TMainForm::LDownClick()
{
    const int from = selectedIndex();
    const int to = history().apply(tr("Move Layer Down"), [&] { return moveLayerDown(*m_doc, from); });
    if (to >= 0)
        refreshLayerList(to);
}

void TMainForm::VLayerClick()
{
    const int index = selectedIndex();
    history().apply(tr("Flip Layer Vertically"), [&] { flipLayer(*m_doc, index, true); });
}

void TMainForm::HLayerClick()
{
    const int index = selectedIndex();
    history().apply(tr("Flip Layer Horizontally"), [&] { flipLayer(*m_doc, index, false); });
}

void TMainForm::RotateLayerClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    if (!history().apply(tr("Rotate Layer"), [&] { return FilterDialogs::of(this).runRotateLayer(*m_doc, index); }))
        return;
    setStatusPanel(1, sizeText(m_doc->DocumentLayers.layerBitmap(index).size()));
}

void TMainForm::SizeLayerClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    const Bitmap& b = m_doc->DocumentLayers.layerBitmap(index);
    SizeBox->prepare(b.width(), b.height(), false);
    if (prompts().runDialog(SizeBox) != kModalOk)
        return;
    QSize size;
    try {
        LongWork work(this, tr("Resizing the picture..."), true);
        size = history().apply(tr("Resize Layer"), [&] {
            return resizeLayer(*m_doc, index, QSize(SizeBox->WSpin->value(), SizeBox->HSpin->value()),
                               SizeBox->Prop->isChecked(), work.progress());
        });
    } catch (const WorkCancelled&) {
        return;
    }
    setStatusPanel(1, sizeText(size));
}

void TMainForm::LResetClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    history().apply(tr("Reset Layer Position"), [&] { resetLayerPosition(*m_doc, index); });
    setStatusPanel(2, positionText(m_doc->DocumentLayers.layerOffset(index)));
}

void TMainForm::LPropClick()
{
    const int index = selectedIndex();
    if (index < 0)
        return;
    if (m_doc->entry(index).kind() == TextLayer) {
        editTextLayer(index);
        return;
    }
    if (const QrCodeSettings* stored = qrCodeOf(*m_doc, index)) {
        // A QR layer opens in the QR dialog with its settings; OK draws it anew.
        const QrCodeSettings before = *stored;
        const std::optional<QrCodeSettings> settings = QRBox->run(before);
        if (!settings || *settings == before)
            return;
        QString error;
        if (!history().apply(tr("Edit QR Code"), [&] { return editQrLayer(*m_doc, index, *settings, &error); })) {
            showError(error);
            return;
        }
        selectEntry(index);
        return;
    }
    // The dialog shows its changes on the document while it is open; they
    // become one step on OK and are put back on Cancel.
    history().begin(tr("Layer Properties"));
    LayerBox->handIn(m_doc.get(), index, [this] { layerChanged(); });
    LayerBox->FormShow();
    // Centred on the window, clear of the list whose caption it changes live.
    placeCentredOn(LayerBox, frameGeometry(), QRect(LayerList->mapToGlobal(QPoint(0, 0)), LayerList->size()));
    const int result = prompts().runDialog(LayerBox);
    if (result == kModalOk) {
        m_doc->setLayerVisible(index, LayerBox->SeeMe->isChecked());
        m_doc->DocumentLayers.setLayerOpacity(index, LayerBox->ASpin->value());
        m_doc->setEntryCaption(index, LayerBox->NameBox->text());
    } else if (result == kModalCancel) {
        LayerBox->restoreHandedIn();
    }
    LayerBox->handIn(nullptr, -1, {});
    history().end();
    refreshLayerList(index);
    LayerListSelectItem();
    repaintZone();
}

// ================================================================ layer list

void TMainForm::LayerListSelectItem()
{
    const int index = selectedIndex();
    if (index < 0) {
        setStatus(m_doc->coverStatus());
        EnableLayerCommands(false);
        return;
    }
    EnableLayerCommands(true);
    switch (m_doc->entry(index).kind()) {
    case CoverLayer:
        for (QAction* a : {ReloadLayer, RemoveLayer})
            setOn(a, false);
        for (QToolButton* b : {LDelete, LUp, LDown})
            setOn(b, false);
        break;
    case DeletedLayer:
        setOn(ReloadLayer, true);
        for (QToolButton* b : {LCopy, LUp, LDown, LProp})
            setOn(b, false);
        for (QAction* a : {CopyLayer, VLayer, HLayer, SizeLayer, LayerOptions, RotateLayer})
            setOn(a, false);
        break;
    case TextLayer: setOn(ReloadLayer, false); break;
    default: break;
    }
    setStatus(m_doc->layerStatus(index));
}

void TMainForm::LayerListItemChecked(QListWidgetItem* item)
{
    const int index = LayerList->row(item);
    if (!m_doc->DocumentLayers.isValidIndex(index))
        return;
    const bool checked = item->checkState() == Qt::Checked;
    if (m_doc->entry(index).icon == DeletedLayer) {
        // A deleted layer stays hidden until it is restored.
        const QSignalBlocker block(LayerList);
        item->setCheckState(Qt::Unchecked);
        return;
    }
    if (m_doc->entry(index).checked == checked)
        return;
    history().apply(checked ? tr("Show Layer") : tr("Hide Layer"), [&] { m_doc->setLayerVisible(index, checked); });
}

void TMainForm::LayerListDblClick()
{
    if (selectedIndex() >= 0)
        LPropClick();
}

// ================================================================ help and outside programs

void TMainForm::MenuItem1Click()
{
    const QString help = helpFile();
    if (QFileInfo::exists(help)) {
        // Without a browser to start, the user gets the path to open by hand.
        if (!prompts().openUrl(QUrl::fromLocalFile(help)))
            prompts().message(this, QStringLiteral("Help"),
                              QStringLiteral("No web browser could be started to show the help.\n"
                                             "Open this file by hand:\n%1")
                                  .arg(QDir::toNativeSeparators(QFileInfo(help).absoluteFilePath())));
    } else
        prompts().message(this, QStringLiteral("Help"),
                          QStringLiteral("Sorry can't find the \"Help.html\"\nPlease reinstall the application."));
}

QString TMainForm::helpFile() const { return QDir(dataFolderFor(ProgramFolder)).filePath(QStringLiteral("Help.html")); }

void TMainForm::AboutItemClick()
{
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    prompts().runDialog(AboutBox);
}

void TMainForm::MenuItem7Click() { openWebAddress(this, facebookAddress()); }

void TMainForm::MenuItem17Click() { openWebAddress(this, twitterAddress()); }

void TMainForm::QRCodeBtnClick()
{
    const std::optional<QrCodeSettings> settings = QRBox->run();
    if (!settings)
        return;
    QString error;
    const int index = history().apply(tr("Insert QR Code"), [&] { return insertQrLayer(*m_doc, *settings, &error); });
    if (index < 0) {
        showError(error);
        return;
    }
    selectEntry(index);
}

void TMainForm::OnlineQRClick()
{
    const QString path = qrPortalPath(ProgramFolder);
    if (QFileInfo::exists(path)) {
        // A host that cannot run (its web engine refuses, say) ends at once:
        // the user gets the online generator instead of nothing.
        const QPointer<TMainForm> self(this);
        prompts().startProgram(path, {}, [self, path](const QString& what) {
            if (self)
                prompts().message(self, QStringLiteral("QR code"),
                                  QStringLiteral("The QR generator app - %1 could not run (%2).\nVisit %3 to generate "
                                                 "code online.")
                                      .arg(QFileInfo(path).fileName(), what, qrGeneratorAddress()));
        });
        return;
    }
    prompts().message(this, QStringLiteral("QR code"),
                      QStringLiteral("Can't find the QR generator app - ") + QFileInfo(path).fileName() +
                          QStringLiteral(".\nVisit ") + qrGeneratorAddress() +
                          QStringLiteral(" to generate code online."));
}

QRect TMainForm::headerOnScreen() const
{
    // Where the layers show, which dialogs with live changes keep in sight.
    return m_doc->layout().headerWindow.translated(Zone->mapToGlobal(QPoint(0, 0)));
}

void TMainForm::TextBtnClick()
{
    // The designer shows its text over the preview while it is open; OK adds
    // it as a new text layer.
    placeClearOf(TextBox, headerOnScreen());
    if (prompts().runDialog(TextBox) == kModalOk) {
        const Bitmap picture = TextBox->flattenedOverlay();
        const int index = history().apply(
            tr("Insert Text"), [&] { return addTextLayer(*m_doc, picture, TextBox->CurrentTextSettings); });
        selectEntry(index);
    }
    TextBox->TextOverlay.setLayerVisible(0, false);
    repaintZone();
}

void TMainForm::editTextLayer(int index)
{
    // The designer opens with the layer's settings and shows the text in the
    // layer's place, the layer itself hidden meanwhile; OK makes the edit
    // one step, Cancel leaves the layer as it was.
    const bool wasVisible = m_doc->DocumentLayers.layerVisible(index);
    history().begin(tr("Edit Text Layer"));
    TextBox->LoadTextLayer(textLayerSettings(*m_doc, index), m_doc->DocumentLayers.layerOffset(index));
    m_doc->DocumentLayers.setLayerVisible(index, false);
    placeClearOf(TextBox, headerOnScreen());
    const bool ok = prompts().runDialog(TextBox) == kModalOk;
    if (ok)
        replaceTextLayer(*m_doc, index, TextBox->flattenedOverlay(), TextBox->CurrentTextSettings);
    TextBox->TextOverlay.setLayerVisible(0, false);
    m_doc->setLayerVisible(index, ok || wasVisible);
    history().end();
    refreshLayerList(index);
    LayerListSelectItem();
    repaintZone();
}

void TMainForm::SocialBtnClick()
{
    if (prompts().runDialog(SocialBox) != kModalOk)
        return;
    const Bitmap button = SocialBox->picture();
    const int index = history().apply(
        tr("Insert Social Button"), [&] { return insertDesignedLayer(*m_doc, button, QStringLiteral("Social Button")); });
    selectEntry(index);
}

} // namespace corvane
