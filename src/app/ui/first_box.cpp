/*
 * Runs the first-run question box, and finds and renames its marker file. A single start-up folder
 * stored through setMarkerFolder decides where markerFolder() looks, while each box renames the
 * marker in its own MarkerFolder. Each button runs its optional callback first, then tries the
 * rename, then closes the dialog. "Yope" and "Start Wizard" both end with kModalOk, so the result
 * alone cannot tell them apart; the third button ends with kModalCancel.
 */
#include "app/ui/first_box.h"

#include "ui/prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

// True only for a regular file; a folder with the marker's name does not count.
bool TFirstBox::markerIn(const QString& folder) { return QFileInfo(QDir(folder).filePath(markerName())).isFile(); }

namespace {
QString& startUpMarkerFolder()
{
    // One value for the whole program, empty until setMarkerFolder stores one.
    static QString folder;
    return folder;
}
} // namespace

QString TFirstBox::markerFolder()
{
    const QString& set = startUpMarkerFolder();
    // The working folder is read at each call, so while no folder is set the result follows later
    // changes of the current directory.
    return set.isEmpty() ? QDir::currentPath() : set;
}

void TFirstBox::setMarkerFolder(const QString& folder) { startUpMarkerFolder() = folder; }

QPixmap TFirstBox::infoPicture()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Light at the upper left, at (12, 10), fading to a darker blue over a radius of 22.
    QRadialGradient g(QPointF(12, 10), 22);
    g.setColorAt(0, QColor(90, 170, 250));
    g.setColorAt(1, QColor(20, 100, 200));
    p.setPen(QPen(QColor(15, 80, 170), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot and the bar of the letter i, in white on the circle.
    p.drawEllipse(QPointF(16, 9.5), 2.4, 2.4);
    p.drawRoundedRect(QRectF(13.8, 13.5, 4.4, 12), 1.5, 1.5);
    return pixmap;
}

TFirstBox::TFirstBox(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FirstBox"));
    setWindowTitle(QStringLiteral("First Time Run..."));
    setFixedSize(392, 122);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(242, 242, 242));
    setPalette(pal);
    // Without auto fill the Window colour set above would not be painted.
    setAutoFillBackground(true);
    // Starts as the working folder, not markerFolder(); a folder given to setMarkerFolder reaches
    // the rename only once it is assigned here.
    MarkerFolder = QDir::currentPath();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(infoPicture());
    Image1->setFixedSize(32, 32);
    Label1 = new QLabel(QStringLiteral("It looks like your are first time running\n"
                                       "this program. Woud you like to open\n"
                                       "help and read some tutorials ?"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Plain text, so the message is never read as rich text.
    Label1->setTextFormat(Qt::PlainText);
    OKBtn = new QPushButton(QStringLiteral("Yope"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    CancelBtn = new QPushButton(QStringLiteral("No,I am a genius"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn1 = new QPushButton(QStringLiteral("Start Wizard"), this);
    CancelBtn1->setObjectName(QStringLiteral("CancelBtn1"));
    // Enter presses "Yope".
    OKBtn->setDefault(true);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 10, 12, 10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(Image1, 0, Qt::AlignTop);
    top->addWidget(Label1, 1);
    lay->addLayout(top);
    lay->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(CancelBtn1);
    lay->addLayout(buttons);

    connect(OKBtn, &QPushButton::clicked, this, &TFirstBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFirstBox::CancelBtnClick);
    connect(CancelBtn1, &QPushButton::clicked, this, &TFirstBox::CancelBtn1Click);
}

void TFirstBox::showEvent(QShowEvent* e)
{
    if (QWidget* owner = parentWidget()) {
        QRect r = frameGeometry();
        // Centres the box on its owner's frame before it shows. With no owner, the system's
        // placement stands.
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(e);
}

bool TFirstBox::renameMarker() const
{
    const QDir folder(MarkerFolder);
    // QFile::rename does not overwrite, so an existing renamed marker makes it fail and leaves the
    // marker in place.
    return QFile::rename(folder.filePath(markerName()), folder.filePath(renamedMarkerName()));
}

void TFirstBox::OKBtnClick()
{
    if (OpenHelp)
        OpenHelp();
    // The result is ignored: the box closes whether or not the rename worked.
    renameMarker();
    done(kModalOk);
}

void TFirstBox::CancelBtnClick()
{
    renameMarker();
    done(kModalCancel);
}

void TFirstBox::CancelBtn1Click()
{
    if (StartWizard)
        StartWizard();
    renameMarker();
    done(kModalOk);
}

} // namespace corvane
