/*
 * Checks that long work, resampling in bands and reading picture files, reports progress that
 * rises to a fixed total and throws WorkCancelled once the callback returns false, while giving
 * the same result as a run without a callback. Recorder supplies that callback and keeps every
 * report for the checks.
 */
#include "imaging/bitmap.h"
#include "imaging/resample.h"

#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace corvane;

namespace {

// Records what a piece of work reports and stops it at the report `stopAt` (1 = first; 0 never).
struct Recorder {
    std::vector<std::pair<qint64, qint64>> reports;
    size_t stopAt = 0;
    Progress progress()
    {
        // The lambda captures this, so the Recorder must outlive the work it is given to; it
        // returns false only when the report count reaches stopAt, which never happens for 0.
        return [this](qint64 done, qint64 total) {
            reports.emplace_back(done, total);
            return reports.size() != stopAt;
        };
    }
    // Needs at least two reports, a done count that never falls, one unchanging total, and a last
    // report where done equals total.
    void expectRisingToTheEnd() const
    {
        ASSERT_GE(reports.size(), 2u);
        for (size_t i = 1; i < reports.size(); ++i) {
            EXPECT_LE(reports[i - 1].first, reports[i].first);
            EXPECT_EQ(reports[i].second, reports.back().second);
        }
        EXPECT_EQ(reports.back().first, reports.back().second);
    }
};

} // namespace

TEST(LongWork, ResampleInBandsGivesThePixelsOfOneRun)
{
    const Bitmap src = test::coordinates(700, 530);
    for (const QSize to : {QSize(300, 611), QSize(1400, 130)}) {
        Recorder r;
        EXPECT_EQ(Resample(src, to.width(), to.height(), ResampleFilter::Mitchell, r.progress()),
                  ResampleMitchell(src, to.width(), to.height()));
        r.expectRisingToTheEnd();
        // Resampling counts in destination rows, so the 300 x 611 run ends at 611.
        EXPECT_EQ(r.reports.back().second, to.height());

        Recorder stop;
        stop.stopAt = 2;
        EXPECT_THROW(Resample(src, to.width(), to.height(), ResampleFilter::Mitchell, stop.progress()), WorkCancelled);
        // With stopAt 2, the first report continues and the second stops the work, so nothing is
        // reported after the throw.
        EXPECT_EQ(stop.reports.size(), 2u);
    }
}

TEST(LongWork, PictureFilesReportTheirReadingAndStopWhenAsked)
{
    QTemporaryDir dir;
    const Bitmap picture = test::coordinates(900, 600);
    for (const char* name : {"p.png", "p.bmp", "p.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(picture.save(path));
        Recorder r;
        EXPECT_EQ(Bitmap::load(path, nullptr, r.progress()), Bitmap::load(path));
        r.expectRisingToTheEnd();
        // Reading counts in file bytes, so the total is the file size.
        EXPECT_EQ(r.reports.back().second, QFileInfo(path).size());

        Recorder stop;
        stop.stopAt = 2;
        EXPECT_THROW(Bitmap::load(path, nullptr, stop.progress()), WorkCancelled);
        EXPECT_EQ(stop.reports.size(), 2u);
    }
    // A file that is no picture is still an error, not a cancel.
    QString error;
    Recorder r;
    // A missing file yields an empty picture and an error text, not WorkCancelled.
    EXPECT_TRUE(Bitmap::load(dir.filePath("missing.png"), &error, r.progress()).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
