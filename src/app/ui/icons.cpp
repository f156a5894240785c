/*
 * Draws every command and layer icon with QPainter instead of loading image files. Each drawing is
 * a function on a 16 by 16 grid. drawers() maps command object names to these functions, and
 * commandIcon, layerKindIcon, appIcon and extensionIcon wrap a drawing in DrawnIconEngine. The
 * engine paints a pixmap the first time a size is asked for, scaling the grid to that size, and
 * caches it per size and per enabled or disabled state.
 */
#include "app/ui/icons.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace corvane {

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled to the wanted size.
using Draw = std::function<void(QPainter&)>;

// Shared palette: kInk is the outline colour of most drawings and kPaper the page fill.
const QColor kInk(52, 62, 80);
const QColor kBlue(46, 122, 214);
const QColor kGreen(54, 160, 84);
const QColor kRed(210, 64, 56);
const QColor kGold(236, 176, 40);
const QColor kPaper(250, 250, 250);

// Round caps and joins. Widths are in grid units, so a stroke of 1.2 becomes 2.4 pixels in a 32 by
// 32 icon.
QPen pen(const QColor& c, qreal w = 1.2) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

void page(QPainter& p)
{
    QPainterPath path;
    // A sheet with its top-right corner cut off: the outline runs from (10, 1.5) to (12.5, 4)
    // instead of meeting at the corner.
    path.moveTo(3.5, 1.5);
    path.lineTo(10, 1.5);
    path.lineTo(12.5, 4);
    path.lineTo(12.5, 14.5);
    path.lineTo(3.5, 14.5);
    path.closeSubpath();
    p.setPen(pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Sky rectangle, green hills and a gold sun, all placed as fractions of `r`, so that callers can
// draw the picture small inside another drawing.
void picture(QPainter& p, QRectF r = QRectF(1.5, 3.5, 13, 10))
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(170, 214, 250));
    p.drawRect(r);
    QPainterPath hills;
    // The hills start at the bottom-left, peak at 35% and 78% of the width with a dip at 60%, and
    // return to the bottom-right. With the default rect the first peak is at (6.05, 8).
    hills.moveTo(r.left(), r.bottom());
    hills.lineTo(r.left() + r.width() * 0.35, r.top() + r.height() * 0.45);
    hills.lineTo(r.left() + r.width() * 0.6, r.top() + r.height() * 0.75);
    hills.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.55);
    hills.lineTo(r.right(), r.bottom());
    hills.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPath(hills);
    p.setBrush(kGold);
    // The sun sits 75% across and 28% down, at (11.25, 6.3) for the default rect.
    p.drawEllipse(QPointF(r.left() + r.width() * 0.75, r.top() + r.height() * 0.28), 1.5, 1.5);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(pen(c, 1.6));
    p.drawLine(from, to);
    // This line runs back from the tip. Copies of it turned 35 degrees either way and cut to 4
    // units form the two strokes of the head, both starting at `to`.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(4);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(4);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

void turn(QPainter& p, bool clockwise)
{
    p.setPen(pen(kBlue, 1.6));
    p.setBrush(Qt::NoBrush);
    const QRectF r(3, 3, 10, 10);
    // Angles are in sixteenths of a degree, and a negative span runs clockwise. The arc covers 270
    // degrees of the radius-5 circle around (8, 8), starting at 120 degrees going clockwise or at
    // 60 degrees going the other way.
    p.drawArc(r, clockwise ? 120 * 16 : 60 * 16, clockwise ? -270 * 16 : 270 * 16);
    // The head sits at the arc's start point. At 120 degrees the circle passes (8 + 5 cos 120, 8 -
    // 5 sin 120), about (5.5, 3.7); at 60 degrees it passes about (10.5, 3.7).
    const QPointF tip = clockwise ? QPointF(5.5, 3.8) : QPointF(10.5, 3.8);
    const qreal dx = clockwise ? 3 : -3;
    // The two short strokes, one 3 units sideways and one 3 units down, form the head; dx turns
    // the sideways stroke around for the other direction.
    p.drawLine(tip, tip + QPointF(dx, 0.2));
    p.drawLine(tip, tip + QPointF(0.6, 3));
}

void flip(QPainter& p, bool vertical)
{
    // save and restore keep the rotation from reaching whatever the caller draws next.
    p.save();
    if (vertical) {
        // Shifting by 16 and turning 90 degrees maps (x, y) to (16 - y, x). The left and right
        // halves become top and bottom, and the drawing stays on the grid: the dashed line at x =
        // 8 becomes the line y = 8.
        p.translate(16, 0);
        p.rotate(90);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // A solid triangle left of the mirror line, with its paler mirror image on the right.
    p.drawPolygon(QPolygonF({QPointF(7, 3), QPointF(7, 13), QPointF(1.5, 13)}));
    p.setBrush(QColor(170, 200, 240));
    p.drawPolygon(QPolygonF({QPointF(9, 3), QPointF(9, 13), QPointF(14.5, 13)}));
    p.setPen(QPen(kInk, 1, Qt::DashLine));
    p.drawLine(QPointF(8, 1), QPointF(8, 15));
    p.restore();
}

void trash(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(200, 206, 214));
    p.drawRect(QRectF(4, 4.5, 8, 10));
    // The lid runs across the top with a short handle above it; the two inner lines are the ribs
    // of the can.
    p.drawLine(QPointF(2.5, 3.5), QPointF(13.5, 3.5));
    p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
    p.drawLine(QPointF(6.5, 6.5), QPointF(6.5, 12.5));
    p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
}

void cross(QPainter& p, const QColor& c)
{
    p.setPen(pen(c, 2));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void letterT(QPainter& p, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(2.5, 2, 11, 2.5));
    p.drawRect(QRectF(6.7, 2, 2.6, 12));
}

void person(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 6), 2.6, 2.6);
    // The upper half of a 9-unit circle, reaching from y = 9 to 13.5, forms the shoulders under
    // the head.
    p.drawChord(QRectF(3.5, 9, 9, 9), 0, 180 * 16);
}

void qr(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, 1, 14, 14));
    p.setBrush(kInk);
    // Three corner squares, each a dark 4 by 4 block with a white 2 by 2 centre. The brush is set
    // back to kInk for the next square.
    for (QPointF c : {QPointF(2, 2), QPointF(10, 2), QPointF(2, 10)}) {
        p.drawRect(QRectF(c, QSizeF(4, 4)));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(c + QPointF(1, 1), QSizeF(2, 2)));
        p.setBrush(kInk);
    }
    static const int bits[] = {0b1011, 0b0110, 0b1101, 0b0011};
    // Bit x of row y fills a 1.5-unit cell in column x, with the lowest bit leftmost, inside the
    // square from (8, 8) to (14, 14).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (bits[y] >> x & 1)
                p.drawRect(QRectF(8 + x * 1.5, 8 + y * 1.5, 1.5, 1.5));
}

void bubbleNet(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(4.5, 8), 2.5, 2.5);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(11.5, 4), 2.5, 2.5);
    p.setBrush(kGold);
    p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    p.drawLine(QPointF(6.5, 7), QPointF(9.5, 5));
    p.drawLine(QPointF(6.5, 9), QPointF(9.5, 11));
}

void door(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(180, 140, 100));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    // The exit arrow starts inside the door and runs past its right edge to x = 15.
    arrow(p, QPointF(8, 8), QPointF(15, 8), kRed);
}

void disk(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(220, 226, 236));
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
}

void folder(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(kGold);
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6, 3.5);
    path.lineTo(7.5, 5);
    path.lineTo(14.5, 5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void sparkle(QPainter& p, QPointF c, qreal r, const QColor& col)
{
    p.setPen(pen(col, 1.4));
    p.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
    p.drawLine(c - QPointF(0, r), c + QPointF(0, r));
}

void resize(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(200, 220, 245));
    p.drawRect(QRectF(1.5, 6.5, 8, 8));
    // The arrow runs from inside the box out to the top-right corner of the grid.
    arrow(p, QPointF(7, 9), QPointF(14, 2), kBlue);
}

void fit(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 3.5, 13, 9));
    // Two arrows run from the centre out to either side of the frame.
    arrow(p, QPointF(8, 8), QPointF(2.5, 8), kBlue);
    arrow(p, QPointF(8, 8), QPointF(13.5, 8), kBlue);
}

void target(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6, 6);
    p.setBrush(kRed);
    p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
}

void help(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setPen(pen(Qt::white, 1.8));
    p.setBrush(Qt::NoBrush);
    // The hook of the question mark is a 250-degree clockwise arc starting at 160 degrees; the
    // stem and the dot follow below it.
    p.drawArc(QRectF(5.5, 3.5, 5, 5), 160 * 16, -250 * 16);
    p.drawLine(QPointF(8, 8.5), QPointF(8, 10));
    p.drawPoint(QPointF(8, 12.5));
}

void info(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(8, 8), 7, 7);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 4.6), 1.2, 1.2);
    p.drawRect(QRectF(7, 7, 2, 5.5));
}

void layers(QPainter& p, const QColor& top)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(200, 206, 214));
    // The lower sheet is drawn first, so the upper one, in `top`, covers it.
    p.drawPolygon(QPolygonF({QPointF(8, 7), QPointF(15, 10.5), QPointF(8, 14), QPointF(1, 10.5)}));
    p.setBrush(top);
    p.drawPolygon(QPolygonF({QPointF(8, 2), QPointF(15, 5.5), QPointF(8, 9), QPointF(1, 5.5)}));
}

void globe(QPainter& p, const QColor& c, const QString& letter)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    p.setPen(Qt::white);
    QFont f = p.font();
    // The pixel size is in grid units too, so the letter scales with the icon: 24 pixels tall in a
    // 32 by 32 icon.
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letter);
}

void sliders(QPainter& p)
{
    p.setPen(pen(kInk, 1.2));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(2, 4 + i * 4), QPointF(14, 4 + i * 4));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(5, 4), 1.8, 1.8);
    p.drawEllipse(QPointF(11, 8), 1.8, 1.8);
    p.drawEllipse(QPointF(7, 12), 1.8, 1.8);
}

void wand(QPainter& p)
{
    p.setPen(pen(kInk, 2));
    p.drawLine(QPointF(3, 13), QPointF(10, 6));
    sparkle(p, QPointF(12, 4), 2.5, kGold);
    sparkle(p, QPointF(6, 3), 1.5, kGold);
}

void paintBucket(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(220, 226, 236));
    p.drawPolygon(QPolygonF({QPointF(2, 7), QPointF(7, 2), QPointF(12, 7), QPointF(7, 12)}));
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(13, 11.5), 1.8, 2.5);
}

void copyPages(QPainter& p)
{
    p.setPen(pen(kInk, 1));
    p.setBrush(QColor(220, 226, 236));
    p.drawRect(QRectF(1.5, 1.5, 9, 10));
    p.setBrush(kPaper);
    p.drawRect(QRectF(5.5, 4.5, 9, 10));
}

void reloadArrows(QPainter& p)
{
    p.setPen(pen(kGreen, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
    p.drawLine(QPointF(8, 3), QPointF(5.5, 1));
    p.drawLine(QPointF(8, 3), QPointF(5.5, 5.2));
}

void avatarCut(QPainter& p)
{
    picture(p);
    p.setPen(QPen(kRed, 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(5.5, 5.5, 5, 5));
}

// A curved arrow going back (undo) or forward (redo).
void history(QPainter& p, bool forward)
{
    // Forward mirrors x to 16 - x, which turns the undo arrow into redo; save and restore keep the
    // mirror local.
    p.save();
    if (forward) {
        p.translate(16, 0);
        p.scale(-1, 1);
    }
    p.setPen(pen(kBlue, 1.8));
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(4, 7));
    path.cubicTo(QPointF(8, 3.5), QPointF(14.5, 5), QPointF(13, 11.5));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    // The arrowhead sits at the curve's start, pointing in the undo direction before any
    // mirroring.
    p.drawPolygon(QPolygonF({QPointF(1.5, 4), QPointF(7, 4.5), QPointF(3.5, 9.5)}));
    p.restore();
}

const QHash<QString, Draw>& drawers()
{
    // Built once on first call and shared. Keys are command object names, and commands with the
    // same meaning in different menus or toolbars share one drawing.
    static const QHash<QString, Draw> table = {
        {QStringLiteral("NewBtn"), page},
        {QStringLiteral("NewImage"), page},
        {QStringLiteral("OpenTemplates"), folder},
        {QStringLiteral("UseWizard"), wand},
        {QStringLiteral("SaveBtn"), disk},
        {QStringLiteral("UndoBtn"), [](QPainter& p) { history(p, false); }},
        {QStringLiteral("UndoItem"), [](QPainter& p) { history(p, false); }},
        {QStringLiteral("RedoBtn"), [](QPainter& p) { history(p, true); }},
        {QStringLiteral("RedoItem"), [](QPainter& p) { history(p, true); }},
        {QStringLiteral("ExportTemplate"), disk},
        {QStringLiteral("ExportCover"), [](QPainter& p) { picture(p); arrow(p, QPointF(8, 14), QPointF(8, 7), kRed); }},
        {QStringLiteral("ExportAvatar"), [](QPainter& p) { person(p); }},
        {QStringLiteral("CoverBtn"), [](QPainter& p) { folder(p); picture(p, QRectF(6.5, 7.5, 8, 6)); }},
        {QStringLiteral("LoadCover"), [](QPainter& p) { folder(p); picture(p, QRectF(6.5, 7.5, 8, 6)); }},
        {QStringLiteral("ImageBtn"), [](QPainter& p) { picture(p); sparkle(p, QPointF(12.5, 12.5), 2.5, kRed); }},
        {QStringLiteral("ImportLayer"), [](QPainter& p) { picture(p); sparkle(p, QPointF(12.5, 12.5), 2.5, kRed); }},
        {QStringLiteral("TextBtn"), [](QPainter& p) { letterT(p, kInk); }},
        {QStringLiteral("SocialBtn"), bubbleNet},
        {QStringLiteral("QRCodeBtn"), qr},
        {QStringLiteral("QuitBtn"), door},
        {QStringLiteral("QuitItem"), door},
        {QStringLiteral("MenuItem3"), paintBucket},
        {QStringLiteral("ReloadCover"), reloadArrows},
        {QStringLiteral("ClearCover"), [](QPainter& p) { cross(p, kRed); }},
        {QStringLiteral("ResizeCover"), resize},
        {QStringLiteral("ScaleCover"), fit},
        {QStringLiteral("ResetPos"), target},
        {QStringLiteral("FlipVCover"), [](QPainter& p) { flip(p, true); }},
        {QStringLiteral("FlipHCover"), [](QPainter& p) { flip(p, false); }},
        {QStringLiteral("RotateCWCover"), [](QPainter& p) { turn(p, true); }},
        {QStringLiteral("RotateCCWCover"), [](QPainter& p) { turn(p, false); }},
        {QStringLiteral("ASlice"), avatarCut},
        {QStringLiteral("ALoadFromFile"), [](QPainter& p) { folder(p); }},
        {QStringLiteral("AClear"), [](QPainter& p) { cross(p, kRed); }},
        {QStringLiteral("AFlipVertical"), [](QPainter& p) { flip(p, true); }},
        {QStringLiteral("AFlipHorizontal"), [](QPainter& p) { flip(p, false); }},
        {QStringLiteral("ARotateCW"), [](QPainter& p) { turn(p, true); }},
        {QStringLiteral("ARotateCCW"), [](QPainter& p) { turn(p, false); }},
        {QStringLiteral("ARestore"), reloadArrows},
        {QStringLiteral("RemoveLayer"), trash},
        {QStringLiteral("LDelete"), trash},
        {QStringLiteral("CopyLayer"), copyPages},
        {QStringLiteral("LCopy"), copyPages},
        {QStringLiteral("ReloadLayer"), reloadArrows},
        {QStringLiteral("LUp"), [](QPainter& p) { arrow(p, QPointF(8, 14), QPointF(8, 2), kBlue); }},
        {QStringLiteral("LDown"), [](QPainter& p) { arrow(p, QPointF(8, 2), QPointF(8, 14), kBlue); }},
        {QStringLiteral("VLayer"), [](QPainter& p) { flip(p, true); }},
        {QStringLiteral("HLayer"), [](QPainter& p) { flip(p, false); }},
        {QStringLiteral("RotateLayer"), [](QPainter& p) { turn(p, true); }},
        {QStringLiteral("SizeLayer"), resize},
        {QStringLiteral("LReset"), target},
        {QStringLiteral("LayerOptions"), sliders},
        {QStringLiteral("LProp"), sliders},
        {QStringLiteral("MenuItem1"), help},
        {QStringLiteral("AboutItem"), info},
        {QStringLiteral("MenuItem7"), [](QPainter& p) { globe(p, QColor(59, 89, 152), QStringLiteral("f")); }},
        {QStringLiteral("MenuItem17"), [](QPainter& p) { globe(p, QColor(29, 161, 242), QStringLiteral("t")); }},
    };
    return table;
}

// Draws the picture only when a menu or button first shows it, at the size
// asked for, so that building the window costs no painting.
class DrawnIconEngine : public QIconEngine {
public:
    explicit DrawnIconEngine(Draw draw) : m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Goes through pixmap() so painting reuses the cache; the size of the rect picks the
        // entry.
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // Width in the high 32 bits, height shifted up by one, and bit 0 set for Disabled: a
        // disabled 16 by 16 icon gives (16 << 32) | 32 | 1. Every mode other than Disabled, and
        // every state, shares one entry.
        const quint64 key = (quint64(size.width()) << 32) | quint64(size.height()) << 1 | (mode == QIcon::Disabled);
        auto it = m_cache.find(key);
        if (it != m_cache.end())
            return *it;
        QPixmap pm(size);
        // Transparent fill, so only the drawing shows over the button.
        pm.fill(Qt::transparent);
        {
            // The painter lives in this block, so it has ended before the pixmap is stored and
            // returned.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps the 16-unit grid onto the asked size: 24 by 24 scales by 1.5, and a size that
            // is not square stretches the drawing.
            p.scale(size.width() / 16.0, size.height() / 16.0);
            if (mode == QIcon::Disabled)
                p.setOpacity(0.35);
            m_draw(p);
        }
        m_cache.insert(key, pm);
        return pm;
    }

    // The clone gets the same drawing but starts with an empty cache.
    QIconEngine* clone() const override { return new DrawnIconEngine(m_draw); }

private:
    Draw m_draw;
    QHash<quint64, QPixmap> m_cache;
};

QIcon drawnIcon(Draw draw) { return QIcon(new DrawnIconEngine(std::move(draw))); }

} // namespace

QIcon commandIcon(const QString& name)
{
    const auto it = drawers().constFind(name);
    // Names that are not in the table get a null icon.
    if (it == drawers().constEnd())
        return {};
    return drawnIcon(*it);
}

QIcon layerKindIcon(int kind)
{
    // Kinds 0, 1, 3, 4 and 5 have their own drawings; 2 and any other value get the plain picture.
    switch (kind) {
    case 0: return drawnIcon(trash);
    case 1: return drawnIcon([](QPainter& p) { letterT(p, kBlue); });
    case 3: return drawnIcon([](QPainter& p) { layers(p, kGreen); });
    case 4: return drawnIcon([](QPainter& p) { layers(p, kGold); });
    case 5:
        return drawnIcon([](QPainter& p) {
            // The plain picture with a gold frame drawn just outside it.
            picture(p);
            p.setPen(pen(kGold, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(1, 3, 14, 11));
        });
    default: return drawnIcon([](QPainter& p) { picture(p); });
    }
}

QIcon appIcon()
{
    // Uses its own colours rather than the shared palette: a blue rounded square with a white bar
    // and a gold square overlapping it.
    return drawnIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(29, 161, 242));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(2.5, 3, 11, 6), 1, 1);
        p.setBrush(kGold);
        p.drawRoundedRect(QRectF(5.5, 7, 5, 5), 1, 1);
    });
}

QIcon extensionIcon(Qt::Orientation orientation)
{
    return drawnIcon([orientation](QPainter& p) {
        if (orientation == Qt::Vertical) {
            // The same quarter turn as flip(), so the chevrons that point right in the horizontal
            // icon point down here.
            p.translate(16, 0);
            p.rotate(90);
        }
        p.setPen(pen(kInk, 1.3));
        p.setBrush(Qt::NoBrush);
        // Two chevrons side by side, at x = 4 and x = 8.5, each 3.5 units deep.
        for (const qreal x : {4.0, 8.5})
            p.drawPolyline(QPolygonF({QPointF(x, 4.5), QPointF(x + 3.5, 8), QPointF(x, 11.5)}));
    });
}

} // namespace corvane
