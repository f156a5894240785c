#pragma once

// The template package container: a 12-byte header ("PACK", directory
// offset, directory length), the member bytes one after the other from
// offset 12, and a directory of 128-byte entries (120-byte zero-ended name,
// offset, length) at the end. All integers are signed 32-bit little-endian.

#include "imaging/progress.h"
#include "template/template_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

// A whole package in memory: read and checked completely before use, or
// built member by member and written in one go.
//
// Member names are 8-bit text (QString arguments are taken as UTF-8). A name
// handed to addMember keeps only the part after its last "\", "/" or ":".
// Lookups by name ignore ASCII letter case and find the first entry in
// directory order. Every error is a TemplateError whose message starts with
// the file name.
class TemplatePackage {
public:
    static constexpr int kHeaderSize = 12;
    static constexpr int kEntrySize = 128;
    static constexpr int kNameFieldSize = 120;
    static constexpr int kMaxNameLength = kNameFieldSize - 1;

    struct Entry {
        QByteArray name;   // as stored (folder part removed), without the terminating zero
        qint32 offset = 0; // absolute offset of the first byte
        qint32 length = 0;
    };

    TemplatePackage() = default; // an empty package: "PACK", 12, 0

    // Parses and checks a whole package: header, signature, directory bounds,
    // every entry's name (zero-ended within its field) and every member's
    // bytes lying inside the data. Empty data is an empty package. Throws
    // TemplateError naming `fileName` ("<file> - This is not PAK file", the
    // compressed-package message for "PACZ", truncation and bad offsets).
    static TemplatePackage fromBytes(QByteArray data, const QString& fileName);
    // Reads the whole file and parses it as fromBytes does.
    static TemplatePackage load(const QString& path);

    int memberCount() const { return int(m_entries.size()); }
    const Entry& entry(int index) const { return m_entries.at(size_t(index)); }
    const std::vector<Entry>& entries() const { return m_entries; }

    // Index of the first member of that name (case-insensitive), or -1.
    int indexOf(QByteArrayView name) const;
    int indexOf(const QString& name) const { return indexOf(QByteArrayView(name.toUtf8())); }
    int indexOf(const QByteArray& name) const { return indexOf(QByteArrayView(name)); }
    int indexOf(const char* name) const { return indexOf(QByteArrayView(name)); }
    template <typename Name>
    bool hasMember(const Name& name) const { return indexOf(name) >= 0; }

    // The member's bytes without copying; valid while the package lives and
    // is not changed. Not for a member left in its file (see leaveInFile).
    QByteArrayView memberView(int index) const;
    // A copy of the member's bytes. Throws TemplateError when the member was
    // left in its file and that can no longer be read as it was.
    QByteArray memberAt(int index) const;
    // The first member of that name, or none (also when it was left in its
    // file and that can no longer be read as it was).
    std::optional<QByteArray> member(QByteArrayView name) const;
    std::optional<QByteArray> member(const QString& name) const { return member(QByteArrayView(name.toUtf8())); }
    std::optional<QByteArray> member(const QByteArray& name) const { return member(QByteArrayView(name)); }
    std::optional<QByteArray> member(const char* name) const { return member(QByteArrayView(name)); }

    // The name as it would be stored: the part after the last "\", "/" or ":".
    static QByteArray storedName(QByteArrayView name);

    // Appends a member (no duplicate check). Throws TemplateError when the
    // stored name is longer than 119 bytes or holds a zero byte, or when the
    // package would grow beyond 2 GiB. Taking a QByteArray by value lets the
    // caller move the data in without a copy.
    void addMember(QByteArrayView name, QByteArray data);
    void addMember(const QString& name, QByteArray data) { addMember(QByteArrayView(name.toUtf8()), std::move(data)); }
    void addMember(const QByteArray& name, QByteArray data) { addMember(QByteArrayView(name), std::move(data)); }
    void addMember(const char* name, QByteArray data) { addMember(QByteArrayView(name), std::move(data)); }

    // A member whose bytes `produce` hands to its sink, in order, when the
    // package is written (by save: straight into the file, so that they are
    // never held together; `keepGoing` answers false when the save is to
    // stop, and `produce` then throws WorkCancelled). Its length is known once
    // it has been written: until then size() counts `expected` bytes for it.
    // `produce` must give the same bytes every time it is called.
    using Sink = std::function<void(QByteArrayView bytes)>;
    using Producer = std::function<void(const Sink& sink, const std::function<bool()>& keepGoing)>;
    void addStreamedMember(QByteArrayView name, Producer produce, qint64 expected);

    // Size of the whole package as toBytes/save write it.
    qint64 size() const;
    // The package's bytes: header, members from offset 12 in directory order,
    // directory. A package read from a file written by this program gives
    // back exactly that file.
    QByteArray toBytes() const;
    // Writes toBytes() to a temporary file beside `path` and renames it into
    // place; a failure leaves the previous file untouched. Throws TemplateError.
    // With a progress, the bytes written so far are reported after every
    // piece of kSavePiece bytes but the last (the whole is size()); when it
    // answers to stop, WorkCancelled is thrown and the previous file stays.
    // Streamed members are made as they are written; their lengths are then
    // those written.
    void save(const QString& path, const Progress& progress = {});
    static constexpr qint64 kSavePiece = qint64(1) << 20;

    // Lets go of the bytes the package was read from `path` (or, for one made
    // in memory, has just been saved to), keeping its directory: the members
    // are read again from the file, kept open, when asked for, as long as it
    // keeps its size and modification time (a package should not hold a large
    // template's bytes for as long as it is current). A save that renames a
    // new file over the name leaves the old contents readable through the
    // open file. Members added to a package read from a file stay in memory.
    void leaveInFile(const QString& path);
    bool isLeftInFile() const { return m_left != nullptr; }

private:
    struct Member {
        QByteArray own;     // data of members added in memory
        qint64 source = -1; // or the offset of the data in m_file
        Producer produce;   // or where the bytes come from (source < 0)
    };
    struct LeftFile;
    void relayout();
    QByteArray checkedName(QByteArrayView name, qint64 length) const;
    // The member's bytes, read again from the file when left there.
    QByteArray bytesOf(int index) const;

    QByteArray m_file;     // the bytes the package was read from, if any
    std::shared_ptr<const LeftFile> m_left; // or where they are, once let go
    std::vector<Entry> m_entries;
    std::vector<Member> m_members;
    qint64 m_dataEnd = kHeaderSize; // where the next member would start
    bool m_canonical = true;        // entries lie one after another from 12
};

// The program's one package object, holding at most one current package
// (the last template opened or saved), so that members can be read again
// later ("Avatar.png", "Cover.png").
//
// OpenPackage(OpenExisting) reads and checks the whole file and keeps it in
// memory; a template opened by the designer is left in its file once read
// (TemplatePackage::leaveInFile), its members read again when asked for. OpenPackage(CreateNew) starts an empty package;
// AddMember appends in memory, and CommitPackage writes the package to a
// temporary file beside the target and renames it into place, so the file on
// disk is either the previous one or the complete new one. The object can be
// moved: open into a local TGLVfsPAK, check everything, then move it into the
// program's object (or use SetCurrent).
class TGLVfsPAK {
public:
    enum class Mode { CreateNew, OpenExisting };

    // Closes the previous current package and makes this file the current one.
    // OpenExisting on a file of length 0 writes the empty header into it.
    // Throws TemplateError; after a failure there is no current package.
    void OpenPackage(const QString& fileName, Mode mode);
    void CloseAllPackages();
    bool IsOpen() const { return m_package.has_value(); }
    const QString& FileName() const { return m_fileName; }

    // Names as for TemplatePackage: QString (UTF-8), QByteArray, QByteArrayView or a literal.
    template <typename Name>
    bool HasMember(const Name& name) const { return m_package && m_package->hasMember(name); }
    // The first member of that name, or none (also when no package is current).
    template <typename Name>
    std::optional<QByteArray> ReadMember(const Name& name) const
    {
        return m_package ? m_package->member(name) : std::nullopt;
    }
    // The member at a directory index; throws TemplateError when out of range.
    QByteArray ReadMemberAt(int index) const;
    int MemberCount() const { return m_package ? m_package->memberCount() : 0; }

    // Appends to the current package in memory; throws TemplateError when no
    // package is current or the name cannot be stored.
    template <typename Name>
    void AddMember(const Name& name, QByteArray data) { current().addMember(name, std::move(data)); }
    // Writes the current package to its file (temporary file + rename).
    void CommitPackage();

    // Makes an already checked or saved package the current one.
    void SetCurrent(const QString& fileName, TemplatePackage package);
    const TemplatePackage* Package() const { return m_package ? &*m_package : nullptr; }

private:
    TemplatePackage& current();

    QString m_fileName;
    std::optional<TemplatePackage> m_package;
};

} // namespace corvane
