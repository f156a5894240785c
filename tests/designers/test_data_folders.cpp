#include "designers/data_folders.h"

#include "support/test_support.h"

#include <QDir>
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

TEST(DataFolders, UnwritableProgramFolderFallsBackToTheUsersFolder)
{
    QTemporaryDir dir;
    const QString blocked = dir.filePath("blocked"); // a file where the folder would be
    test::writeFile(blocked, "x");
    EXPECT_EQ(templatesFolderFor(blocked, dir.filePath("user")), dir.filePath("user/Templates"));
    EXPECT_TRUE(QFileInfo(dir.filePath("user/Templates")).isDir());
}
