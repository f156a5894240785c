// corvane-cli pak: lists, extracts and adds members of template packages.
#include "cli/cli.h"

#include "template/glvfs_pak.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace corvane::cli {

namespace {

const char* const kUsage = "pak list PACKAGE | pak extract PACKAGE FOLDER [MEMBER]... | pak add PACKAGE FILE...";

QString shown(const QByteArray& name)
{
    return QStringLiteral("\"%1\"").arg(QString::fromUtf8(name));
}

// A member name taken from a package is used as a file name only.
bool isPlainFileName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\') &&
           !name.contains(':');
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
                      .arg(QString::fromUtf8(e.name));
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
    if (!QDir().mkpath(folder.path()))
        throw Failure(QStringLiteral("\"%1\": the folder cannot be created").arg(folder.path()));

    for (int i : chosen) {
        const QString target = folder.filePath(QString::fromUtf8(p.entry(i).name));
        QSaveFile file(target);
        const QByteArrayView data = p.memberView(i);
        if (!file.open(QIODevice::WriteOnly) || file.write(data.data(), data.size()) != data.size() || !file.commit())
            throw Failure(QStringLiteral("\"%1\": cannot be written (%2)").arg(target, file.errorString()));
        io.out << "extracted " << target << " (" << data.size() << " bytes)\n";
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

const Registrar regPak("pak", kUsage, &pak);

} // namespace

} // namespace corvane::cli
