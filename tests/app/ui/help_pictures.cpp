// Makes the pictures of the help document from the program itself: the main
// window walked through the usual workflow. Not part of the normal test run:
//   CORVANE_HELP_PICTURES=data/help corvane_ui_tests --gtest_also_run_disabled_tests
//       --gtest_filter='HelpPictures.*'

#include "app/cover_commands.h"
#include "app/ui/main_form.h"
#include "app/ui/avatar_actions.h"
#include "app/ui/cover_actions.h"
#include "app/ui/insert_actions.h"
#include "app/ui/layer_actions.h"
#include "ui/prompts.h"
#include "app/ui/unsaved_box.h"
#include "app/ui/layer_box.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTemporaryDir>

#include <cmath>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Runs several rounds of event processing, because handling one event can post more (layout,
// repaint) that must be done before a grab.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// An ASSERT failure here ends only this helper; the calling test records the failure and goes on.
void shoot(QWidget* w, const QString& folder, const QString& name)
{
    settle();
    // Grabs the widget as it is painted, including any child dialog shown inside it.
    QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(folder).filePath(name))) << name.toStdString();
}

// A round badge with a star: something to put on the header.
Bitmap badge(int size)
{
    Bitmap b(size, size);
    QPainter p(&b.image());
    p.setRenderHint(QPainter::Antialiasing);
    // The pen width scales with the badge; for size 90 it is 5.625 pixels.
    p.setPen(QPen(Qt::white, size / 16.0));
    p.setBrush(QColor(230, 120, 30));
    p.drawEllipse(QRectF(size * 0.05, size * 0.05, size * 0.9, size * 0.9));
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Even points use the outer radius 0.4 and odd points the inner 0.18. The angle starts at
        // the top (π/2) and steps π/5, so ten points make a five-pointed star. For size 90, i = 0
        // gives r = 36 and the point (45, 9).
        const double r = (i % 2 ? 0.18 : 0.4) * size, a = M_PI / 2 + i * M_PI / 5;
        // The sine is subtracted because image y grows downward.
        const QPointF pt(size / 2.0 + r * std::cos(a), size / 2.0 - r * std::sin(a));
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.fillPath(star, Qt::white);
    return b;
}

// A simple landscape: sky, sun, two ranges of hills and a lake.
Bitmap landscape(int w, int h)
{
    // The sky fill below covers every pixel, so no uninitialised data of the new image remains.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(40, 90, 170));
    sky.setColorAt(1, QColor(250, 190, 120));
    p.fillRect(img.rect(), sky);
    // The sun fades to full transparency at 0.12 of the height, so it blends over the sky instead
    // of painting a disc.
    QRadialGradient sun(w * 0.72, h * 0.38, h * 0.12);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(1, QColor(255, 220, 150, 0));
    p.fillRect(img.rect(), sun);
    // Each ridge lies around base·h and is shaped by a product of sine and cosine. It is sampled
    // every 4 pixels, then closed along the bottom edge so it can be filled.
    auto hills = [&](double base, double amp, double freq, QColor c) {
        QPainterPath path(QPointF(0, h));
        for (int x = 0; x <= w; x += 4)
            path.lineTo(x, h * base - amp * h * std::sin(x * freq / w + base * 7) * std::cos(x * freq * 0.37 / w));
        path.lineTo(w, h);
        path.closeSubpath();
        p.fillPath(path, c);
    };
    // The far range is drawn first, so the nearer, lower range covers its foot.
    hills(0.62, 0.14, 9, QColor(70, 80, 120));
    hills(0.74, 0.08, 13, QColor(40, 90, 70));
    QLinearGradient lake(0, h * 0.85, 0, h);
    lake.setColorAt(0, QColor(90, 140, 190));
    lake.setColorAt(1, QColor(30, 60, 110));
    p.fillRect(QRectF(0, h * 0.86, w, h * 0.14), lake);
    // Ends the painter before the image is handed to Bitmap.
    p.end();
    return Bitmap(img);
}

} // namespace

TEST(HelpPictures, DISABLED_Workflow)
{
    const QString folder = qEnvironmentVariable("CORVANE_HELP_PICTURES");
    // The test refuses to run without an output folder, so it never writes pictures to an unknown
    // place.
    ASSERT_FALSE(folder.isEmpty()) << "set CORVANE_HELP_PICTURES to the output folder";
    QDir().mkpath(folder);
    QTemporaryDir dir;
    // The file pickers and dialogs below are answered from the queues on this object, not by a
    // person.
    ScopedScriptedPrompts p;
    TMainForm form;
    form.resize(800, 500);
    form.show();
    shoot(&form, folder, "start.png");

    const QString photo = dir.filePath("mountains.jpg");
    ASSERT_TRUE(landscape(1200, 700).save(photo));
    // The picker's answer is queued before the click that opens the picker.
    p.openFiles.push_back(photo);
    form.Cover->CoverBtnClick();
    form.Cover->ScaleCoverClick();
    shoot(&form, folder, "cover.png");

    const QString logo = dir.filePath("badge.png");
    ASSERT_TRUE(badge(90).save(logo));
    p.openFiles.push_back(logo);
    form.Insert->ImportLayerClick();
    form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Holding Ctrl while the left button moves drags the selected imported layer.
    form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(480, 200));
    shoot(&form, folder, "drag.png");
    // A move with no button held ends the drag, after the drag has been shot.
    form.ZoneMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(480, 200));

    // The dialog hook sets the opacity slider to 200, shows the dialog long enough to grab it,
    // then answers OK as a user would.
    p.dialogs.push_back([&](QDialog* d) {
        auto* box = static_cast<TLayerBox*>(d);
        box->ABar->setValue(200);
        d->show();
        shoot(d, folder, "properties.png");
        d->hide();
        return kModalOk;
    });
    form.Layers->LPropClick();

    // The badge under the avatar frame, then sliced into the avatar.
    form.document().DocumentLayers.setLayerOffset(1, QPoint(216, 37));
    // Clears the selection before slicing the avatar.
    form.selectEntry(-1);
    form.Avatar->ASliceClick();
    shoot(&form, folder, "avatar.png");

    // The title is set directly so the picture shows a neutral document name.
    form.UnsavedBox->DocumentTitle = QStringLiteral("Untitled");
    form.UnsavedBox->show();
    shoot(form.UnsavedBox, folder, "unsaved.png");
    form.UnsavedBox->hide();
    // Marks the history as saved, so the document counts as unmodified when the test ends.
    form.document().history().markSaved();
}
