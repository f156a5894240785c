/*
 * Shows the textures of one folder as a grid of thumbnails with their file names and hands back
 * the path of the one confirmed. The constructor builds the grid and buttons, wires them, then
 * calls fill once to list the folder's files that match the file-dialog filter. OK and a
 * double-click both go through OKBtnClick, which stores the current item's full path and accepts.
 * "Other File..." asks prompts().openFile with the same title, filter and folder, and accepts with
 * that file unless it was cancelled. OK is enabled only while a grid row is current.
 */
#include "ui/texture_picker.h"

#include "ui/prompts.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// Item data role under which each grid item keeps the texture's full path; the item's text holds
// only the file name.
constexpr int kPathRole = Qt::UserRole + 1;
// Larger pictures get no thumbnail: reading one would cost more than the
// picker is worth (the texture itself is still offered by name).
constexpr qint64 kMostThumbnailPixels = qint64(4096) * 4096;

// The name patterns of a filter such as "Corvane Textures (*.cvx)".
QStringList filterPatterns(const QString& filter)
{
    // Only the first parenthesised group counts: "Corvane Textures (*.cvx)" captures "*.cvx". A
    // filter without parentheses is split as it stands.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
    const QString inside = m.hasMatch() ? m.captured(1) : filter;
    // Whitespace and semicolons both separate patterns, so "(*.a; *.b)" gives "*.a" and "*.b", and
    // empty pieces are dropped.
    return inside.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
}

// The texture's top-left corner tiled into a square thumbnail, or nothing
// when the file is no readable picture of a sensible size.
QIcon thumbnail(const QString& path, int size)
{
    // The format is forced to PNG whatever the extension, and the size is asked before read() so
    // that the pixel limit is checked before any decoding.
    QImageReader reader(path, "png");
    const QSize full = reader.size();
    // The product is taken in qint64 so that huge dimensions cannot overflow int; 4096x4096
    // passes, 4097x4096 is refused. An unknown or empty size also gives an empty icon, but the
    // file is still listed.
    if (!full.isValid() || full.isEmpty() || qint64(full.width()) * full.height() > kMostThumbnailPixels)
        return QIcon();
    const QImage picture = reader.read();
    if (picture.isNull())
        return QIcon();
    // Starts fully transparent so that transparent parts of the texture stay transparent in the
    // icon.
    QImage thumb(size, size, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with `thumb` before `thumb`
        // is turned into a pixmap.
        QPainter p(&thumb);
        // A large texture shrunk to show its pattern, a small one repeated.
        const int side = std::min(picture.width(), picture.height());
        // Only the top-left square of the shorter side is kept. A 300x200 picture becomes its
        // 200x200 corner scaled to 72x72. A 100x50 picture has side 50, so it is used whole and
        // repeated.
        const QImage sample = side > size ? picture.copy(0, 0, side, side).scaled(size, size, Qt::IgnoreAspectRatio,
                                                                                    Qt::SmoothTransformation)
                                          : picture;
        // The image brush tiles the sample from the thumbnail's origin across the whole square.
        p.fillRect(thumb.rect(), QBrush(sample));
    }
    return QIcon(QPixmap::fromImage(thumb));
}

} // namespace

TTexturePicker::TTexturePicker(QWidget* parent, const QString& title, const QString& filter, const QString& folder)
    : QDialog(parent)
    , m_title(title)
    , m_filter(filter)
    , m_folder(folder)
{
    setObjectName(QStringLiteral("TexturePicker"));
    setWindowTitle(title);
    setModal(true);
    Grid = new QListWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setViewMode(QListView::IconMode);
    Grid->setIconSize(QSize(kThumbnailSize, kThumbnailSize));
    // Each cell is larger than the icon to leave room for the wrapped file name below it.
    Grid->setGridSize(QSize(kThumbnailSize + 40, kThumbnailSize + 34));
    Grid->setResizeMode(QListView::Adjust);
    Grid->setMovement(QListView::Static);
    Grid->setWordWrap(true);
    // Room for five columns and three rows of cells, plus a small margin.
    Grid->setMinimumSize(5 * (kThumbnailSize + 40) + 24, 3 * (kThumbnailSize + 34) + 8);
    OtherBtn = new QPushButton(QStringLiteral("Other File..."), this);
    OtherBtn->setObjectName(QStringLiteral("OtherBtn"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OtherBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Grid);
    top->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TTexturePicker::OKBtnClick);
    // Cancel leaves m_chosen empty, so chosenFile() reports nothing.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(OtherBtn, &QPushButton::clicked, this, &TTexturePicker::OtherBtnClick);
    connect(Grid, &QListWidget::itemDoubleClicked, this, &TTexturePicker::OKBtnClick);
    // Keeps OK usable only while some item is current.
    connect(Grid, &QListWidget::currentRowChanged, this, [this](int row) { OKBtn->setEnabled(row >= 0); });
    fill();
}

void TTexturePicker::fill()
{
    const QDir dir(m_folder);
    // Only readable plain files, sorted by name. When nothing matches, the grid stays empty and
    // only "Other File..." can choose.
    const QStringList names = dir.entryList(filterPatterns(m_filter), QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names) {
        // Passing Grid as the parent adds the item to the grid. The icon may be empty for a
        // picture that could not be read or is too large.
        auto* item = new QListWidgetItem(thumbnail(dir.filePath(name), kThumbnailSize), name, Grid);
        item->setData(kPathRole, dir.filePath(name));
        item->setToolTip(name);
    }
    // Selecting the first texture lets OK or Enter confirm at once.
    if (Grid->count() > 0)
        Grid->setCurrentRow(0);
    OKBtn->setEnabled(Grid->currentRow() >= 0);
}

void TTexturePicker::OKBtnClick()
{
    const QListWidgetItem* item = Grid->currentItem();
    // No current item means nothing is chosen, and the dialog stays open.
    if (!item)
        return;
    m_chosen = item->data(kPathRole).toString();
    accept();
}

void TTexturePicker::OtherBtnClick()
{
    const QString file = prompts().openFile(this, m_title, m_filter, m_folder);
    // A cancelled file dialog returns to the picker instead of closing it.
    if (file.isEmpty())
        return;
    m_chosen = file;
    accept();
}

} // namespace corvane
