#include "imaging/bitmap.h"

#include "support/test_support.h"

#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

// Large pictures are read into memory of our own; the pixels are exactly
// what Qt's reader gives by itself, opaque or not, whatever the file kind.
TEST(Bitmap, LargePicturesLoadAsQtReadsThem)
{
    QTemporaryDir dir;
    const Bitmap opaque = test::photoLike(1450, 1450, 2);
    const Bitmap translucent = test::photoLike(1450, 1450, 3, 140);
    const struct {
        const Bitmap* picture;
        const char* name;
    } cases[] = {{&opaque, "a.jpg"}, {&opaque, "b.png"}, {&translucent, "c.png"}, {&opaque, "d.bmp"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.picture->save(path)) << c.name;
        QString error;
        const Bitmap loaded = Bitmap::load(path, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(loaded.image().format(), QImage::Format_ARGB32) << c.name;
        EXPECT_TRUE(loaded == Bitmap(QImageReader(path).read())) << c.name;
        if (QString::fromLatin1(c.name).endsWith(QLatin1String("png")))
            EXPECT_TRUE(loaded == *c.picture) << c.name;
    }
}
