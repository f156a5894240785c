/*
 * Checks the package format and its two front ends. TemplatePackage is built in memory, written
 * with toBytes or save, and parsed with fromBytes or load. TGLVfsPAK opens, extends and commits a
 * package file. A package is a 12-byte header ("PACK", then the directory offset and length as
 * little-endian 32-bit values), then member bytes, then 128-byte directory entries, each a
 * zero-padded 120-byte name plus the member's offset and length. The tests build expected bytes by
 * hand and also cover packages left in their file, streamed members and cancelled saves.
 */
#include "template/glvfs_pak.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readFile;
using corvane::test::writeFile;

namespace {

QByteArray le32(qint32 v)
{
    // Little-endian: 0x01020304 becomes bytes 04 03 02 01, and negative values keep their
    // two's-complement bits, so -1 gives four 0xFF bytes.
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((quint32(v) >> (8 * i)) & 0xFF);
    return b;
}

QByteArray entry(QByteArray name, qint32 offset, qint32 length)
{
    // Pads or cuts the name to the 120-byte field; offset and length follow, for 128 bytes in all.
    name.resize(120, '\0');
    return name + le32(offset) + le32(length);
}

// Turns the TemplateError that fromBytes throws into its message, so cases compare plain strings;
// "(no error)" marks data that parsed.
std::string errorOf(const QByteArray& data, const QString& name = QStringLiteral("t.cvt"))
{
    try {
        TemplatePackage::fromBytes(data, name);
    } catch (const TemplateError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

} // namespace

TEST(TemplatePackage, EmptyPackageIsJustTheHeader)
{
    // Directory offset 12 points just past the header and its length is 0, so the header alone is
    // a complete package.
    EXPECT_EQ(TemplatePackage().toBytes(), QByteArray("PACK") + le32(12) + le32(0));

    // An existing file of length 0 gets that header written into it.
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.cvt");
    writeFile(path, {});
    TGLVfsPAK pak;
    pak.OpenPackage(path, TGLVfsPAK::Mode::OpenExisting);
    EXPECT_TRUE(pak.IsOpen());
    EXPECT_EQ(pak.MemberCount(), 0);
    // Opening the empty file is expected to write the header to disk, not only to hold it in
    // memory.
    EXPECT_EQ(readFile(path), QByteArray("PACK") + le32(12) + le32(0));
}

TEST(TemplatePackage, MembersFollowEachOtherAndTheDirectoryComesLast)
{
    TemplatePackage p;
    p.addMember(QByteArrayView("A"), QByteArray(10, 'a'));
    p.addMember(QByteArrayView("B"), QByteArray(5, 'b'));
    p.addMember(QByteArrayView("C"), QByteArray());
    // A occupies bytes 12 to 22 and B bytes 22 to 27, and C is empty at 27. The directory
    // therefore starts at 27 and takes 3 × 128 = 384 bytes, for 411 in all.
    const QByteArray expected = QByteArray("PACK") + le32(27) + le32(384) + QByteArray(10, 'a') + QByteArray(5, 'b') +
                                entry("A", 12, 10) + entry("B", 22, 5) + entry("C", 27, 0);
    const QByteArray bytes = p.toBytes();
    ASSERT_EQ(bytes.size(), 411);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(p.size(), 411);

    QTemporaryDir dir;
    const QString path = dir.filePath("abc.cvt");
    TGLVfsPAK pak;
    // Written through the file front end, the same members must give identical bytes.
    pak.OpenPackage(path, TGLVfsPAK::Mode::CreateNew);
    pak.AddMember(QStringLiteral("A"), QByteArray(10, 'a'));
    pak.AddMember(QStringLiteral("B"), QByteArray(5, 'b'));
    pak.AddMember(QStringLiteral("C"), QByteArray());
    pak.CommitPackage();
    EXPECT_EQ(readFile(path), expected);

    TGLVfsPAK again;
    again.OpenPackage(path, TGLVfsPAK::Mode::OpenExisting);
    ASSERT_EQ(again.MemberCount(), 3);
    EXPECT_EQ(again.ReadMemberAt(1), QByteArray(5, 'b'));
    ASSERT_TRUE(again.ReadMember(QStringLiteral("C")).has_value());
    EXPECT_TRUE(again.ReadMember(QStringLiteral("C"))->isEmpty());
    EXPECT_FALSE(again.ReadMember(QStringLiteral("D")).has_value());
    // Index 3 is one past the last member, and reading it throws instead of giving nothing.
    EXPECT_THROW(again.ReadMemberAt(3), TemplateError);
    // Serialising the package that was read reproduces the file exactly.
    EXPECT_EQ(again.Package()->toBytes(), expected); // read and written back byte for byte
    again.CloseAllPackages();
    // After CloseAllPackages no member is found.
    EXPECT_FALSE(again.HasMember(QStringLiteral("A")));
}

TEST(TemplatePackage, NamesLoseTheirFolderAndAreFoundInAnyCaseFirstEntryFirst)
{
    TemplatePackage p;
    // Both backslash and slash count as folder separators, so only Avatar.png is kept.
    p.addMember(QStringLiteral("C:\\work\\dir/Avatar.png"), QByteArray("first"));
    p.addMember(QStringLiteral("AVATAR.PNG"), QByteArray("second"));
    p.addMember(QStringLiteral("Caf\u00e9 \"&\".png"), QByteArray("utf8"));
    EXPECT_EQ(p.entry(0).name, QByteArray("Avatar.png"));
    // Lookup ignores case and the first matching entry wins, so the second entry, which differs
    // only in case, is stored but never returned by name.
    EXPECT_EQ(p.member(QStringLiteral("avatar.png")), QByteArray("first"));
    // The lookup name is compared whole; its folder part is not stripped.
    EXPECT_FALSE(p.hasMember(QStringLiteral("dir/Avatar.png")));
    // Stored as UTF-8, where é takes two bytes.
    EXPECT_EQ(p.entry(2).name, QByteArray("Caf\xC3\xA9 \"&\".png"));
    // Case folding applies beyond ASCII, and the quotes and ampersand are kept as they are.
    EXPECT_EQ(p.member(QStringLiteral("caf\u00e9 \"&\".PNG")), QByteArray("utf8"));

    const TemplatePackage back = TemplatePackage::fromBytes(p.toBytes(), QStringLiteral("t.cvt"));
    ASSERT_EQ(back.memberCount(), 3);
    EXPECT_EQ(back.entry(1).name, QByteArray("AVATAR.PNG"));
    // A byte-array name is looked up the same way after a round trip.
    EXPECT_EQ(back.member(QByteArrayView("Avatar.png")), QByteArray("first"));

    // 119 bytes fit the name field with its zero; 120 do not.
    p.addMember(QByteArray(119, 'n'), QByteArray());
    EXPECT_THROW(p.addMember(QByteArray(120, 'n'), QByteArray()), TemplateError);
    // A name with an embedded zero byte would be cut short at its terminator, so it is refused.
    EXPECT_THROW(p.addMember(QByteArray("a\0b", 3), QByteArray()), TemplateError);
    // Refused additions add nothing, so only the 119-byte name raised the count from 3 to 4.
    EXPECT_EQ(p.memberCount(), 4);
}

TEST(TemplatePackage, DamagedFilesAreRefusedWithClearMessages)
{
    // The valid reference has a 12-byte header and 3 data bytes, so the directory sits at 15 and
    // the file is 15 + 128 = 143 bytes.
    const QByteArray one = QByteArray("PACK") + le32(15) + le32(128) + "abc" + entry("a", 12, 3);
    ASSERT_EQ(errorOf(one), "(no error)");
    QByteArray noZero = one;
    // Overwrites the whole 120-byte name field of the only entry, leaving it without a terminating
    // zero.
    noZero.replace(15, 120, QByteArray(120, 'x'));
    QByteArray compressed = one;
    // Only the fourth signature byte differs, and the reader reports this as a compressed package,
    // not as a foreign file.
    compressed[3] = 'Z';

    // Each case pairs damaged bytes with the exact expected message, prefixed by the name given to
    // fromBytes; the label identifies the failing case in the output.
    struct Case {
        const char* label;
        QByteArray data;
        std::string message;
    } cases[] = {
        {"truncated header", QByteArray("PACK") + le32(12), "t.cvt - The package is damaged: the header is truncated (8 of 12 bytes)"},
        {"header start only", "PA", "t.cvt - The package is damaged: the header is truncated (2 of 12 bytes)"},
        {"compressed", compressed, "t.cvt - This is a compressed PAK file. This version of software does not support Compressed Pak files."},
        {"unknown signature", QByteArray("ZIP!") + le32(12) + le32(0), "t.cvt - This is not PAK file"},
        {"short foreign file", "GIF", "t.cvt - This is not PAK file"},
        {"signature with zero", QByteArray("PAC\0", 4) + le32(12) + le32(0), "t.cvt - This is not PAK file"},
        {"truncated directory", one.left(one.size() - 1),
         "t.cvt - The package is damaged: the directory (offset 15, 128 bytes) lies beyond the end of the file (142 bytes)"},
        {"truncated member", QByteArray("PACK") + le32(12) + le32(128) + entry("a", 140, 4) + "abc",
         "t.cvt - The package is damaged: the member \"a\" (offset 140, 4 bytes) lies beyond the end of the file (143 bytes)"},
        {"negative member offset", QByteArray("PACK") + le32(15) + le32(128) + "abc" + entry("a", -1, 3),
         "t.cvt - The package is damaged: the member \"a\" (offset -1, 3 bytes) lies beyond the end of the file (143 bytes)"},
        {"negative member length", QByteArray("PACK") + le32(15) + le32(128) + "abc" + entry("a", 12, -3),
         "t.cvt - The package is damaged: the member \"a\" (offset 12, -3 bytes) lies beyond the end of the file (143 bytes)"},
        {"member offset beyond the end", QByteArray("PACK") + le32(15) + le32(128) + "abc" + entry("a", 0x7FFFFFF0, 0x20),
         "t.cvt - The package is damaged: the member \"a\" (offset 2147483632, 32 bytes) lies beyond the end of the file (143 bytes)"},
        {"negative directory offset", QByteArray("PACK") + le32(-128) + le32(128) + entry("a", 12, 0),
         "t.cvt - The package is damaged: the directory offset -128 lies inside the header"},
        {"directory offset beyond the end", QByteArray("PACK") + le32(500) + le32(0),
         "t.cvt - The package is damaged: the directory (offset 500, 0 bytes) lies beyond the end of the file (12 bytes)"},
        {"directory length not a multiple of 128", QByteArray("PACK") + le32(12) + le32(100) + QByteArray(100, '\0'),
         "t.cvt - The package is damaged: the directory length 100 is not a multiple of 128"},
        {"negative directory length", QByteArray("PACK") + le32(12) + le32(-128),
         "t.cvt - The package is damaged: the directory length -128 is not a multiple of 128"},
        {"absurd directory length", QByteArray("PACK") + le32(12) + le32(0x7FFFFF80),
         "t.cvt - The package is damaged: the directory (offset 12, 2147483520 bytes) lies beyond the end of the file (12 bytes)"},
        {"name without zero", noZero,
         "t.cvt - The package is damaged: the name of directory entry 0 has no terminating zero byte"},
    };
    // EXPECT_EQ does not stop the loop, so every case is checked even after one fails.
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.data), c.message) << c.label;
}

TEST(TemplatePackage, FailedOpenLeavesNoPackageAndTheFileUntouched)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.cvt"), bad = dir.filePath("bad.cvt");
    TemplatePackage p;
    p.addMember(QStringLiteral("Avatar.png"), QByteArray("x"));
    p.save(good);
    // Its signature is read as a compressed package, so opening it fails with that message.
    const QByteArray badBytes = QByteArray("PACZ") + le32(12) + le32(0);
    writeFile(bad, badBytes);

    TGLVfsPAK pak;
    // A good package is opened first to show that the failed open below discards it.
    pak.OpenPackage(good, TGLVfsPAK::Mode::OpenExisting);
    ASSERT_TRUE(pak.HasMember(QStringLiteral("avatar.png")));
    try {
        pak.OpenPackage(bad, TGLVfsPAK::Mode::OpenExisting);
        FAIL() << "no error";
    } catch (const TemplateError& e) {
        EXPECT_TRUE(e.message().startsWith(bad + " - This is a compressed PAK file.")) << e.what();
    }
    // The failed open leaves the object closed, with no member of the earlier package reachable
    // and the bad file's bytes unchanged on disk.
    EXPECT_FALSE(pak.IsOpen());
    EXPECT_FALSE(pak.HasMember(QStringLiteral("Avatar.png")));
    EXPECT_FALSE(pak.ReadMember(QStringLiteral("Avatar.png")).has_value());
    EXPECT_EQ(readFile(bad), badBytes);
    EXPECT_THROW(pak.OpenPackage(dir.filePath("missing.cvt"), TGLVfsPAK::Mode::OpenExisting), TemplateError);
    // AddMember without an open package throws instead of creating one.
    EXPECT_THROW(pak.AddMember(QStringLiteral("x"), QByteArray()), TemplateError);

    // A save that cannot be written throws and leaves nothing behind.
    EXPECT_THROW(p.save(dir.filePath("no/such/folder/x.cvt")), TemplateError);
    // Not even the first missing folder is created.
    EXPECT_FALSE(QFile::exists(dir.filePath("no")));
}

TEST(TemplatePackage, AppendingToAReadPackageKeepsItsMembers)
{
    // A package whose directory does not come last (written by another tool).
    const QByteArray odd = QByteArray("PACK") + le32(12) + le32(128) + entry("a", 140, 3) + "abc";
    TemplatePackage p = TemplatePackage::fromBytes(odd, QStringLiteral("odd.cvt"));
    EXPECT_EQ(p.member(QByteArrayView("a")), QByteArray("abc"));
    EXPECT_EQ(p.entry(0).offset, 140);
    p.addMember(QByteArrayView("b"), QByteArray("de"));
    // Writing again puts the data first: a at 12, b at 15, and the directory at 17 with 2 × 128 =
    // 256 bytes.
    const QByteArray expected = QByteArray("PACK") + le32(17) + le32(256) + "abcde" + entry("a", 12, 3) + entry("b", 15, 2);
    EXPECT_EQ(p.toBytes(), expected);
    // toBytes updates the stored offsets to where the members now lie.
    EXPECT_EQ(p.entry(0).offset, 12);
    EXPECT_EQ(p.entry(1).offset, 15);

    QTemporaryDir dir;
    const QString path = dir.filePath("t.cvt");
    p.save(path);
    TGLVfsPAK pak;
    pak.OpenPackage(path, TGLVfsPAK::Mode::OpenExisting);
    pak.AddMember(QStringLiteral("c"), QByteArray("f"));
    // Committing one more member moves the directory to 18 and lengthens it to 384.
    pak.CommitPackage();
    EXPECT_EQ(readFile(path), QByteArray("PACK") + le32(18) + le32(384) + "abcdef" + entry("a", 12, 3) +
                                  entry("b", 15, 2) + entry("c", 17, 1));
}

TEST(TemplatePackage, MembersLeftInTheFileAreReadAgainOnlyWhileItIsUnchanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cvt");
    TemplatePackage made;
    made.addMember(QByteArrayView("a"), QByteArray("abc"));
    made.addMember(QByteArrayView("b"), QByteArray("de"));
    made.save(path);
    const QByteArray bytes = readFile(path);
    // Here leaveInFile is applied to a package built in memory, which is valid because the file
    // was just written from it.
    made.leaveInFile(path); // made in memory, just saved
    ASSERT_TRUE(made.isLeftInFile());
    EXPECT_EQ(made.member(QByteArrayView("a")), QByteArray("abc"));
    EXPECT_EQ(made.toBytes(), bytes);

    TemplatePackage p = TemplatePackage::load(path);
    p.leaveInFile(path);
    ASSERT_TRUE(p.isLeftInFile());
    EXPECT_EQ(p.member(QByteArrayView("b")), QByteArray("de"));
    // A left-in-file package is expected to throw from memberView, while member still reads
    // through the file.
    EXPECT_THROW(p.memberView(0), TemplateError);
    // Added members stay in memory; written out, everything comes back.
    p.addMember(QByteArrayView("c"), QByteArray("f"));
    const QString copy = dir.filePath("copy.cvt");
    p.save(copy);
    EXPECT_EQ(TemplatePackage::load(copy).member(QByteArrayView("a")), QByteArray("abc"));
    // One added data byte plus one 128-byte directory entry.
    EXPECT_EQ(readFile(copy).size(), bytes.size() + 1 + 128);

    // Changed on disk (other length; same length but later): no longer read.
    for (const QByteArray& changed : {bytes + "x", QByteArray(bytes).replace("abc", "xyz")}) {
        TemplatePackage q = TemplatePackage::load(path);
        q.leaveInFile(path);
        const QDateTime before = QFileInfo(path).lastModified();
        writeFile(path, changed);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Pushed 2 s ahead so the change is seen even where file times are coarse and the write
        // landed in the same tick.
        ASSERT_TRUE(file.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime));
        file.close();
        // Once the file differs, reads by name give nothing and reads by index throw, instead of
        // returning the new bytes.
        EXPECT_EQ(q.member(QByteArrayView("a")), std::nullopt);
        EXPECT_THROW(q.memberAt(1), TemplateError);
        EXPECT_EQ(q.member(QByteArrayView("c")), std::nullopt);
        // Restores the original bytes for the next variant.
        writeFile(path, bytes);
    }
}

TEST(TemplatePackage, MembersLeftInAFileSurviveASaveThatReplacesIt)
{
    // The history may still hold the package a template was opened as when
    // the user saves over that template: its members must stay readable.
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cvt");
    TemplatePackage first;
    first.addMember(QByteArrayView("Cover.png"), QByteArray("old cover"));
    first.save(path);
    TemplatePackage opened = TemplatePackage::load(path);
    opened.leaveInFile(path);
    ASSERT_TRUE(opened.isLeftInFile());

    TemplatePackage second;
    second.addMember(QByteArrayView("Cover.png"), QByteArray("a new, longer cover"));
    second.save(path);
    EXPECT_EQ(TemplatePackage::load(path).member(QByteArrayView("Cover.png")), QByteArray("a new, longer cover"));
    // The opened package still reads its old member after the file was replaced with longer
    // content.
    EXPECT_EQ(opened.member(QByteArrayView("Cover.png")), QByteArray("old cover"));
    // And it can itself be saved over the same name again.
    opened.save(path);
    EXPECT_EQ(TemplatePackage::load(path).member(QByteArrayView("Cover.png")), QByteArray("old cover"));
}

// Members made as the file is written land where they would lie had they
// been added in memory, whatever length was guessed for them; the package is
// then left in the file like any other. A stop asked for while one is made
// keeps the previous file.
TEST(TemplatePackage, StreamedMembersAreWrittenAsMadeAndStopWhenTold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.cvt");
    // Three full save pieces plus 5 bytes, so writing this member crosses piece boundaries.
    const QByteArray big(3 * int(TemplatePackage::kSavePiece) + 5, 'x');
    const auto pieces = [](QByteArray bytes) {
        // Each producer feeds its bytes to the sink in 1000-byte slices; before each slice it asks
        // keepGoing and throws WorkCancelled when told to stop.
        return [bytes](const TemplatePackage::Sink& sink, const std::function<bool()>& keepGoing) {
            for (qsizetype at = 0; at < bytes.size(); at += 1000) {
                if (!keepGoing())
                    throw WorkCancelled();
                sink(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1000, bytes.size() - at)));
            }
        };
    };
    TemplatePackage plain;
    plain.addMember(QByteArrayView("a"), QByteArray("abc"));
    plain.addMember(QByteArrayView("big"), big);
    plain.addMember(QByteArrayView("c"), QByteArray("de"));
    // The guessed length is too small (0, 10) or twice too big, and the written bytes must not
    // depend on it.
    for (const qint64 guess : {qint64(0), qint64(10), qint64(big.size()) * 2}) {
        SCOPED_TRACE(guess);
        TemplatePackage p;
        p.addMember(QByteArrayView("a"), QByteArray("abc"));
        p.addStreamedMember(QByteArrayView("big"), pieces(big), guess);
        p.addStreamedMember(QByteArrayView("c"), pieces("de"), guess);
        // A streamed package serialises to the same bytes as one whose members were added whole.
        EXPECT_EQ(p.toBytes(), plain.toBytes());
        p.save(path);
        EXPECT_EQ(readFile(path), plain.toBytes());
        EXPECT_EQ(p.size(), plain.size());
        p.leaveInFile(path);
        ASSERT_TRUE(p.isLeftInFile());
        // After leaveInFile the streamed members are read back from the file.
        EXPECT_EQ(p.member(QByteArrayView("big")), big);
        EXPECT_EQ(p.member(QByteArrayView("c")), QByteArray("de"));
    }

    const QByteArray previous = readFile(path);
    TemplatePackage stopped;
    // One byte longer than big, so a completed save would differ from the previous file.
    stopped.addStreamedMember(QByteArrayView("big"), pieces(big + "y"), 0);
    int asked = 0;
    // The progress callback allows two calls and refuses the third, which is expected to surface
    // from save as WorkCancelled.
    EXPECT_THROW(stopped.save(path, [&](qint64, qint64) { return ++asked < 3; }), WorkCancelled);
    // The earlier file stays exactly as it was.
    EXPECT_EQ(readFile(path), previous);
    // Hidden files are listed too, so a temporary file left behind by the stopped save would show
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.cvt"});
}
