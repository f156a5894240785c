/*
 * Drives the command-line tool's pak subcommands (add, list, extract) end to end through runCli
 * and checks their exit code, standard output and error text. Each test works inside its own
 * QTemporaryDir, where packages, input files and extraction folders are created and then
 * inspected. The first test builds a package with two add calls and reads it back. The second runs
 * a table of bad invocations and damaged packages and then checks that nothing was written. The
 * third builds packages with TemplatePackage directly, to test how member names become file names
 * and that extraction refuses symbolic links.
 */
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
    // A name with a non-ASCII letter, an ampersand and double quotes checks that output quotes
    // names and that the listing keeps them unchanged.
    writeFile(dir.filePath("Caf\u00e9 & \"x\".png"), QByteArray(5, 'b'));
    writeFile(dir.filePath("info.xml"), QByteArray());

    // The package does not exist yet, so this call creates it. The first member's data starts at
    // offset 12, and each later member follows the previous one's data: 12 + 10 = 22, then 22 + 5
    // = 27.
    auto r = runCli({"pak", "add", pak, dir.filePath("Avatar.png"), dir.filePath("Caf\u00e9 & \"x\".png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added \"Avatar.png\" at offset 12 (10 bytes)")) << r.out.toStdString();
    // A second add appends to the existing package. info.xml is empty, so it is stored as 0 bytes
    // at offset 27.
    r = runCli({"pak", "add", pak, dir.filePath("info.xml")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("added \"info.xml\" at offset 27 (0 bytes)")) << r.out.toStdString();
    // 411 = 27 + 3 × 128, which is the 27 bytes up to the end of the last member's data plus 128
    // bytes for each of the three members.
    EXPECT_EQ(readFile(pak).size(), 411);

    r = runCli({"pak", "list", pak});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The whole listing is compared byte for byte: the member count, the column header, and one
    // row per member in the order they were added.
    EXPECT_EQ(r.out, pak + ": 3 members\n"
                           "    #     offset     length  name\n"
                           "    0         12         10  Avatar.png\n"
                           "    1         22          5  Caf\u00e9 & \"x\".png\n"
                           "    2         27          0  info.xml\n");

    const QString out = dir.filePath("out/sub");
    // A name given to extract matches regardless of case ("avatar.PNG" finds "Avatar.png"), and
    // the file is written under the stored name. The nested folder out/sub does not exist
    // beforehand and is created.
    r = runCli({"pak", "extract", pak, out, "avatar.PNG"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Avatar.png"});
    // With no names, every member is extracted. Avatar.png is already in the folder from the
    // previous call, and this still succeeds.
    r = runCli({"pak", "extract", pak, out});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(QDir(out).filePath("Avatar.png")), QByteArray(10, 'a'));
    EXPECT_EQ(readFile(QDir(out).filePath("Caf\u00e9 & \"x\".png")), QByteArray(5, 'b'));
    // An empty member still yields a file.
    EXPECT_TRUE(QFile::exists(QDir(out).filePath("info.xml")));
}

// Every case must fail with its exit code and mention its text on standard error. Afterwards the
// good package must be unchanged and no stray file may exist.
TEST(CliPak, ErrorsAreClearAndWriteNothing)
{
    QTemporaryDir dir;
    // pak is a valid package, bad has a wrong signature, and evil holds a member whose name
    // contains a folder part.
    const QString pak = dir.filePath("t.cvt"), bad = dir.filePath("bad.cvt"), evil = dir.filePath("evil.cvt");
    writeFile(dir.filePath("a.txt"), "abc");
    ASSERT_EQ(runCli({"pak", "add", pak, dir.filePath("a.txt")}).code, 0);
    const QByteArray before = readFile(pak);
    // "PACZ" followed by 8 zero bytes is reported as a compressed PAK file, both by list and by
    // add.
    writeFile(bad, QByteArray("PACZ") + QByteArray(8, '\0'));
    // A member named with a folder part, as a foreign tool could write it.
    QByteArray evilBytes = QByteArray("PACK") + QByteArray("\x0c\0\0\0\x80\0\0\0", 8);
    QByteArray name("../escape.txt");
    // The name is padded with zero bytes to a fixed 120 bytes.
    name.resize(120, '\0');
    evilBytes += name + QByteArray(8, '\0');
    writeFile(evil, evilBytes);

    // Exit code 2 marks a malformed command line, such as a missing or unknown subcommand or too
    // few arguments. Exit code 1 marks a failure on a file or package.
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
    // Among the failed adds is one whose first file exists and whose second is missing. The
    // package staying byte-identical shows that add checks all inputs before changing anything.
    EXPECT_EQ(readFile(pak), before);
    // Failed extractions must not even create their target folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    // The "../escape.txt" member must not land beside the target folder.
    EXPECT_FALSE(QFile::exists(dir.filePath("escape.txt")));
    // The four files are t.cvt, bad.cvt, evil.cvt and a.txt. Any temporary file left by a failed
    // write would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4); // no temporary files left
}

TEST(CliPak, ExtractGivesEveryMemberItsOwnFileAndNeverFollowsALink)
{
    QTemporaryDir dir;
    // Builds packages through TemplatePackage rather than the CLI, so that any byte string can be
    // stored as a member name. Returns the package's path.
    const auto package = [&](const QString& file, std::initializer_list<std::pair<QByteArray, QByteArray>> members) {
        TemplatePackage p;
        for (const auto& [name, data] : members)
            p.addMember(QByteArrayView(name), data);
        p.save(dir.filePath(file));
        return dir.filePath(file);
    };

    // Names that are not UTF-8 would read alike, names with control characters
    // would break lines and listings; they are renamed, and said so.
    const QString odd = package("odd.cvt", {{"\xFF.txt", "first"}, {"\xFE.txt", "second"}, {"100%.txt", "third"},
                                            {"a\nb\x7F\xC3\xA9.txt", "fourth"}});
    // Bytes that are not valid UTF-8, and control characters such as \n and \x7F, are written as %
    // followed by two hex digits. Valid UTF-8 (the é) is kept, and a literal "%" as in "100%.txt"
    // is left alone.
    auto r = runCli({"pak", "extract", odd, dir.filePath("odd")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // QDir::Name sorting makes the expected order fixed.
    EXPECT_EQ(QDir(dir.filePath("odd")).entryList(QDir::Files, QDir::Name),
              QStringList({"%FE.txt", "%FF.txt", "100%.txt", QStringLiteral("a%0Ab%7F\u00e9.txt")}));
    // A renamed member is reported with its byte count ("fourth" is 6 bytes) and the reason. The
    // original name is shown with \x escapes.
    EXPECT_TRUE(r.out.contains("extracted " + dir.filePath(QStringLiteral("odd/a%0Ab%7F\u00e9.txt")) +
                               QStringLiteral(" (6 bytes), renamed: the member name \"a\\x0Ab\\x7F\u00e9.txt\" holds "
                                              "control characters")))
        << r.out.toStdString();
    const auto listed = runCli({"pak", "list", odd});
    // list shows the same escaped form, so the listing stays one line per member.
    EXPECT_TRUE(listed.out.contains("\"a\\x0Ab\\x7F\u00e9.txt\"")) << listed.out.toStdString();
    EXPECT_EQ(readFile(dir.filePath("odd/%FF.txt")), "first");
    EXPECT_EQ(readFile(dir.filePath("odd/%FE.txt")), "second");
    EXPECT_TRUE(r.out.contains("extracted " + dir.filePath("odd/%FE.txt") +
                               " (6 bytes), renamed: the member name \"\\xFE.txt\" is not UTF-8 text"))
        << r.out.toStdString();

    // Refused before anything is written: the folder and what links point to stay as they were.
    writeFile(dir.filePath("secret.txt"), "mine");
    // Two links are prepared: one to an existing file whose content must survive, and one dangling
    // link whose target must not be created.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("links")));
    ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), dir.filePath("links/a.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere.txt"), dir.filePath("links/c.txt")));
    struct Case {
        const char* label;
        QString package, folder;
        const char* message;
    } cases[] = {
        {"same file twice", package("same.cvt", {{"b.txt", "b"}, {"%FF.txt", "x"}, {"\xFF.txt", "y"}}),
         dir.filePath("same"),
         "the members \"%FF.txt\" (entry 1) and \"\\xFF.txt\" (entry 2) would both be extracted as \"%FF.txt\""},
        {"link to a file", package("link.cvt", {{"b.txt", "b"}, {"a.txt", "evil"}}), dir.filePath("links"),
         "links/a.txt\" is a symbolic link; extracted files are not written through links"},
        {"dangling link", package("dangling.cvt", {{"b.txt", "b"}, {"c.txt", "evil"}}), dir.filePath("links"),
         "links/c.txt\" is a symbolic link"},
    };
    // b.txt is the first member in each package, so its absence after the call shows that the
    // whole extraction is refused before any member is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        r = runCli({"pak", "extract", c.package, c.folder});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(QDir(c.folder).filePath("b.txt")));
    }
    EXPECT_EQ(readFile(dir.filePath("secret.txt")), "mine");
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere.txt")));
    // QDir::System is included so the dangling link is counted too. Only the two links may be
    // there.
    EXPECT_EQ(QDir(dir.filePath("links")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(), 2);
}
