/*
 * Reads, checks, edits and writes the template package container, and keeps one current package
 * for the program. fromBytes parses a whole byte array into Entry records, plus a parallel Member
 * list saying where each member's bytes lie: an offset into the kept bytes, bytes owned in memory,
 * or a producer called at write time. load feeds a file to fromBytes, and leaveInFile can swap the
 * kept bytes for an open handle from which bytesOf reads members back under a lock. addMember and
 * addStreamedMember append after m_dataEnd, while toBytes and save write the header, the members
 * in directory order and then the directory.
 */
#include "template/glvfs_pak.h"
#include "template/member_names.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

#include <algorithm>
#include <cstring>
#include <limits>

namespace corvane {

namespace {

constexpr char kSignature[4] = {'P', 'A', 'C', 'K'};
// The cap is the largest signed 32-bit value, because every offset and length stored in the header
// and directory is a qint32; load, checkedName and save all test against it.
constexpr qint64 kMaxPackageSize = std::numeric_limits<qint32>::max();

// Going through unsigned char stops bytes of 0x80 or more from sign-extending; bytes 0C 00 00 00
// give 12, and FF FF FF FF give -1 after the final cast.
qint32 readLE32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return qint32(quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24));
}

// Inverse of readLE32: the lowest byte comes first, and a negative value keeps its
// two's-complement bits.
void writeLE32(char* p, qint32 v)
{
    const auto u = quint32(v);
    p[0] = char(u & 0xFF);
    p[1] = char((u >> 8) & 0xFF);
    p[2] = char((u >> 16) & 0xFF);
    p[3] = char((u >> 24) & 0xFF);
}

QString shownName(QByteArrayView name)
{
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(name));
}

// Every structural error of a read package goes through here, so its message starts with the file
// name.
[[noreturn]] void damaged(const QString& fileName, const QString& what)
{
    throw TemplateError(QStringLiteral("%1 - The package is damaged: %2").arg(fileName, what));
}

// The buffer is zero-filled before the signature and the two fields at 4 and 8 are put in, so no
// byte is left unset.
QByteArray headerBytes(qint32 directoryOffset, qint32 directoryLength)
{
    QByteArray h(TemplatePackage::kHeaderSize, '\0');
    std::memcpy(h.data(), kSignature, 4);
    writeLE32(h.data() + 4, directoryOffset);
    writeLE32(h.data() + 8, directoryLength);
    return h;
}

} // namespace

// Checks run in order (signature, header size, directory, then each entry), and the first failure
// throws. Members are not copied: each Member keeps only its offset, and data is moved into m_file
// after every check has passed.
TemplatePackage TemplatePackage::fromBytes(QByteArray data, const QString& fileName)
{
    TemplatePackage p;
    if (data.isEmpty())
        return p;
    const qint64 size = data.size();
    const char* d = data.constData();
    // The signature is the text up to its first zero byte, at most four bytes;
    // a file too short to hold it is truncated only if it could still be "PACK".
    qsizetype signatureLength = 0;
    while (signatureLength < qMin<qsizetype>(4, size) && d[signatureLength] != '\0')
        ++signatureLength;
    const QByteArrayView signature(d, signatureLength);
    if (size >= 4 && signature == QByteArrayView("PACZ"))
        throw TemplateError(fileName + QStringLiteral(" - This is a compressed PAK file. This version of software does not "
                                                      "support Compressed Pak files."));
    // A file shorter than four bytes is a candidate only if its whole content begins "PACK": "PA"
    // gets past this and fails as a truncated header, while "PX" is not a PAK file.
    if (size >= 4 ? signature != QByteArrayView("PACK") : !QByteArrayView("PACK").startsWith(QByteArrayView(data)))
        throw TemplateError(fileName + QStringLiteral(" - This is not PAK file"));
    if (size < kHeaderSize)
        damaged(fileName, QStringLiteral("the header is truncated (%1 of %2 bytes)").arg(size).arg(kHeaderSize));

    // These are read as signed values and widened, so a field with its top bit set is negative and
    // is caught below.
    const qint64 dirOffset = readLE32(d + 4);
    const qint64 dirLength = readLE32(d + 8);
    // A length of 256 holds two entries; 200 is rejected.
    if (dirLength < 0 || dirLength % kEntrySize != 0)
        damaged(fileName, QStringLiteral("the directory length %1 is not a multiple of %2").arg(dirLength).arg(kEntrySize));
    // This also rejects negative offsets.
    if (dirOffset < kHeaderSize)
        damaged(fileName, QStringLiteral("the directory offset %1 lies inside the header").arg(dirOffset));
    // Both values are at most 2^31-1, so the qint64 sum cannot overflow.
    if (dirOffset + dirLength > size)
        damaged(fileName, QStringLiteral("the directory (offset %1, %2 bytes) lies beyond the end of the file (%3 bytes)")
                              .arg(dirOffset)
                              .arg(dirLength)
                              .arg(size));

    const qint64 count = dirLength / kEntrySize;
    p.m_entries.reserve(size_t(count));
    p.m_members.reserve(size_t(count));
    // expected is where the next member would start if the members were packed back to back from
    // offset 12.
    qint64 expected = kHeaderSize;
    // This stays true only while each member starts at expected. For example, members of 10 and 5
    // bytes at offsets 12 and 22 keep it.
    bool canonical = true;
    for (qint64 i = 0; i < count; ++i) {
        const char* e = d + dirOffset + i * kEntrySize;
        // The name is cut at its first zero, so any bytes after that zero in the 120-byte field
        // are ignored.
        const void* zero = std::memchr(e, 0, kNameFieldSize);
        if (!zero)
            damaged(fileName, QStringLiteral("the name of directory entry %1 has no terminating zero byte").arg(i));
        Entry entry;
        entry.name = QByteArray(e, static_cast<const char*>(zero) - e);
        entry.offset = readLE32(e + kNameFieldSize);
        entry.length = readLE32(e + kNameFieldSize + 4);
        // The offset is widened before the add so the sum cannot wrap. A zero-length member whose
        // offset equals the file size is accepted.
        if (entry.offset < 0 || entry.length < 0 || qint64(entry.offset) + entry.length > size)
            damaged(fileName, QStringLiteral("the member %1 (offset %2, %3 bytes) lies beyond the end of the file (%4 bytes)")
                                  .arg(shownName(entry.name))
                                  .arg(entry.offset)
                                  .arg(entry.length)
                                  .arg(size));
        canonical = canonical && entry.offset == expected;
        expected += entry.length;
        p.m_members.push_back(Member{{}, entry.offset});
        p.m_entries.push_back(std::move(entry));
    }
    p.m_dataEnd = expected;
    // The directory must also follow the last member directly (at 27 in the example above), which
    // is the layout toBytes writes.
    p.m_canonical = canonical && dirOffset == expected;
    p.m_file = std::move(data);
    return p;
}

TemplatePackage TemplatePackage::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("%1 - The file cannot be opened: %2").arg(path, file.errorString()));
    // The size is tested before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxPackageSize)
        throw TemplateError(QStringLiteral("%1 - The file is too large to be a package (%2 bytes)").arg(path).arg(file.size()));
    QByteArray data = file.readAll();
    // A short read or a device error rejects the file instead of parsing partial data.
    if (data.size() != file.size() || file.error() != QFileDevice::NoError)
        throw TemplateError(QStringLiteral("%1 - The file cannot be read: %2").arg(path, file.errorString()));
    return fromBytes(std::move(data), path);
}

// This is a linear scan, and the earliest match wins, so a later duplicate name is never found.
int TemplatePackage::indexOf(QByteArrayView name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (sameNameIgnoringCase(m_entries[i].name, name))
            return int(i);
    return -1;
}

// The file a package was read from, kept open: a save that replaces it (a
// new file renamed over the old name) leaves the old contents readable
// through this handle, so a package still held by the history keeps its
// members. Reads are serialised: the handle's position is shared.
struct TemplatePackage::LeftFile {
    QString path;
    qint64 size = 0;
    QDateTime modified;
    mutable QFile file;
    mutable std::mutex lock;
};

// A produced member has no bytes until it is written, and a left-in-file member has none in
// memory. Otherwise the view points into m_file at the member's source offset.
QByteArrayView TemplatePackage::memberView(int index) const
{
    const Member& m = m_members.at(size_t(index));
    if (m.produce)
        throw TemplateError(QStringLiteral("The member %1 is made as it is written").arg(shownName(m_entries[size_t(index)].name)));
    if (m.source < 0)
        return QByteArrayView(m.own);
    if (m_left)
        throw TemplateError(QStringLiteral("%1 - The member %2 is not in memory")
                                .arg(m_left->path, shownName(m_entries[size_t(index)].name)));
    return QByteArrayView(m_file.constData() + m.source, m_entries[size_t(index)].length);
}

// A producer is run with a sink that appends and a keepGoing that always answers true, so every
// byte is gathered in memory. A member of a read package that is still in memory comes back as raw
// data sharing m_file's storage.
QByteArray TemplatePackage::bytesOf(int index) const
{
    const Member& m = m_members.at(size_t(index));
    if (m.produce) {
        QByteArray out;
        m.produce([&](QByteArrayView bytes) { out.append(bytes); }, [] { return true; });
        return out;
    }
    if (m.source < 0)
        return m.own;
    const qint32 length = m_entries[size_t(index)].length;
    if (!m_left)
        return QByteArray::fromRawData(m_file.constData() + m.source, length);
    // The file as it was read: same size and time, so the directory checked
    // then still says where the member lies.
    const std::lock_guard guard(m_left->lock);
    QFile& file = m_left->file;
    const auto changed = [&] {
        return TemplateError(QStringLiteral("%1 - The file has changed since it was read").arg(m_left->path));
    };
    // Written over in place by another program: the size or time differs.
    if (file.size() != m_left->size || file.fileTime(QFileDevice::FileModificationTime) != m_left->modified ||
        m.source + length > file.size())
        throw changed();
    QByteArray out;
    if (!file.seek(m.source))
        throw changed();
    out = file.read(length);
    if (out.size() != length)
        throw changed();
    return out;
}

// The detach matters because bytesOf may return raw data pointing into m_file, which a later
// change to the package would invalidate.
QByteArray TemplatePackage::memberAt(int index) const
{
    QByteArray bytes = bytesOf(index);
    bytes.detach(); // a copy, not a view of the package
    return bytes;
}

// Every failed check below just returns with the bytes still held, so the caller cannot tell
// whether the package was switched; isLeftInFile says so.
void TemplatePackage::leaveInFile(const QString& path)
{
    if (m_left)
        return;
    const QFileInfo info(path);
    if (m_file.isEmpty()) {
        // Made in memory and just saved there: every member lies where the
        // directory says.
        const bool allOwn = std::all_of(m_members.begin(), m_members.end(), [](const Member& m) { return m.source < 0; });
        // A package built in memory is switched only when all members are owned bytes, the layout
        // is canonical, there is at least one member, and the file size equals size(). That size
        // is the only sign that the file is the one just written.
        if (!allOwn || !m_canonical || m_members.empty() || !info.isFile() || info.size() != size())
            return;
    } else if (!info.isFile() || info.size() != m_file.size()) {
        return; // not the file the bytes came from: they stay
    }
    auto left = std::make_shared<LeftFile>();
    left->path = path;
    left->file.setFileName(path);
    if (!left->file.open(QIODevice::ReadOnly))
        return; // the bytes stay
    left->size = left->file.size();
    left->modified = left->file.fileTime(QFileDevice::FileModificationTime);
    // The size is checked again through the open handle, in case the file changed between
    // QFileInfo and open.
    if (left->size != info.size())
        return;
    // The directory offsets become the read positions, and the owned bytes are dropped.
    if (m_file.isEmpty()) {
        for (size_t i = 0; i < m_members.size(); ++i)
            m_members[i] = Member{{}, m_entries[i].offset};
    }
    m_left = std::move(left);
    m_file = QByteArray();
}

std::optional<QByteArray> TemplatePackage::member(QByteArrayView name) const
{
    const int i = indexOf(name);
    if (i < 0)
        return std::nullopt;
    // A member that can no longer be read comes back as none, the same as a missing name.
    try {
        return memberAt(i);
    } catch (const TemplateError&) {
        return std::nullopt;
    }
}

// For example, "C:\tmp\Cover.png" gives "Cover.png", and "dir/" gives an empty name.
QByteArray TemplatePackage::storedName(QByteArrayView name)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            start = i + 1;
    return name.sliced(start).toByteArray();
}

// Packs the entries back to back from 12 in directory order. Member sources keep the old positions
// in m_file, so reading is unaffected.
void TemplatePackage::relayout()
{
    qint64 offset = kHeaderSize;
    for (Entry& e : m_entries) {
        e.offset = qint32(offset);
        offset += e.length;
    }
    m_dataEnd = offset;
    m_canonical = true;
}

QByteArray TemplatePackage::checkedName(QByteArrayView name, qint64 length) const
{
    QByteArray stored = storedName(name);
    if (stored.contains('\0'))
        throw TemplateError(QStringLiteral("The member name %1 holds a zero byte").arg(shownName(stored)));
    if (stored.size() > kMaxNameLength)
        throw TemplateError(QStringLiteral("The member name %1 is longer than %2 bytes").arg(shownName(stored)).arg(kMaxNameLength));
    // The new entry's 128 bytes count too: in an empty package (size 12), a member fits while 12 +
    // length + 128 stays at most 2147483647.
    if (size() + length + kEntrySize > kMaxPackageSize)
        throw TemplateError(QStringLiteral("The member %1 does not fit: a package cannot exceed 2 GiB").arg(shownName(stored)));
    return stored;
}

void TemplatePackage::addStreamedMember(QByteArrayView name, Producer produce, qint64 expected)
{
    expected = std::max<qint64>(0, expected);
    QByteArray stored = checkedName(name, expected);
    // The entries are packed first so that the new offset follows the layout that will be written.
    if (!m_canonical)
        relayout();
    Entry e;
    e.name = std::move(stored);
    e.offset = qint32(m_dataEnd);
    e.length = qint32(expected);
    // This advances by the estimate; save later replaces it with the real length.
    m_dataEnd += expected;
    m_entries.push_back(std::move(e));
    m_members.push_back(Member{{}, -1, std::move(produce)});
}

void TemplatePackage::addMember(QByteArrayView name, QByteArray data)
{
    QByteArray stored = checkedName(name, data.size());
    if (!m_canonical)
        relayout();
    Entry e;
    e.name = std::move(stored);
    e.offset = qint32(m_dataEnd);
    e.length = qint32(data.size());
    m_dataEnd += data.size();
    m_entries.push_back(std::move(e));
    m_members.push_back(Member{std::move(data), -1});
}

// This is the data end plus 128 bytes per entry. Members of 10 and 5 bytes give 27 + 256 = 283.
qint64 TemplatePackage::size() const
{
    return m_dataEnd + qint64(m_entries.size()) * kEntrySize;
}

namespace {

// The directory as written, with the members laid out from offset 12.
QByteArray directoryBytes(const std::vector<TemplatePackage::Entry>& entries)
{
    // Zero-filling supplies each name's terminator and padding; checkedName keeps stored names at
    // 119 bytes or fewer, so they fit the field.
    QByteArray dir(qsizetype(entries.size()) * TemplatePackage::kEntrySize, '\0');
    // Offsets are recomputed from 12 instead of copied from the entries, so the directory always
    // matches the members written back to back.
    qint64 offset = TemplatePackage::kHeaderSize;
    char* p = dir.data();
    for (const auto& e : entries) {
        std::memcpy(p, e.name.constData(), size_t(e.name.size()));
        writeLE32(p + TemplatePackage::kNameFieldSize, qint32(offset));
        writeLE32(p + TemplatePackage::kNameFieldSize + 4, e.length);
        offset += e.length;
        p += TemplatePackage::kEntrySize;
    }
    return dir;
}

} // namespace

// All members are gathered first, so their real lengths (streamed ones too) set the directory
// offset; 10- and 5-byte members give offset 27 and length 256.
QByteArray TemplatePackage::toBytes() const
{
    std::vector<QByteArray> members;
    std::vector<Entry> entries = m_entries;
    qint64 dataEnd = kHeaderSize;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        members.push_back(bytesOf(int(i)));
        entries[i].length = qint32(members.back().size());
        dataEnd += members.back().size();
    }
    QByteArray out;
    out.reserve(qsizetype(dataEnd + qint64(entries.size()) * kEntrySize));
    out += headerBytes(qint32(dataEnd), qint32(entries.size() * kEntrySize));
    for (QByteArray& m : members) {
        out += m;
        // Each member is released once appended, so its bytes are not held twice.
        m = QByteArray();
    }
    out += directoryBytes(entries);
    return out;
}

void TemplatePackage::save(const QString& path, const Progress& progress)
{
    QSaveFile file(path);
    const auto fail = [&](const QString& why) {
        file.cancelWriting();
        throw TemplateError(QStringLiteral("%1 - The file cannot be written: %2").arg(path, why));
    };
    // Unbuffered, so that every failing write is seen here with the system's
    // reason ("No space left on device"), not later in commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file.errorString());
    const qint64 whole = size(); // a guess while streamed members are made
    const qint64 directory = qint64(m_entries.size()) * kEntrySize;
    qint64 written = 0;
    // The total passed on is at least written + 1, so progress never reports a finished or overrun
    // save.
    const auto report = [&] { return progress(written, std::max(whole, written + 1)); };
    const auto put = [&](QByteArrayView bytes) {
        // The check runs before writing and counts the directory still to come.
        if (written + bytes.size() + directory > kMaxPackageSize)
            throw TemplateError(QStringLiteral("%1 - The file cannot be written: a package cannot exceed 2 GiB").arg(path));
        // A short write says nothing of why; the next one fails with the reason.
        for (qsizetype done = 0; done < bytes.size();) {
            // Pieces end on whole multiples of kSavePiece of the file.
            const qint64 room = kSavePiece - written % kSavePiece;
            const qint64 n = file.write(bytes.data() + done, std::min<qint64>(bytes.size() - done, room));
            if (n <= 0)
                fail(file.errorString());
            done += qsizetype(n);
            written += n;
            // Reports happen only on piece boundaries short of the whole, so the final piece is
            // never reported.
            if (progress && written % kSavePiece == 0 && written < whole && !report()) {
                file.cancelWriting();
                throw WorkCancelled();
            }
        }
    };
    // m_dataEnd still holds the estimates of any streamed members at this point; the header is
    // rewritten below once the real lengths are known.
    put(headerBytes(qint32(m_dataEnd), qint32(directory)));
    std::vector<qint32> lengths(m_entries.size());
    bool streamed = false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const qint64 start = written;
        if (const Producer& produce = m_members[i].produce) {
            // Made straight into the file; the length is what was written.
            streamed = true;
            // Stopping depends on the producer honouring keepGoing. If the call throws, the
            // uncommitted QSaveFile discards its temporary file.
            produce(put, [&] { return !progress || report(); });
        } else {
            put(bytesOf(int(i)));
        }
        // A member's length is whatever was written since it started, whether produced or copied.
        lengths[i] = qint32(written - start);
    }
    std::vector<Entry> entries = m_entries;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].length = lengths[i];
    const qint64 dataEnd = written;
    put(directoryBytes(entries));
    // The header before the members names where the directory starts.
    if (streamed && (!file.seek(0) || file.write(headerBytes(qint32(dataEnd), qint32(directory))) != kHeaderSize))
        fail(file.errorString());
    // Only commit replaces the file at path; each failure before this leaves it as it was.
    if (!file.commit())
        throw TemplateError(QStringLiteral("%1 - The file cannot be written: %2").arg(path, file.errorString()));
    // Taking the written lengths and repacking makes size() and the offsets match the file just
    // written.
    if (streamed) {
        m_entries = std::move(entries);
        relayout();
    }
}

// ---- TGLVfsPAK

void TGLVfsPAK::OpenPackage(const QString& fileName, Mode mode)
{
    // Closing first means a throw below leaves no current package.
    CloseAllPackages();
    m_fileName = fileName;
    // No file is touched here; it is written only by CommitPackage.
    if (mode == Mode::CreateNew) {
        m_package.emplace();
        return;
    }
    if (QFileInfo(fileName).isFile() && QFileInfo(fileName).size() == 0) {
        // An empty file becomes an empty package.
        QFile file(fileName);
        // The written header puts the directory at offset 12 with length 0, which is the empty
        // package emplaced below.
        if (!file.open(QIODevice::ReadWrite) || file.write(headerBytes(TemplatePackage::kHeaderSize, 0)) != 12)
            throw TemplateError(QStringLiteral("%1 - The file cannot be written: %2").arg(fileName, file.errorString()));
        m_package.emplace();
        return;
    }
    m_package = TemplatePackage::load(fileName);
}

void TGLVfsPAK::CloseAllPackages()
{
    m_package.reset();
    m_fileName.clear();
}

QByteArray TGLVfsPAK::ReadMemberAt(int index) const
{
    // Out-of-range indexes get a TemplateError here, ahead of the at() calls inside memberAt.
    if (!m_package || index < 0 || index >= m_package->memberCount())
        throw TemplateError(QStringLiteral("%1 - The package has no member number %2").arg(m_fileName).arg(index));
    return m_package->memberAt(index);
}

TemplatePackage& TGLVfsPAK::current()
{
    if (!m_package)
        throw TemplateError(QStringLiteral("No package is open"));
    return *m_package;
}

void TGLVfsPAK::CommitPackage()
{
    // This call passes no progress, so the save cannot be cancelled through it.
    current().save(m_fileName);
}

void TGLVfsPAK::SetCurrent(const QString& fileName, TemplatePackage package)
{
    m_fileName = fileName;
    // The previous package is released by the assignment; nothing is written for it.
    m_package = std::move(package);
}

} // namespace corvane
