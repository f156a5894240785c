#include "support/test_support.h"

#include "template/glvfs_pak.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readFile;
using corvane::test::runCli;
using corvane::test::writeFile;

TEST(CliPak, AddListAndExtract)
{
    QTemporaryDir dir;
    const QString pak = dir.filePath("t.cvt");
    writeFile(dir.filePath("Avatar.png"), QByteArray(10, 'a'));
    writeFile(dir.filePath("Caf\u00e9 & \"x\".png"), QByteArray(5, 'b'));
    writeFile(dir.filePath("info.xml"), QByteArray());

    auto r = runCli({"pak", "add", pak, dir.filePath("Avatar.png"), dir.filePath("Caf\u00e9 & \"x\".png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added \"Avatar.png\" at offset 12 (10 bytes)")) << r.out.toStdString();
    r = runCli({"pak", "add", pak, dir.filePath("info.xml")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added \"info.xml\" at offset 27 (0 bytes)")) << r.out.toStdString();
    EXPECT_EQ(readFile(pak).size(), 411);

    r = runCli({"pak", "list", pak});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, pak + ": 3 members\n"
                           "    #     offset     length  name\n"
                           "    0         12         10  Avatar.png\n"
                           "    1         22          5  Caf\u00e9 & \"x\".png\n"
                           "    2         27          0  info.xml\n");

    const QString out = dir.filePath("out/sub");
    r = runCli({"pak", "extract", pak, out, "avatar.PNG"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Avatar.png"});
    r = runCli({"pak", "extract", pak, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(QDir(out).filePath("Avatar.png")), QByteArray(10, 'a'));
    EXPECT_EQ(readFile(QDir(out).filePath("Caf\u00e9 & \"x\".png")), QByteArray(5, 'b'));
    EXPECT_TRUE(QFile::exists(QDir(out).filePath("info.xml")));
}

TEST(CliPak, ErrorsAreClearAndWriteNothing)
{
    QTemporaryDir dir;
    const QString pak = dir.filePath("t.cvt"), bad = dir.filePath("bad.cvt"), evil = dir.filePath("evil.cvt");
    writeFile(dir.filePath("a.txt"), "abc");
    ASSERT_EQ(runCli({"pak", "add", pak, dir.filePath("a.txt")}).code, 0);
    const QByteArray before = readFile(pak);
    writeFile(bad, QByteArray("PACZ") + QByteArray(8, '\0'));
    // A member named with a folder part, as a foreign tool could write it.
    QByteArray evilBytes = QByteArray("PACK") + QByteArray("\x0c\0\0\0\x80\0\0\0", 8);
    QByteArray name("../escape.txt");
    name.resize(120, '\0');
    evilBytes += name + QByteArray(8, '\0');
    writeFile(evil, evilBytes);

    struct Case {
        QStringList args;
        int code;
        QString mentions;
    } cases[] = {
        {{"pak"}, 2, "list, extract or add"},
        {{"pak", "rename", pak}, 2, "rename"},
        {{"pak", "list"}, 2, "one package"},
        {{"pak", "extract", pak}, 2, "folder"},
        {{"pak", "add", pak}, 2, "at least one file"},
        {{"pak", "list", dir.filePath("missing.cvt")}, 1, "missing.cvt"},
        {{"pak", "list", bad}, 1, bad + " - This is a compressed PAK file."},
        {{"pak", "list", dir.filePath("a.txt")}, 1, dir.filePath("a.txt") + " - This is not PAK file"},
        {{"pak", "extract", pak, dir.filePath("x"), "nope.png"}, 1, "has no member \"nope.png\""},
        {{"pak", "extract", evil, dir.filePath("x")}, 1, "\"../escape.txt\" is not a plain file name"},
        {{"pak", "add", pak, dir.filePath("a.txt"), dir.filePath("missing.txt")}, 1, "missing.txt"},
        {{"pak", "add", pak, dir.path()}, 1, "a folder"},
        {{"pak", "add", bad, dir.filePath("a.txt")}, 1, "compressed"},
    };
    for (const Case& c : cases) {
        const auto r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.mentions)) << r.err.toStdString();
    }
    EXPECT_EQ(readFile(pak), before);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.txt")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no temporary files left
}
