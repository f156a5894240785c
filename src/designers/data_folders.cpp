/*
 * Finds the folders a program reads its data from: the installed share folder next to the program
 * folder when that exists, otherwise the program folder itself. dataFolderFor decides this, and
 * the other functions build on it. templatesFolderFor and firstRunFolderFor use the data folder
 * directly only while it is the program folder and can be written. Otherwise they fall back to a
 * per-user folder and seed it from the delivered copies, so later calls add only what is new.
 */
#include "designers/data_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifndef CORVANE_INSTALLED_DATA
// Resolved against the program folder, and cleanPath folds the "..". With the program in
// prefix/bin, the data folder is prefix/share/corvane-t.
#define CORVANE_INSTALLED_DATA "../share/corvane-t"
#endif

namespace corvane {

QString dataFolderFor(const QString& programFolder)
{
    const QString installed = QDir::cleanPath(QDir(programFolder).filePath(QStringLiteral(CORVANE_INSTALLED_DATA)));
    // Only an existing directory counts, so a missing path or a plain file at that path leaves the
    // program folder as the data folder.
    return QFileInfo(installed).isDir() ? installed : programFolder;
}

QString dataFolder() { return dataFolderFor(QCoreApplication::applicationDirPath()); }

QString templatesFolderFor(const QString& programFolder, const QString& userDataFolder)
{
    const QString data = dataFolderFor(programFolder);
    const QString shipped = QDir(data).filePath(QStringLiteral("Templates"));
    // The comparison with programFolder separates the build-tree layout from the installed one.
    // mkpath also succeeds when the folder already exists, and the writable check sends a
    // read-only program folder to the user's copy.
    if (data == programFolder && QDir().mkpath(shipped) && QFileInfo(shipped).isDir() && QFileInfo(shipped).isWritable())
        return shipped;
    // The user's own folder, quietly. Each shipped template is copied once
    // (a list of the names copied is kept beside them): a template shipped
    // with a later version arrives, one the user removed stays removed.
    const QString own = QDir(userDataFolder).filePath(QStringLiteral("Templates"));
    // When the user folder can be neither found nor made, its path is still returned, unseeded.
    if (!QFileInfo(own).isDir() && !QDir().mkpath(own))
        return own;
    const QString listFile = QDir(own).filePath(QStringLiteral(".shipped-templates"));
    QStringList copied;
    // A missing or unreadable list reads as empty, so every shipped template is offered. At most
    // 64 KiB of the list is read.
    if (QFile list(listFile); list.open(QIODevice::ReadOnly))
        copied = QString::fromUtf8(list.read(64 * 1024)).split(u'\n', Qt::SkipEmptyParts);
    const QDir from(shipped);
    bool added = false;
    for (const QString& name : from.entryList(QDir::Files)) {
        if (copied.contains(name))
            continue;
        // A file the user already has under that name is kept, but its name is still recorded, so
        // it is never overwritten later.
        if (!QFileInfo::exists(QDir(own).filePath(name)))
            QFile::copy(from.filePath(name), QDir(own).filePath(name));
        copied << name;
        added = true;
    }
    // The list is rewritten only when a name was added, and it is always written in full.
    if (added) {
        QFile list(listFile);
        if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            list.write(copied.join(u'\n').toUtf8() + '\n');
    }
    return own;
}

QString firstRunFolderFor(const QString& workingFolder, const QString& programFolder, const QString& userDataFolder)
{
    auto has = [](const QString& folder, const QString& name) { return QFileInfo(QDir(folder).filePath(name)).isFile(); };
    // An empty working folder is skipped rather than looked up as a relative path.
    if (!workingFolder.isEmpty() && has(workingFolder, kFirstRunMarker))
        return workingFolder;
    const QString data = dataFolderFor(programFolder);
    const QFileInfo dataInfo(data);
    if (data == programFolder && dataInfo.isDir() && dataInfo.isWritable())
        return data;
    // The user's own marker, renamed there when answered.
    if (!has(userDataFolder, kFirstRunMarker) && !has(userDataFolder, kFirstRunMarkerAnswered) &&
        has(data, kFirstRunMarker) && QDir().mkpath(userDataFolder))
        QFile::copy(QDir(data).filePath(kFirstRunMarker), QDir(userDataFolder).filePath(kFirstRunMarker));
    // Returned even when no marker was delivered or the copy failed; the caller then finds no
    // marker there.
    return userDataFolder;
}

} // namespace corvane
