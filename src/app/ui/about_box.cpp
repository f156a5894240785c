/*
 * Builds the About window. picture() paints the whole 500 by 281 image in code, and the
 * constructor shows it in a label filling a fixed-size window, with the version label over its
 * bottom right corner. showEvent centres the window on its owner, and a press anywhere ends the
 * dialog with kModalOk.
 */
#include "app/ui/about_box.h"

#include "ui/prompts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace corvane {

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 281;

} // namespace

QPixmap TAboutBox::picture()
{
    QPixmap pixmap(kWidth, kHeight);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // An evening sky with soft lights, as a header made with the program might look.
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0, QColor(23, 42, 92));
    sky.setColorAt(0.55, QColor(29, 120, 200));
    sky.setColorAt(1, QColor(255, 196, 40));
    p.fillRect(pixmap.rect(), sky);
    // With a fixed seed, the lights fall in the same places every time the picture is drawn;
    // next(n) takes the upper bits of the state and gives 0 to n-1.
    unsigned seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 26; ++i) {
        const QPointF c(next(kWidth), next(kHeight));
        const qreal r = 8 + next(30);
        QRadialGradient g(c, r);
        // Lights 0, 3, 6 and so on are yellow and the rest white; each has a radius of 8 to 37 and
        // a centre alpha of 40 to 99, fading to transparent at its rim.
        const QColor tint = i % 3 ? QColor(255, 255, 255) : QColor(255, 216, 0);
        g.setColorAt(0, QColor(tint.red(), tint.green(), tint.blue(), 40 + next(60)));
        g.setColorAt(0.8, QColor(tint.red(), tint.green(), tint.blue(), 25));
        g.setColorAt(1, QColor(tint.red(), tint.green(), tint.blue(), 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
    // The program's mark: a header card with its avatar.
    const QRectF card(40, 64, 120, 86);
    p.setBrush(QColor(0, 0, 0, 60));
    // The shadow is the card moved 4 right and 5 down and drawn first, so the white card covers
    // all of it but its lower right edge.
    p.drawRoundedRect(card.translated(4, 5), 10, 10);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 10, 10);
    p.setBrush(QColor(29, 161, 242));
    p.drawRoundedRect(QRectF(48, 72, 104, 44), 6, 6);
    p.setBrush(QColor(255, 216, 0));
    p.setPen(QPen(Qt::white, 4));
    p.drawRoundedRect(QRectF(60, 100, 34, 34), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 210, 218));
    p.drawRoundedRect(QRectF(102, 124, 42, 6), 3, 3);
    p.drawRoundedRect(QRectF(102, 136, 30, 6), 3, 3);
    // Name and line.
    QFont f = p.font();
    f.setPixelSize(44);
    f.setBold(true);
    p.setFont(f);
    // The name is drawn twice: translucent black 2 pixels right and 3 down, then white on top, so
    // the shadow shows behind it.
    p.setPen(QColor(0, 0, 0, 80));
    p.drawText(QPointF(184, 116), QStringLiteral("Corvane-T"));
    p.setPen(Qt::white);
    p.drawText(QPointF(182, 113), QStringLiteral("Corvane-T"));
    f.setPixelSize(16);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QPointF(186, 142), QStringLiteral("Twitter header and avatar designer"));
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(QRectF(20, kHeight - 34, kWidth - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Click anywhere to close"));
    return pixmap;
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About..."));
    setFixedSize(kWidth, kHeight);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, kWidth, kHeight);
    Image1->setPixmap(picture());

    Version = new QLabel(QStringLiteral("1.3"), this);
    Version->setObjectName(QStringLiteral("Version"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(16);
    f.setBold(true);
    Version->setFont(f);
    Version->setStyleSheet(QStringLiteral("color: white;"));
    Version->adjustSize();
    // adjustSize first fits the label to its text, so this keeps its right edge 20 and its bottom
    // 16 pixels inside the window.
    Version->move(kWidth - Version->width() - 20, kHeight - Version->height() - 16);
}

void TAboutBox::showEvent(QShowEvent* e)
{
    if (QWidget* owner = parentWidget()) {
        // The frame, title bar included, is centred on the owner's frame before showing; without
        // an owner the window system places it.
        QRect r = frameGeometry();
        r.moveCenter(owner->frameGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(e);
}

void TAboutBox::Image1Click() { done(kModalOk); }

// The picture and the version pass their clicks on to the window.
void TAboutBox::mousePressEvent(QMouseEvent*) { Image1Click(); }

} // namespace corvane
