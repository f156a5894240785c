/*
 * Drives the avatar cropping dialog through its buttons and simulated mouse events, and checks
 * where the loaded picture sits in the 120 x 120 preview and what the 73 x 73 avatar cut returns.
 * The fixture owns scripted prompts, the dialog and a temporary folder. picture() saves a bitmap
 * into that folder. load() queues the file as the next open-file answer and then clicks the load
 * button, so the answer must be queued before the click. panning() is true only when all four move
 * buttons and the scale box are enabled, which the tests take as the sign that a picture is
 * loaded.
 */
#include "designers/ui/avatar_box.h"

#include "ui/prompts.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The CRC of a PNG chunk.
uint32_t crc32(const QByteArray& bytes)
{
    // Standard reflected CRC-32 as PNG chunks use it: start with all bits set, feed each byte low
    // bit first and invert at the end. `0u - (c & 1u)` turns the low bit into an all-ones or
    // all-zero mask, so the polynomial is XORed in without a branch.
    uint32_t c = 0xFFFFFFFFu;
    for (char byte : bytes) {
        c ^= uint8_t(byte);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Builds a mouse event at a widget-local point and maps it to its global position. sendEvent
// delivers it synchronously, so the widget's handlers have run before the next assertion.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class AvatarBoxTest : public ::testing::Test {
protected:
    // Declared before the dialog, so the scripted prompts are built before it and destroyed after
    // it, because members are destroyed in reverse order.
    ScopedScriptedPrompts p;
    TAvatarBox box;
    QTemporaryDir dir;

    // Saves the bitmap in the temporary folder and returns its path. A failed save is recorded as
    // a test failure, but the path is still returned.
    QString picture(const Bitmap& b, const char* name = "p.png")
    {
        const QString file = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(b.save(file));
        return file;
    }
    void load(const QString& file)
    {
        // The open-file answer is queued first because clicking OKBtn1 asks for a file. With
        // nothing queued the prompt counts as cancelled, which the last step of
        // UnreadableFilesChangeNothing relies on.
        p.openFiles.push_back(file);
        box.OKBtn1->click();
    }
    bool panning() const
    {
        return box.MoveUp->isEnabled() && box.MoveLeft->isEnabled() && box.MoveRight->isEnabled() &&
               box.MoveDown->isEnabled() && box.ScaleBox->isEnabled();
    }
};

} // namespace

TEST_F(AvatarBoxTest, StartState)
{
    EXPECT_EQ(box.windowTitle(), "AvatarBox");
    EXPECT_EQ(box.Zone->size(), QSize(120, 120));
    EXPECT_EQ(box.Zone->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(box.Label1->text(), "Drag the image in a \nbox to cut desired area.");
    EXPECT_EQ(box.Label3->text(), "Scale to fit");
    EXPECT_FALSE(panning());
    EXPECT_TRUE(box.OKBtn->isEnabled());
    // OK before any picture: the light grey square.
    EXPECT_EQ(box.avatar(), Bitmap(73, 73, Pixel(220, 220, 220)));
    // The surface is what the preview draws. Pixel (2, 2) lies above and to the left of the square
    // placed at (24, 25), so it shows the background colour.
    EXPECT_EQ(box.surface().pixel(2, 2), Pixel(0, 148, 255));

    // Dragging does nothing before a picture is loaded.
    box.ZoneMouseDown(QPoint(50, 50));
    box.ZoneMouseMove(Qt::LeftButton, QPoint(60, 60));
    // The offset stays at its start value (24, 25) even after a 10 x 10 drag.
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(24, 25));
}

TEST_F(AvatarBoxTest, LoadPanDragAndToggle)
{
    const Bitmap source = test::coordinates(1000, 500);
    load(picture(source));
    EXPECT_TRUE(panning());
    // A 1000 x 500 picture is shown at 160 x 80, which keeps its 2:1 proportions.
    EXPECT_EQ(box.crop().shownPicture().size(), QSize(160, 80));
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(24, 25));

    box.MoveRight->click();
    box.MoveDown->click();
    box.MoveDown->click();
    box.MoveLeft->click();
    box.MoveUp->click();
    // Right, down, down, left and up cancel out except for one step down, so only y moves by one:
    // (24, 25) becomes (24, 26).
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(24, 26));

    // A real drag with the left button on the preview moves by exactly the distance.
    mouse(box.Zone, QEvent::MouseButtonPress, QPoint(40, 40), Qt::LeftButton, Qt::LeftButton);
    // Pressing at (40, 40) and moving to (45, 37) with the left button held shifts the offset by
    // (+5, -3), from (24, 26) to (29, 23).
    mouse(box.Zone, QEvent::MouseMove, QPoint(45, 37), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(29, 23));
    // Moving without the left button held does nothing.
    box.ZoneMouseMove(Qt::RightButton, QPoint(90, 90));
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(29, 23));
    // The avatar is always the 73 x 73 square at (24, 25) of the preview surface, wherever the
    // picture has been dragged.
    EXPECT_EQ(box.avatar(), box.surface().copy(QRect(24, 25, 73, 73)));

    // The label toggles the box, which puts the picture back at its computed place.
    mouse(box.Label3, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton);
    // A press followed by a release on the label acts as a click and toggles ScaleBox.
    mouse(box.Label3, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(box.ScaleBox->isChecked());
    EXPECT_EQ(box.crop().shownPicture().size(), QSize(73, 36)); // 36.5 to the even 36
    // Fitted to the 73 width, the 2:1 picture becomes 73 x 36. It is centred vertically: 25 + (73
    // - 36) / 2 = 25 + 18 = 43, with integer division. x stays at 24.
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(24, 43));
    box.MoveLeft->click();
    box.ScaleBox->setChecked(false);
    // Unchecking the box restores the computed place (24, 25) and discards the MoveLeft step made
    // while the picture was scaled.
    EXPECT_EQ(box.crop().pictureOffset(), QPoint(24, 25));
}

TEST_F(AvatarBoxTest, UnreadableFilesChangeNothing)
{
    load(picture(test::coordinates(100, 50)));
    // MoveRight takes the offset to (25, 25), which the failed loads below must leave as it is.
    box.MoveRight->click();
    const Bitmap before = box.avatar();

    const QString junk = dir.filePath("junk.png");
    test::writeFile(junk, "this is not a picture");
    // A PNG that claims 30000 x 30000 pixels: refused before any pixel memory is taken.
    QByteArray huge = test::readFile(picture(Bitmap(1, 1, Pixel(1, 2, 3)), "one.png"));
    // Bytes 16 to 23 of the file hold the IHDR width and height as big-endian 32-bit values, and
    // 0x7530 is 30000.
    huge[16] = 0, huge[17] = 0, huge[18] = char(0x75), huge[19] = char(0x30); // width 30000
    huge[20] = 0, huge[21] = 0, huge[22] = char(0x75), huge[23] = char(0x30); // height 30000
    // The chunk CRC covers the 4-byte type at offset 12 plus the 13 data bytes, 17 bytes in all,
    // and is stored big-endian at offsets 29 to 32. Rewriting it keeps the file valid, so the
    // refusal comes from the size and not from a checksum error.
    const uint32_t crc = crc32(huge.mid(12, 17));                            // "IHDR" and its data
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    const QString bomb = dir.filePath("bomb.png");
    test::writeFile(bomb, huge);

    // Each bad file must leave the avatar, the shown size and the offset as they were, and must
    // add one message.
    for (const QString& file : {junk, bomb}) {
        load(file);
        EXPECT_EQ(box.avatar(), before) << file.toStdString();
        EXPECT_EQ(box.crop().shownPicture().size(), QSize(100, 50));
        EXPECT_EQ(box.crop().pictureOffset(), QPoint(25, 25));
    }
    // There is one message per bad file: the first names the unreadable file and carries an error
    // icon, the second says the picture is too large.
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(p.messages[0].text.contains("junk.png"));
    EXPECT_TRUE(p.messages[1].text.contains("too large")) << p.messages[1].text.toStdString();

    // A cancelled file dialog changes nothing either.
    box.OKBtn1->click();
    EXPECT_EQ(box.avatar(), before);
}
