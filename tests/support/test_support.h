#pragma once

#include "imaging/bitmap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

namespace corvane {

inline std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(r" << int(p.r) << " g" << int(p.g) << " b" << int(p.b) << " a" << int(p.a) << ")";
}

} // namespace corvane

namespace corvane::test {

// Folder of the built programs and their data folders.
QString binDir();
// Folder of the source tree (for committed fixtures).
QString sourceDir();

struct CliResult {
    int code = -1;
    QString out, err;
};
// Runs a corvane-cli command in-process.
CliResult runCli(const QStringList& args);
// Runs the real corvane-cli program as a separate process.
CliResult runCliProcess(const QStringList& args);

// The whole file, or empty when it cannot be read.
QByteArray readFile(const QString& path);
// Writes the file (a failed gtest assertion when it cannot be written).
void writeFile(const QString& path, const QByteArray& data);

// Every pixel tells where it is: red = x mod 256, green = y mod 256, blue = x / 256.
Bitmap coordinates(int width, int height);

// A deterministic photo-like picture (smooth colour fields with detail).
Bitmap photoLike(int width, int height, unsigned seed = 1, uint8_t alpha = 255);

} // namespace corvane::test
