/*
 * Implements the shared test helpers. These are the build and source folders compiled in, the
 * command-line entry point run in-process or as a child process with its exit code and both output
 * streams, whole-file reading and writing, and two synthetic pictures.
 */
#include "support/test_support.h"

#include "support/photo_like.h"

#include "cli/cli.h"

#include <QFile>
#include <QProcess>

#include <cmath>

#include <gtest/gtest.h>

namespace corvane::test {

QString binDir() { return QStringLiteral(CORVANE_BIN_DIR); }
QString sourceDir() { return QStringLiteral(CORVANE_SOURCE_DIR); }

CliResult runCli(const QStringList& args)
{
    CliResult r;
    QTextStream out(&r.out), err(&r.err);
    cli::Io io{out, err};
    r.code = cli::run(args, io);
    // The text streams buffer, so they are flushed before r is returned; without this, the strings
    // could miss the end of the output.
    out.flush();
    err.flush();
    return r;
}

CliResult runCliProcess(const QStringList& args)
{
    CliResult r;
    QProcess p;
    p.start(binDir() + QStringLiteral("/corvane-cli"), args);
    // After 120 s without finishing, code stays -1 and both outputs stay empty; a crash also gives
    // -1.
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(data), data.size()) << path.toStdString();
}

Bitmap coordinates(int width, int height)
{
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, Pixel(uint8_t(x % 256), uint8_t(y % 256), uint8_t(x / 256)));
    return b;
}

Bitmap photoLike(int width, int height, unsigned seed, uint8_t alpha)
{
    return fixtures::photoLike(width, height, seed, alpha);
}

} // namespace corvane::test
