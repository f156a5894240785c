// corvane-cli pak: lists, extracts and adds members of template packages.
#include "cli/cli.h"

#include "template/glvfs_pak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace corvane::cli {

namespace {

const char* const kUsage = "pak list PACKAGE | pak extract PACKAGE FOLDER [MEMBER]... | pak add PACKAGE FILE...";

// A byte that a file name or a line of output should not hold as it is: a
// control character (below 20 hex, or 7F).
bool isControl(char c)
{
    return uint8_t(c) < 0x20 || uint8_t(c) == 0x7F;
}

// Whether the name can be written as it is: UTF-8 text without control characters.
bool isPlainText(const QByteArray& name)
{
    return QByteArrayView(name).isValidUtf8() && std::none_of(name.begin(), name.end(), isControl);
}

// The name quoted for output, with control characters, and bytes from 80 hex
// up when the name is not UTF-8, written as "\xNN".
QString shown(const QByteArray& name)
{
    const bool utf8 = QByteArrayView(name).isValidUtf8();
    QString text;
    QByteArray run;
    for (char c : name) {
        if (isControl(c) || (uint8_t(c) >= 0x80 && !utf8)) {
            text += QString::fromUtf8(run) + QStringLiteral("\\x") +
                    QStringLiteral("%1").arg(uint8_t(c), 2, 16, QLatin1Char('0')).toUpper();
            run.clear();
        } else {
            run += c;
        }
    }
    return QStringLiteral("\"%1\"").arg(text + QString::fromUtf8(run));
}

// A member name taken from a package is used as a file name only.
bool isPlainFileName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(':');
}

// The file name a member is extracted to: its name when that is UTF-8 text
// without control characters; otherwise the name with every control
// character, every byte from 80 hex up when the name is not UTF-8, and "%",
// written as "%XX", so that different names stay different files.
QString extractedFileName(const QByteArray& name)
{
    if (isPlainText(name))
        return QString::fromUtf8(name);
    const bool utf8 = QByteArrayView(name).isValidUtf8();
    QByteArray out;
    for (char c : name) {
        const auto u = uint8_t(c);
        if ((u >= 0x80 && !utf8) || isControl(c) || c == '%')
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper().toLatin1();
        else
            out += c;
    }
    return QString::fromUtf8(out);
}

// Writes the bytes under `target` without following a link there: they go
// to a new temporary file beside it, which is then renamed over the name (a
// rename replaces a link itself, never what it points to). A failure leaves
// any previous file as it was.
void writeWithoutFollowing(const QString& target, QByteArrayView data)
{
    QTemporaryFile file(QFileInfo(target).dir().filePath(QStringLiteral(".corvane-extract-XXXXXX")));
    const auto fail = [&](const QString& why) {
        throw Failure(QStringLiteral("\"%1\": cannot be written (%2)").arg(target, why));
    };
    if (!file.open())
        fail(file.errorString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // A short write is retried, so that a failing one reports the system's reason.
    for (qsizetype done = 0; done < data.size();) {
        const qint64 n = file.write(data.data() + done, data.size() - done);
        if (n <= 0)
            fail(file.errorString());
        done += qsizetype(n);
    }
    if (!file.flush())
        fail(file.errorString());
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(target).toStdString(),
                            error);
    if (error)
        fail(QString::fromLocal8Bit(error.message()));
    file.setAutoRemove(false);
}

int list(const QStringList& pos, Io& io)
{
    if (pos.size() != 1)
        throw UsageError(QStringLiteral("list takes one package"));
    const TemplatePackage p = TemplatePackage::load(pos[0]);
    io.out << pos[0] << ": " << p.memberCount() << (p.memberCount() == 1 ? " member" : " members") << "\n";
    io.out << QStringLiteral("%1 %2 %3  %4\n").arg(QStringLiteral("#"), 5).arg(QStringLiteral("offset"), 10)
                  .arg(QStringLiteral("length"), 10).arg(QStringLiteral("name"));
    for (int i = 0; i < p.memberCount(); ++i) {
        const auto& e = p.entry(i);
        io.out << QStringLiteral("%1 %2 %3  %4\n").arg(i, 5).arg(e.offset, 10).arg(e.length, 10)
                      .arg(isPlainText(e.name) ? QString::fromUtf8(e.name) : shown(e.name));
    }
    return kExitOk;
}

int extract(const QStringList& pos, Io& io)
{
    if (pos.size() < 2)
        throw UsageError(QStringLiteral("extract needs a package and a folder"));
    const TemplatePackage p = TemplatePackage::load(pos[0]);
    const QDir folder(pos[1]);

    // Choose and check every member before writing anything.
    std::vector<int> chosen;
    if (pos.size() > 2) {
        for (const QString& name : pos.mid(2)) {
            const int i = p.indexOf(name);
            if (i < 0)
                throw Failure(QStringLiteral("%1 has no member \"%2\"").arg(pos[0], name));
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                chosen.push_back(i);
        }
    } else {
        for (int i = 0; i < p.memberCount(); ++i) {
            if (p.indexOf(p.entry(i).name) == i)
                chosen.push_back(i);
            else
                io.out << "skipped entry " << i << " " << shown(p.entry(i).name)
                       << ": an earlier member has the same name\n";
        }
    }
    for (int i : chosen)
        if (!isPlainFileName(p.entry(i).name))
            throw Failure(QStringLiteral("%1: the member name %2 is not a plain file name; nothing was extracted")
                              .arg(pos[0], shown(p.entry(i).name)));
    // Every member gets a file of its own, and no file is written through a
    // link that is already there.
    std::map<QString, int> byFile;
    for (int i : chosen) {
        const QString file = extractedFileName(p.entry(i).name);
        const auto [other, fresh] = byFile.emplace(file, i);
        if (!fresh)
            throw Failure(QStringLiteral("%1: the members %2 (entry %3) and %4 (entry %5) would both be extracted as "
                                         "\"%6\"; nothing was extracted")
                              .arg(pos[0], shown(p.entry(other->second).name), QString::number(other->second),
                                   shown(p.entry(i).name), QString::number(i), file));
        const QString target = folder.filePath(file);
        if (QFileInfo(target).isSymLink())
            throw Failure(QStringLiteral("\"%1\" is a symbolic link; extracted files are not written through links, "
                                         "nothing was extracted")
                              .arg(target));
    }
    if (!QDir().mkpath(folder.path()))
        throw Failure(QStringLiteral("\"%1\": the folder cannot be created").arg(folder.path()));

    for (int i : chosen) {
        const QString file = extractedFileName(p.entry(i).name);
        const QString target = folder.filePath(file);
        const QByteArrayView data = p.memberView(i);
        writeWithoutFollowing(target, data);
        io.out << "extracted " << target << " (" << data.size() << " bytes)";
        if (file != QString::fromUtf8(p.entry(i).name))
            io.out << ", renamed: the member name " << shown(p.entry(i).name)
                   << (QByteArrayView(p.entry(i).name).isValidUtf8() ? " holds control characters" : " is not UTF-8 text");
        io.out << "\n";
    }
    return kExitOk;
}

int add(const QStringList& pos, Io& io)
{
    if (pos.size() < 2)
        throw UsageError(QStringLiteral("add needs a package and at least one file"));
    TemplatePackage p = QFileInfo::exists(pos[0]) ? TemplatePackage::load(pos[0]) : TemplatePackage();
    const int before = p.memberCount();
    for (const QString& path : pos.mid(1)) {
        QFile file(path);
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            throw Failure(QStringLiteral("\"%1\": cannot be read (%2)")
                              .arg(path, QFileInfo(path).isDir() ? QStringLiteral("a folder") : file.errorString()));
        QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw Failure(QStringLiteral("\"%1\": cannot be read (%2)").arg(path, file.errorString()));
        p.addMember(QFileInfo(path).fileName(), std::move(data));
    }
    p.save(pos[0]);
    for (int i = before; i < p.memberCount(); ++i)
        io.out << "added " << shown(p.entry(i).name) << " at offset " << p.entry(i).offset << " ("
               << p.entry(i).length << " bytes)\n";
    return kExitOk;
}

int pak(const QStringList& args, Io& io)
{
    const QStringList pos = ArgReader(args).positionals();
    if (pos.isEmpty())
        throw UsageError(QStringLiteral("list, extract or add is needed"));
    const QString sub = pos.first();
    if (sub == QLatin1String("list"))
        return list(pos.mid(1), io);
    if (sub == QLatin1String("extract"))
        return extract(pos.mid(1), io);
    if (sub == QLatin1String("add"))
        return add(pos.mid(1), io);
    throw UsageError(QStringLiteral("unknown action \"%1\" (list, extract or add)").arg(sub));
}

const Registrar regPak("pak", kUsage, &pak,
    "Lists, extracts or adds the members of a template package.");

} // namespace

} // namespace corvane::cli
