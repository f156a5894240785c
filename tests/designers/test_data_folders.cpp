#include "designers/data_folders.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

TEST(DataFolders, BuildTreeKeepsEverythingBesideTheProgram)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(dataFolderFor(bin), bin);
    EXPECT_EQ(templatesFolderFor(bin, dir.filePath("user")), QDir(bin).filePath("Templates"));
    EXPECT_TRUE(QFileInfo(QDir(bin).filePath("Templates")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("user")));
}

TEST(DataFolders, InstalledProgramGivesTheUserACopyOfTheShippedTemplates)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("usr/bin");
    const QString data = dir.filePath("usr/share/corvane-t");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(data + "/Templates"));
    test::writeFile(data + "/Templates/Sample.cvt", "template");
    const QString user = dir.filePath("home/data");

    EXPECT_EQ(dataFolderFor(bin), data);
    const QString own = templatesFolderFor(bin, user);
    EXPECT_EQ(own, user + "/Templates");
    EXPECT_EQ(test::readFile(own + "/Sample.cvt"), "template");
    EXPECT_FALSE(QFileInfo::exists(bin + "/Templates"));

    // Copied once: what the user removes from their folder stays removed.
    ASSERT_TRUE(QFile::remove(own + "/Sample.cvt"));
    EXPECT_EQ(templatesFolderFor(bin, user), own);
    EXPECT_FALSE(QFileInfo::exists(own + "/Sample.cvt"));
}

TEST(DataFolders, TemplatesShippedLaterReachTheUsersFolderOnce)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("usr/bin");
    const QString data = dir.filePath("usr/share/corvane-t");
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(data + "/Templates"));
    test::writeFile(data + "/Templates/Sample.cvt", "template");
    const QString user = dir.filePath("home/data");
    // A folder of an older version: its own changed copy, no list of copies.
    ASSERT_TRUE(QDir().mkpath(user + "/Templates"));
    test::writeFile(user + "/Templates/Sample.cvt", "mine");
    test::writeFile(data + "/Templates/X Bokeh.cvt", "new");

    const QString own = templatesFolderFor(bin, user);
    EXPECT_EQ(test::readFile(own + "/Sample.cvt"), "mine"); // never overwritten
    EXPECT_EQ(test::readFile(own + "/X Bokeh.cvt"), "new");
    ASSERT_TRUE(QFile::remove(own + "/X Bokeh.cvt"));
    ASSERT_TRUE(QFile::remove(own + "/Sample.cvt"));
    templatesFolderFor(bin, user);
    EXPECT_FALSE(QFileInfo::exists(own + "/X Bokeh.cvt"));
    EXPECT_FALSE(QFileInfo::exists(own + "/Sample.cvt"));
}

TEST(DataFolders, UnwritableProgramFolderFallsBackToTheUsersFolder)
{
    QTemporaryDir dir;
    const QString blocked = dir.filePath("blocked"); // a file where the folder would be
    test::writeFile(blocked, "x");
    EXPECT_EQ(templatesFolderFor(blocked, dir.filePath("user")), dir.filePath("user/Templates"));
    EXPECT_TRUE(QFileInfo(dir.filePath("user/Templates")).isDir());
}

TEST(DataFolders, FirstRunMarkerIsTheUsersOnceInstalled)
{
    QTemporaryDir dir;
    const QString work = dir.filePath("work"), build = dir.filePath("build/bin"), bin = dir.filePath("usr/bin"),
                  shipped = dir.filePath("usr/share/corvane-t"), user = dir.filePath("home/data");
    for (const QString& f : {work, build, bin, shipped})
        ASSERT_TRUE(QDir().mkpath(f));
    test::writeFile(build + "/First Run", "");
    test::writeFile(shipped + "/First Run", "marker");

    // The build tree (or a copy of the program folder) keeps its marker beside the program.
    EXPECT_EQ(firstRunFolderFor(work, build, user), build);
    // A marker in the working folder comes first.
    test::writeFile(work + "/First Run", "");
    EXPECT_EQ(firstRunFolderFor(work, bin, user), work);
    ASSERT_TRUE(QFile::remove(work + "/First Run"));
    EXPECT_FALSE(QFileInfo::exists(user));

    // Installed: the user gets a copy, answered (renamed) there and never
    // delivered again; the shipped marker stays for the next user.
    EXPECT_EQ(firstRunFolderFor(work, bin, user), user);
    EXPECT_EQ(test::readFile(user + "/First Run"), "marker");
    ASSERT_TRUE(QFile::rename(user + "/First Run", user + "/First Run.old"));
    EXPECT_EQ(firstRunFolderFor(work, bin, user), user);
    EXPECT_FALSE(QFileInfo::exists(user + "/First Run"));
    EXPECT_TRUE(QFileInfo::exists(shipped + "/First Run"));

    // A program folder that is no writable folder counts as installed.
    const QString blocked = dir.filePath("blocked");
    test::writeFile(blocked, "x");
    EXPECT_EQ(firstRunFolderFor(work, blocked, dir.filePath("other")), dir.filePath("other"));
}
